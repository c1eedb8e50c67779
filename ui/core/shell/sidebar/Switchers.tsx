// The association and apartment switchers: a button with the current one and a searchable list.
import { useCallback, useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useLocation, useNavigate } from 'react-router-dom';
import { Icon, useOverlayLayer } from '../../toolkit';
import { appContext, useAppContext } from '../stores/appContext';
import { APARTMENT_CHANGED, TENANT_CHANGED, emit } from '../stores/events';
import { roleLabel } from '../stores/roles';
import { apartmentLabel, filterApartments, filterTenants } from './sidebar.logic';

/** Closes an open list when the pointer goes down outside its switcher. */
function useDismissOutside(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (ref.current && e.target instanceof Node && !ref.current.contains(e.target)) close();
    };
    document.addEventListener('mousedown', onDown);
    return () => document.removeEventListener('mousedown', onDown);
  }, [open, close]);
  return ref;
}

interface ListProps<T> {
  label: string;
  placeholder: string;
  rows: T[];
  emptyText: string;
  footer: string | null;
  rowKey: (row: T) => string;
  rowText: (row: T) => { title: string; sub?: string };
  selectedKey: string | null;
  onPick: (row: T) => void;
  onClose: () => void;
  query: string;
  setQuery: (q: string) => void;
}

function SwitcherList<T>(p: ListProps<T>) {
  const inputRef = useRef<HTMLInputElement>(null);
  useEffect(() => inputRef.current?.focus(), []);
  useOverlayLayer(true, p.onClose);
  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'Enter' && p.rows.length > 0) {
      e.preventDefault();
      p.onPick(p.rows[0]);
    }
  };
  return (
    <div className="dv-switcher__popover" role="dialog" aria-label={p.label}>
      <div className="dv-switcher__search">
        <Icon name="search" size={14} />
        <input
          ref={inputRef}
          value={p.query}
          placeholder={p.placeholder}
          aria-label={p.placeholder}
          onChange={(e) => p.setQuery(e.target.value)}
          onKeyDown={onKeyDown}
        />
      </div>
      <ul className="dv-switcher__list" role="listbox" aria-label={p.label}>
        {p.rows.map((row) => {
          const { title, sub } = p.rowText(row);
          const key = p.rowKey(row);
          return (
            <li key={key} role="option" aria-selected={key === p.selectedKey}>
              <button type="button" className="dv-switcher__row" onClick={() => p.onPick(row)}>
                <span className="dv-switcher__row-title">{title}</span>
                {sub && <span className="dv-switcher__row-sub">{sub}</span>}
                {key === p.selectedKey && <Icon name="check" size={14} />}
              </button>
            </li>
          );
        })}
      </ul>
      {p.rows.length === 0 && <p className="dv-switcher__empty">{p.emptyText}</p>}
      {p.footer && <p className="dv-switcher__footer">{p.footer}</p>}
    </div>
  );
}

export function TenantSwitcher({ collapsed }: { collapsed: boolean }) {
  const ctx = useAppContext();
  const navigate = useNavigate();
  const location = useLocation();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const close = useCallback(() => setOpen(false), []);
  const ref = useDismissOutside(open, close);
  const many = ctx.tenants.length > 1;
  const name = ctx.tenant?.name || 'Alege asociația';
  const rows = filterTenants(ctx.tenants, query);

  const pick = (id: string) => {
    setOpen(false);
    if (id === ctx.tenantId) return;
    appContext.selectTenant(id);
    navigate(location.pathname + location.search, { replace: true });
    emit(TENANT_CHANGED);
  };

  return (
    <div className="dv-switcher" ref={ref}>
      <button
        type="button"
        className="dv-switcher__button"
        title={name}
        aria-haspopup={many ? 'dialog' : undefined}
        aria-expanded={many ? open : undefined}
        data-testid="tenant-switcher"
        onClick={() => {
          if (!many) return;
          setQuery('');
          setOpen((o) => !o);
        }}
      >
        <span className="dv-switcher__icon">
          <Icon name="building" size={16} />
        </span>
        {!collapsed && <span className="dv-switcher__text">{name}</span>}
        {!collapsed && many && <Icon name="chevronDown" size={14} />}
      </button>
      {open && (
        <SwitcherList
          label="Asociații"
          placeholder="Caută asociația…"
          rows={rows}
          emptyText={ctx.tenants.length === 0 ? 'Nicio asociație disponibilă.' : 'Nicio asociație nu se potrivește.'}
          footer={ctx.tenants.length > 6 ? `${rows.length} din ${ctx.tenants.length} asociații · Enter alege prima` : null}
          rowKey={(t) => t.id}
          rowText={(t) => ({ title: t.name, sub: roleLabel(t.role) })}
          selectedKey={ctx.tenantId}
          onPick={(t) => pick(t.id)}
          onClose={close}
          query={query}
          setQuery={setQuery}
        />
      )}
    </div>
  );
}

export function ApartmentSwitcher({ collapsed }: { collapsed: boolean }) {
  const ctx = useAppContext();
  const [open, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const close = useCallback(() => setOpen(false), []);
  const ref = useDismissOutside(open, close);
  if (ctx.apartments.length <= 1) return null;
  const label = ctx.apartment ? apartmentLabel(ctx.apartment) : 'Alege apartamentul';
  const rows = filterApartments(ctx.apartments, query);

  const pick = (id: string) => {
    setOpen(false);
    if (id === ctx.apartmentId) return;
    appContext.selectApartment(id);
    emit(APARTMENT_CHANGED);
  };

  return (
    <div className="dv-switcher" ref={ref}>
      <button
        type="button"
        className="dv-switcher__button dv-switcher__button--sub"
        title={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        data-testid="apartment-switcher"
        onClick={() => {
          setQuery('');
          setOpen((o) => !o);
        }}
      >
        <span className="dv-switcher__icon">
          <Icon name="home" size={16} />
        </span>
        {!collapsed && <span className="dv-switcher__text">{label}</span>}
        {!collapsed && <span className="dv-switcher__count">{ctx.apartments.length}</span>}
      </button>
      {open && (
        <SwitcherList
          label="Apartamente"
          placeholder="Caută apartamentul…"
          rows={rows}
          emptyText="Niciun apartament nu se potrivește."
          footer={ctx.apartments.length > 8 ? `${rows.length} din ${ctx.apartments.length} · Enter alege primul` : null}
          rowKey={(a) => a.id}
          rowText={(a) => ({ title: apartmentLabel(a) })}
          selectedKey={ctx.apartmentId}
          onPick={(a) => pick(a.id)}
          onClose={close}
          query={query}
          setQuery={setQuery}
        />
      )}
    </div>
  );
}
