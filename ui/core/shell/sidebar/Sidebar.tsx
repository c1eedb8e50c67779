// The sidebar, top to bottom: logo, association switcher, working month, apartment switcher, search,
// recent routes, the three navigation groups, and the footer (theme, collapse, user, sign-out).
import { useEffect, useRef, useState } from 'react';
import { NavLink, useLocation } from 'react-router-dom';
import { modShortcut } from '../../format/shortcut';
import { Icon, IconButton } from '../../toolkit';
import { featureForRoute } from '../catalogue/access';
import { GROUPS, type CatalogueItem } from '../catalogue/catalogue';
import { itemReady } from '../screenModules';
import { useAppContext } from '../stores/appContext';
import { displayPreferences, useDisplayPreferences } from '../stores/displayPreferences';
import { useNavigationModel } from '../useNavigation';
import { PeriodPicker } from './PeriodPicker';
import { ApartmentSwitcher, TenantSwitcher } from './Switchers';
import { navIcon } from './navIcons';
import { initials } from './sidebar.logic';

interface SidebarProps {
  collapsed: boolean;
  /** Shown over the content (the narrow menu, or the compact rail expanded): a close button, no collapse. */
  drawer: boolean;
  onToggleCollapsed: () => void;
  onOpenPalette: () => void;
  onSignOut: () => void;
  onCloseDrawer: () => void;
}

function NavItem({ item, active, collapsed }: { item: CatalogueItem; active: boolean; collapsed: boolean }) {
  const icon = <Icon name={navIcon(item.id)} size={16} className="dv-nav__icon" />;
  if (!itemReady(item)) {
    return (
      <span
        className="dv-nav__item is-disabled"
        title={collapsed ? `${item.label} — în curând` : `${item.description} Vine într-o versiune următoare.`}
        aria-disabled="true"
        aria-label={collapsed ? `${item.label}, în curând` : undefined}
        data-item={item.id}
        data-soon=""
      >
        {icon}
        {!collapsed && <span className="dv-nav__label">{item.label}</span>}
        {!collapsed && <span className="dv-nav__soon">curând</span>}
      </span>
    );
  }
  return (
    <NavLink
      to={item.route}
      className={`dv-nav__item${active ? ' is-active' : ''}`}
      aria-current={active ? 'page' : undefined}
      aria-label={collapsed ? item.label : undefined}
      title={collapsed ? item.label : item.description}
      data-item={item.id}
    >
      {icon}
      {!collapsed && <span className="dv-nav__label">{item.label}</span>}
    </NavLink>
  );
}

function SignOutIcon() {
  return (
    <svg width="16" height="16" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M15 4h3a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-3M10 17l5-5-5-5M15 12H4" />
    </svg>
  );
}

