// The command palette: find a screen or a quick action by label, synonym or description, and open it.
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { Icon, useOverlayLayer } from '../../toolkit';
import { GROUPS, SUGGESTED_ITEMS, groupLabel, type CatalogueItem, type QuickAction } from '../catalogue/catalogue';
import { actionReady, itemReady } from '../screenModules';
import { permissions } from '../stores/permissions';
import { useNavigationModel } from '../useNavigation';
import { searchPalette } from './palette.logic';

type Row =
  | { kind: 'heading'; label: string }
  | { kind: 'item'; item: CatalogueItem }
  | { kind: 'action'; action: QuickAction }
  | { kind: 'toggle'; label: string };

const selectable = (r: Row) =>
  r.kind === 'toggle' || (r.kind === 'action' && actionReady(r.action)) || (r.kind === 'item' && itemReady(r.item));

export function CommandPalette({ onClose }: { onClose: () => void }) {
  const navigate = useNavigate();
  const nav = useNavigationModel();
  const [query, setQuery] = useState('');
  const [showAll, setShowAll] = useState(false);
  const [active, setActive] = useState(-1);
  const inputRef = useRef<HTMLInputElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const baseId = useId();

  useOverlayLayer(true, onClose);

  // Opening loads permissions and takes the focus; closing gives it back to whoever had it.
  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    void permissions.ensure();
    inputRef.current?.focus();
    return () => {
      if (previous && previous.isConnected) previous.focus();
    };
  }, []);

  const rows = useMemo<Row[]>(() => {
    const q = query.trim();
    if (q) {
      return searchPalette(nav.items, nav.actions, q).map((e) =>
        e.kind === 'item' ? { kind: 'item', item: e.item } : { kind: 'action', action: e.action },
      );
    }
    if (showAll) {
      const out: Row[] = [{ kind: 'toggle', label: 'Înapoi la sugestii' }];
      for (const g of GROUPS) {
        const items = nav.items.filter((i) => i.group === g.id);
        if (!items.length) continue;
        out.push({ kind: 'heading', label: g.label });
        for (const item of items) out.push({ kind: 'item', item });
      }
      return out;
    }
    const out: Row[] = [];
    if (nav.recent.length) {
      out.push({ kind: 'heading', label: 'Recente' });
      for (const item of nav.recent) out.push({ kind: 'item', item });
    }
    const recentIds = new Set(nav.recent.map((i) => i.id));
    const suggested = SUGGESTED_ITEMS.flatMap((id) => {
      const item = nav.items.find((i) => i.id === id);
      return item && !recentIds.has(id) ? [item] : [];
    });
    if (suggested.length) {
      out.push({ kind: 'heading', label: 'Sugestii' });
      for (const item of suggested) out.push({ kind: 'item', item });
    }
    if (nav.actions.length) {
      out.push({ kind: 'heading', label: 'Acțiuni rapide' });
      for (const action of nav.actions) out.push({ kind: 'action', action });
    }
    out.push({ kind: 'toggle', label: 'Vezi toate funcțiile' });
    return out;
  }, [query, showAll, nav.items, nav.actions, nav.recent]);

  // A new list selects its first selectable row.
  useLayoutEffect(() => {
    setActive(rows.findIndex(selectable));
  }, [rows]);

  useEffect(() => {
    if (active < 0) return;
    listRef.current?.querySelector(`#${CSS.escape(`${baseId}-${active}`)}`)?.scrollIntoView?.({ block: 'nearest' });
  }, [active, baseId]);

  const open = (row: Row | undefined) => {
    if (!row || !selectable(row)) return;
    if (row.kind === 'toggle') {
      setShowAll((s) => !s);
      inputRef.current?.focus();
      return;
    }
    const route = row.kind === 'item' ? row.item.route : row.kind === 'action' ? row.action.route : null;
    if (!route) return;
    onClose();
    navigate(route);
  };

  const move = (from: number, step: 1 | -1): number => {
    for (let i = from + step; i >= 0 && i < rows.length; i += step) if (selectable(rows[i])) return i;
    return from;
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    switch (e.key) {
      case 'ArrowDown':
        e.preventDefault();
        setActive((a) => move(a, 1));
        break;
      case 'ArrowUp':
        e.preventDefault();
        setActive((a) => move(a, -1));
        break;
      case 'Home':
        e.preventDefault();
        setActive(move(-1, 1));
        break;
      case 'End':
        e.preventDefault();
        setActive(move(rows.length, -1));
        break;
      case 'Enter':
        e.preventDefault();
        open(rows[active]);
        break;
      case 'Tab':
        e.preventDefault();
        inputRef.current?.focus();
        break;
    }
  };

  const q = query.trim();
  return (
    <div className="dv-palette-backdrop" onMouseDown={(e) => e.target === e.currentTarget && onClose()}>
      <div className="dv-palette" role="dialog" aria-modal="true" aria-label="Caută o funcție din meniu" onKeyDown={onKeyDown}>
        <h2 className="dv-palette__title">Caută o funcție din meniu</h2>
        <div className="dv-palette__field">
          <Icon name="search" size={16} />
          <input
            ref={inputRef}
            value={query}
            onChange={(e) => setQuery(e.target.value)}
            placeholder="Caută funcții: liste, chitanțe, d112…"
            aria-label="Caută funcții: liste, chitanțe, d112…"
            role="combobox"
            aria-expanded="true"
            aria-controls={`${baseId}-list`}
            aria-activedescendant={active >= 0 ? `${baseId}-${active}` : undefined}
            autoComplete="off"
            spellCheck={false}
          />
        </div>
        <div className="dv-palette__list" id={`${baseId}-list`} role="listbox" ref={listRef} aria-label="Rezultate">
          {rows.map((row, i) => {
            if (row.kind === 'heading') {
              return (
                <div key={`h-${row.label}`} className="dv-palette__heading" role="presentation">
                  {row.label}
                </div>
              );
            }
            const id = `${baseId}-${i}`;
            const isActive = i === active;
            if (row.kind === 'toggle') {
              return (
                <div key="toggle" id={id} role="option" aria-selected={isActive} className={`dv-palette__toggle${isActive ? ' is-active' : ''}`} onMouseMove={() => setActive(i)} onClick={() => open(row)}>
                  {row.label}
                </div>
              );
            }
            const ready = selectable(row);
            const label = row.kind === 'item' ? row.item.label : row.action.label;
            const desc = row.kind === 'item' ? row.item.description : row.action.description;
            const meta = row.kind === 'item' ? groupLabel(row.item.group) : 'Acțiune';
            return (
              <div
                key={`${row.kind}-${row.kind === 'item' ? row.item.id : row.action.id}-${i}`}
                id={id}
                role="option"
                aria-selected={isActive}
                aria-disabled={!ready}
                className={`dv-palette__row${isActive ? ' is-active' : ''}${ready ? '' : ' is-disabled'}`}
                onMouseMove={() => ready && setActive(i)}
                onClick={() => open(row)}
              >
                <span className="dv-palette__row-main">
                  <span className="dv-palette__row-label">{label}</span>
                  <span className="dv-palette__row-desc">{desc}</span>
                </span>
                <span className="dv-palette__row-meta">{ready ? meta : 'în curând'}</span>
              </div>
            );
          })}
          {q && rows.length === 0 && (
            <div className="dv-palette__empty">
              <p className="dv-palette__empty-title">Niciun rezultat pentru „{q}”</p>
              <p className="dv-palette__empty-text">Căutarea trece și prin descrieri și sinonime — încearcă alt cuvânt.</p>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
