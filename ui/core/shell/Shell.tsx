// The signed-in frame: sidebar (a rail of icons when compact, a drawer and a bottom bar when narrow), content header, palette and the
// start-up work of the shell (permissions, resident sections, apartments, keys, recent routes).
import { useCallback, useEffect, useState } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router-dom';
import { WebPushPrompt, startNotifications, stopNotifications } from '../notifications';
import { useOverlayLayer } from '../toolkit';
import { UpdateNotice, startUpdates, updater } from '../updates';
import { featureForRoute } from './catalogue/access';
import { CommandPalette } from './palette/CommandPalette';
import { ContentHeader } from './header/ContentHeader';
import { BottomBar } from './sidebar/BottomBar';
import { Sidebar } from './sidebar/Sidebar';
import { appContext } from './stores/appContext';
import { displayPreferences } from './stores/displayPreferences';
import { TENANT_CHANGED, onEvent } from './stores/events';
import { permissions, wirePermissionEvents } from './stores/permissions';
import { recentRoutes } from './stores/recentRoutes';
import { residentSections } from './stores/residentSections';
import { periodFromUrl, setAddressReplacer } from './stores/workPeriod';
import { useShellLayout, useSwipeDrawer } from './useShellLayout';
import './shell.css';

const COLLAPSED_KEY = 'domusvera.sidebarCollapsed';

async function refreshResidentSections(): Promise<void> {
  await residentSections.refresh(appContext.get().tenantId, permissions.canSeeAdminMenu());
}

export function Shell() {
  const location = useLocation();
  const navigate = useNavigate();
  const layout = useShellLayout();
  const narrow = layout === 'narrow';
  const compact = layout === 'compact';
  const [drawerOpen, setDrawerOpen] = useState(false);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [collapsed, setCollapsed] = useState(() => {
    try {
      return localStorage.getItem(COLLAPSED_KEY) === '1';
    } catch {
      return false;
    }
  });

  // Start: permissions, then the resident sections; the apartments; association switches.
  useEffect(() => {
    const unwire = wirePermissionEvents();
    void permissions.ensure().then(refreshResidentSections);
    void appContext.loadApartments();
    const offTenant = onEvent(TENANT_CHANGED, () => {
      void permissions.refresh().then(refreshResidentSections);
      void appContext.loadApartments();
    });
    return () => {
      unwire();
      offTenant();
    };
  }, []);

  // The desktop notifier runs while the shell is mounted (signed in); the update schedule once per process.
  useEffect(() => {
    startNotifications((path) => navigate(path));
    const stopUpdates = startUpdates();
    return () => {
      stopNotifications();
      stopUpdates();
    };
  }, [navigate]);

  // The working period rewrites the address through the router, so its location stays in step.
  useEffect(() => {
    setAddressReplacer((search) => navigate({ pathname: window.location.pathname, search, hash: window.location.hash }, { replace: true }));
  }, [navigate]);

  // A month named in the address becomes the working month, so the picker and the page agree.
  useEffect(() => {
    periodFromUrl(location.search);
  }, [location.search]);

  // Recent routes and the drawer follow navigation.
  useEffect(() => {
    const path = location.pathname.replace(/\/+$/, '') || '/';
    if (featureForRoute(path)) recentRoutes.push(path);
    setDrawerOpen(false);
  }, [location.pathname]);

  const togglePalette = useCallback(() => setPaletteOpen((open) => !open), []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const mod = e.ctrlKey || e.metaKey;
      if (mod && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 'k') {
        e.preventDefault();
        togglePalette();
      } else if (mod && e.shiftKey && !e.altKey && e.key.toLowerCase() === 'd') {
        e.preventDefault();
        displayPreferences.toggleTheme();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [togglePalette]);

  // A wider window closes the drawer, which only the narrow and compact layouts have.
  useEffect(() => {
    if (layout === 'wide') setDrawerOpen(false);
  }, [layout]);

  useOverlayLayer((narrow || compact) && drawerOpen, () => setDrawerOpen(false));
  useSwipeDrawer(narrow, drawerOpen, setDrawerOpen);

  const toggleCollapsed = () => {
    setCollapsed((c) => {
      try {
        localStorage.setItem(COLLAPSED_KEY, c ? '0' : '1');
      } catch {
        /* the folded state is a convenience */
      }
      return !c;
    });
  };

  const signOut = async () => {
    permissions.reset();
    stopNotifications({ signedOut: true });
    await appContext.signOut();
    navigate('/login', { replace: true });
  };

  const sidebarProps = {
    onOpenPalette: () => setPaletteOpen(true),
    onSignOut: () => void signOut(),
    onCloseDrawer: () => setDrawerOpen(false),
  };
  // The full sidebar over the content: the narrow layout's menu, and the compact rail's expanded form.
  const drawer = (
    <>
      <div className={`dv-shell-drawer-backdrop${drawerOpen ? ' is-open' : ''}`} onClick={() => setDrawerOpen(false)} aria-hidden="true" />
      <div className={`dv-shell-drawer${drawerOpen ? ' is-open' : ''}`} aria-hidden={!drawerOpen} inert={!drawerOpen}>
        <Sidebar collapsed={false} drawer onToggleCollapsed={() => setDrawerOpen(false)} {...sidebarProps} />
      </div>
    </>
  );
  const railed = compact || (layout === 'wide' && collapsed);

  return (
    <div className={`dv-shell${narrow ? ' dv-shell--narrow' : ''}${railed ? ' dv-shell--collapsed' : ''}`}>
      {narrow ? (
        drawer
      ) : (
        <>
          <Sidebar
            collapsed={railed}
            drawer={false}
            onToggleCollapsed={compact ? () => setDrawerOpen(true) : toggleCollapsed}
            {...sidebarProps}
          />
          {compact && drawer}
        </>
      )}
      <div className="dv-shell-main">
        <ContentHeader narrow={narrow} drawerOpen={drawerOpen} onToggleDrawer={() => setDrawerOpen((o) => !o)} />
        <UpdateNotice updater={updater} />
        <WebPushPrompt />
        <main className="dv-shell-content" id="dv-content">
          <Outlet />
        </main>
        {narrow && <BottomBar onMore={() => setDrawerOpen(true)} />}
      </div>
      {paletteOpen && <CommandPalette onClose={() => setPaletteOpen(false)} />}
    </div>
  );
}