export function Sidebar(p: SidebarProps) {
  const ctx = useAppContext();
  const prefs = useDisplayPreferences();
  const nav = useNavigationModel();
  const { pathname } = useLocation();
  const [folded, setFolded] = useState<Record<string, boolean>>({});
  const activeId = featureForRoute(pathname.replace(/\/+$/, '') || '/')?.id ?? null;
  const user = ctx.user;
  const userName = typeof user?.name === 'string' ? user.name : '';
  const userEmail = typeof user?.email === 'string' ? user.email : '';
  const dark = prefs.effectiveTheme === 'dark';
  const scroller = useRef<HTMLDivElement>(null);

  // The current screen's item is brought into view, so a collapsed rail of many icons still shows where the
  // user is; again when the list's height changes (the month picker appears once permissions arrive). Only
  // the menu's own list scrolls: scrollIntoView would move the whole frame as well.
  const listed = nav.items.length + nav.recent.length;
  useEffect(() => {
    const list = scroller.current;
    if (!list) return;
    const reveal = () => {
      const item = list.querySelector<HTMLElement>('.dv-nav__item.is-active');
      if (!item) return;
      const top = item.getBoundingClientRect().top - list.getBoundingClientRect().top + list.scrollTop;
      if (top < list.scrollTop) list.scrollTop = top - 8;
      else if (top + item.offsetHeight > list.scrollTop + list.clientHeight) list.scrollTop = top + item.offsetHeight - list.clientHeight + 8;
    };
    reveal();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(reveal);
    observer.observe(list);
    return () => observer.disconnect();
  }, [activeId, p.collapsed, listed]);

  return (
    <nav className={`dv-sidebar${p.collapsed ? ' is-collapsed' : ''}`} aria-label="Meniu principal">
      <div className="dv-sidebar__top">
        <div className="dv-sidebar__logo">
          <span className="dv-sidebar__mark" aria-hidden="true">
            DV
          </span>
          {!p.collapsed && <span className="dv-sidebar__brand">DomusVera</span>}
          {p.drawer && (
            <IconButton icon={<Icon name="close" size={16} />} label="Închide meniul" variant="ghost" size="sm" onClick={p.onCloseDrawer} className="dv-sidebar__close" />
          )}
        </div>
        <TenantSwitcher collapsed={p.collapsed} />
        {!p.collapsed && nav.gate.canSeeAdminMenu && <PeriodPicker />}
        <ApartmentSwitcher collapsed={p.collapsed} />
        <button type="button" className="dv-sidebar__search" onClick={p.onOpenPalette} title="Caută o funcție">
          <Icon name="search" size={15} />
          {!p.collapsed && <span className="dv-sidebar__search-text">Caută o funcție</span>}
          {!p.collapsed && <kbd className="dv-kbd">{modShortcut('K')}</kbd>}
        </button>
      </div>

      <div className="dv-sidebar__scroll" ref={scroller}>
        {!p.collapsed && nav.gate.canSeeAdminMenu && nav.recent.length > 0 && (
          <section className="dv-nav__group" aria-label="Recente">
            <h2 className="dv-nav__heading">Recente</h2>
            {nav.recent.map((item) => (
              <NavItem key={item.id} item={item} active={false} collapsed={p.collapsed} />
            ))}
          </section>
        )}
        {GROUPS.map((g) => {
          const items = nav.items.filter((i) => i.group === g.id);
          if (items.length === 0) return null;
          const isFolded = !!folded[g.id];
          return (
            <section key={g.id} className="dv-nav__group" aria-label={g.label} data-group={g.id}>
              {!p.collapsed && (
                <h2 className="dv-nav__heading">
                  <button
                    type="button"
                    className="dv-nav__fold"
                    aria-expanded={!isFolded}
                    title={isFolded ? 'Deschide secțiunea' : 'Închide secțiunea'}
                    aria-label={`${g.label}: ${isFolded ? 'Deschide secțiunea' : 'Închide secțiunea'}`}
                    onClick={() => setFolded((f) => ({ ...f, [g.id]: !isFolded }))}
                  >
                    <span>{g.label}</span>
                    <Icon name={isFolded ? 'chevronRight' : 'chevronDown'} size={13} />
                  </button>
                </h2>
              )}
              {!isFolded && items.map((item) => <NavItem key={item.id} item={item} active={item.id === activeId} collapsed={p.collapsed} />)}
            </section>
          );
        })}
      </div>

      <div className="dv-sidebar__footer">
        <div className="dv-sidebar__footer-buttons">
          <button
            type="button"
            className="dv-sidebar__foot-btn"
            onClick={() => displayPreferences.toggleTheme()}
            title={modShortcut('D', { shift: true })}
            data-testid="theme-toggle"
          >
            <span aria-hidden="true">{dark ? '☀' : '☾'}</span>
            {!p.collapsed && <span>{dark ? 'Temă luminoasă' : 'Temă întunecată'}</span>}
          </button>
          {!p.drawer && (
            <button
              type="button"
              className="dv-sidebar__foot-btn"
              onClick={p.onToggleCollapsed}
              title={p.collapsed ? 'Extinde meniul' : 'Restrânge meniul'}
              aria-label={p.collapsed ? 'Extinde meniul' : undefined}
              aria-pressed={p.collapsed}
              data-testid="sidebar-toggle"
            >
              <Icon name={p.collapsed ? 'chevronRight' : 'chevronLeft'} size={15} />
              {!p.collapsed && <span>Restrânge meniul</span>}
            </button>
          )}
        </div>
        <div className="dv-sidebar__user">
          <NavLink to="/profile" className="dv-sidebar__profile" title="Setările mele">
            <span className="dv-sidebar__avatar" aria-hidden="true">
              {initials(userName)}
            </span>
            {!p.collapsed && (
              <span className="dv-sidebar__who">
                <span className="dv-sidebar__name">{userName || 'Setările mele'}</span>
                <span className="dv-sidebar__email">{userEmail}</span>
              </span>
            )}
          </NavLink>
          <IconButton icon={<SignOutIcon />} label="Deconectare" variant="ghost" size="sm" onClick={p.onSignOut} data-testid="sign-out" />
        </div>
      </div>
    </nav>
  );
}
