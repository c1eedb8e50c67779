// The register's own grouped table: group headers with totals (one pinned at the
// top while scrolling), three-click sort, columns dropped by priority for width,
// totals row, virtualised rows and the keyboard cursor over the unit rows.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent, ReactNode } from 'react';
import { formatInteger, formatMoney, formatQuantity } from '../../core/format';
import { Icon } from '../../core/toolkit';
import {
  balanceTone,
  balanceTooltip,
  countApartments,
  DASH,
  fitColumns,
  moveCursor,
  othersTooltip,
  placeHeader,
  placeShort,
  squeezeWidths,
  type ApartmentRow,
  type Priority,
  type RowGroup,
  type SortKey,
  type SortState,
  type Totals,
} from './apartments.logic';

const ROW_H = 36;
const GROUP_H = 30;
const HEAD_H = 38;
const FOOT_H = 36;
const OVERSCAN = 8;

interface Column {
  key: SortKey | 'place';
  header: string;
  label: string;
  priority: Priority;
  width: number;
  /** How narrow the column may be squeezed when the essential columns alone do not fit. */
  min?: number;
  grow?: boolean;
  numeric?: boolean;
  cell: (row: ApartmentRow) => ReactNode;
  footer?: (t: Totals) => ReactNode;
  title?: (row: ApartmentRow) => string | undefined;
}

function toneClass(balance: number): string {
  const tone = balanceTone(balance);
  return tone === 'danger' ? 'apt-bal--debt' : tone === 'ok' ? 'apt-bal--credit' : 'apt-bal--settled';
}

const COLUMNS: Column[] = [
  { key: 'number', header: 'Număr', label: 'Număr', priority: 'essential', width: 84, min: 64, cell: (r) => r.number, footer: () => 'Total' },
  {
    key: 'place',
    header: 'Loc',
    label: 'Bloc · Scară',
    priority: 'essential',
    // Short names ("3 · B"), so the room goes to the owner's name instead.
    width: 132,
    min: 72,
    cell: (r) => placeShort(r.buildingName, r.staircaseName),
    title: (r) => placeHeader(r.buildingName, r.staircaseName),
  },
  {
    key: 'owner',
    header: 'Proprietar',
    label: 'Proprietar',
    priority: 'essential',
    width: 180,
    min: 110,
    grow: true,
    cell: (r) => (
      <>
        <span className="apt-owner__name">{r.ownerName}</span>
        {r.paperless && (
          <span className="apt-mark" title="Primește fluturașul doar online — nu e inclus implicit în lotul de tipărit">Fără hârtie</span>
        )}
        {r.others > 0 && (
          <span className="apt-others" title={othersTooltip(r.others)}>+{r.others}</span>
        )}
      </>
    ),
  },
  { key: 'floor', header: 'Etaj', label: 'Etaj', priority: 'low', width: 72, numeric: true, cell: (r) => r.floorText },
  { key: 'rooms', header: 'Camere', label: 'Camere', priority: 'low', width: 88, numeric: true, cell: (r) => r.roomsText },
  {
    key: 'surface',
    header: 'Suprafață',
    label: 'Suprafață (m²)',
    priority: 'high',
    width: 116,
    numeric: true,
    cell: (r) => r.surfaceText,
    footer: (t) => formatQuantity(t.surface),
  },
  {
    key: 'shares',
    header: 'Cotă-parte',
    label: 'Cotă-parte indiviză',
    priority: 'normal',
    width: 124,
    numeric: true,
    cell: (r) => r.sharesText,
    footer: (t) => `${formatQuantity(t.shares)}%`,
  },
  {
    key: 'persons',
    header: 'Persoane',
    label: 'Persoane declarate',
    priority: 'normal',
    width: 106,
    numeric: true,
    cell: (r) => r.personsText,
    footer: (t) => formatInteger(t.persons),
  },
  {
    key: 'balance',
    header: 'Sold lei',
    label: 'Sold lei (pozitiv = restanță)',
    priority: 'essential',
    width: 124,
    min: 100,
    numeric: true,
    cell: (r) => <span className={toneClass(r.balance)}>{r.balanceText}</span>,
    title: (r) => balanceTooltip(r.balance),
    footer: (t) => (
      <span className={toneClass(t.balance)} title={balanceTooltip(t.balance)}>
        {Math.abs(t.balance) < 0.005 ? DASH : formatMoney(t.balance)}
      </span>
    ),
  },
];

type Item = { kind: 'group'; group: RowGroup; top: number } | { kind: 'row'; row: ApartmentRow; top: number; index: number };

export interface ApartmentsTableProps {
  /** Rows in display order (grouped order when `groups` is given). */
  rows: ApartmentRow[];
  groups: RowGroup[] | null;
  collapsed: ReadonlySet<string>;
  togglesDisabled: boolean;
  onToggleGroup: (key: string) => void;
  sort: SortState | null;
  onSort: (key: SortKey) => void;
  totals: Totals;
  activeId: string | null;
  onOpen: (row: ApartmentRow) => void;
  /** Receives a focus function so the screen can hand the keyboard to the table. */
  focusRef?: (focus: () => void) => void;
}

export function ApartmentsTable(props: ApartmentsTableProps) {
  const { rows, groups, collapsed, togglesDisabled, onToggleGroup, sort, onSort, totals, activeId, onOpen } = props;
  const scroller = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(1200);
  const [height, setHeight] = useState(600);
  const [scrollTop, setScrollTop] = useState(0);
  const [cursor, setCursor] = useState(-1);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    // An unmeasured box (no layout) keeps the defaults.
    const measure = () => {
      if (el.clientWidth > 0) setWidth(el.clientWidth);
      if (el.clientHeight > 0) setHeight(el.clientHeight);
    };
    measure();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(el);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    props.focusRef?.(() => scroller.current?.focus());
  });

  const columns = useMemo(() => {
    const fit = COLUMNS.map((c) => ({ key: c.key, width: c.width, priority: c.priority, min: c.min }));
    const visibleKeys = fitColumns(fit, width - 8);
    const widths = squeezeWidths(fit.filter((c) => visibleKeys.has(c.key)), width - 8);
    return COLUMNS.filter((c) => visibleKeys.has(c.key)).map((c) => ({ ...c, width: widths.get(c.key) ?? c.width }));
  }, [width]);
  const contentWidth = columns.reduce((sum, c) => sum + c.width, 0);
  const template = columns.map((c) => (c.grow ? `minmax(${c.width}px, 1fr)` : `${c.width}px`)).join(' ');

  // The flat list of drawn items with their offsets under the header.
  const { items, unitRows, bodyHeight } = useMemo(() => {
    const list: Item[] = [];
    const units: ApartmentRow[] = [];
    let top = 0;
    const pushRow = (row: ApartmentRow) => {
      list.push({ kind: 'row', row, top, index: units.length });
      units.push(row);
      top += ROW_H;
    };
    if (groups) {
      for (const group of groups) {
        list.push({ kind: 'group', group, top });
        top += GROUP_H;
        if (!collapsed.has(group.key)) group.rows.forEach(pushRow);
      }
    } else {
      rows.forEach(pushRow);
    }
    return { items: list, unitRows: units, bodyHeight: top };
  }, [rows, groups, collapsed]);

  useEffect(() => {
    setCursor((c) => (c >= unitRows.length ? unitRows.length - 1 : c));
  }, [unitRows.length]);

  const viewTop = scrollTop;
  const viewBottom = scrollTop + Math.max(0, height - HEAD_H - FOOT_H);
  const first = lowerBound(items, viewTop);
  const start = Math.max(0, first - OVERSCAN);
  let end = first;
  while (end < items.length && items[end].top < viewBottom) end++;
  end = Math.min(items.length, end + OVERSCAN);
  const drawn = items.slice(start, end);

  // The group whose rows are under the top edge stays pinned; the next header pushes it up.
  let pinned: { group: RowGroup; offset: number } | null = null;
  if (groups && scrollTop > 0) {
    let current: RowGroup | null = null;
    let nextTop = Infinity;
    for (let i = first; i >= 0; i--) {
      const item = items[i];
      if (item && item.kind === 'group' && item.top <= viewTop) {
        current = item.group;
        break;
      }
    }
    for (let i = Math.max(0, first); i < items.length; i++) {
      const item = items[i];
      if (item.kind === 'group' && item.top > viewTop) {
        nextTop = item.top;
        break;
      }
    }
    if (current) pinned = { group: current, offset: Math.min(0, nextTop - viewTop - GROUP_H) };
  }

  // The open unit's row is brought into view (a new unit, or one opened from the sheet's neighbours).
  useEffect(() => {
    if (!activeId) return;
    const item = items.find((it) => it.kind === 'row' && it.row.id === activeId);
    if (item && item.kind === 'row') scrollToUnit(item.index);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeId]);

  const pageRows = Math.max(1, Math.floor((height - HEAD_H - FOOT_H) / ROW_H) - 1);

  function scrollToUnit(index: number) {
    const el = scroller.current;
    const item = items.find((it) => it.kind === 'row' && it.index === index);
    if (!el || !item) return;
    const bodyView = el.clientHeight - HEAD_H - FOOT_H;
    const pin = groups ? GROUP_H : 0;
    if (item.top < el.scrollTop + pin) el.scrollTop = Math.max(0, item.top - pin);
    else if (item.top + ROW_H > el.scrollTop + bodyView) el.scrollTop = item.top + ROW_H - bodyView;
  }

  function onKeyDown(e: KeyboardEvent<HTMLDivElement>) {
    if (e.target !== e.currentTarget) return;
    if ((e.key === 'Enter' || e.key === ' ') && cursor >= 0 && unitRows[cursor]) {
      e.preventDefault();
      onOpen(unitRows[cursor]);
      return;
    }
    const next = moveCursor(e.key, cursor, unitRows.length, pageRows);
    if (next === null) return;
    e.preventDefault();
    setCursor(next);
    scrollToUnit(next);
  }

  const groupHeader = (group: RowGroup, style: React.CSSProperties, pinnedCopy = false) => {
    const isCollapsed = collapsed.has(group.key) && !togglesDisabled;
    return (
      <div
        key={pinnedCopy ? 'pinned' : `g:${group.key}`}
        className={['apt-group', pinnedCopy && 'apt-group--pinned'].filter(Boolean).join(' ')}
        style={style}
        role="row"
        aria-label={group.header}
      >
        <button
          type="button"
          className="apt-group__toggle"
          onClick={() => onToggleGroup(group.key)}
          disabled={togglesDisabled}
          aria-expanded={!isCollapsed}
          title={togglesDisabled ? 'Căutarea afișează toate grupurile' : isCollapsed ? 'Desfă grupul' : 'Strânge grupul'}
          tabIndex={pinnedCopy ? -1 : 0}
        >
          <Icon name={isCollapsed ? 'chevronRight' : 'chevronDown'} size={14} />
        </button>
        <span className="apt-group__title">{group.header}</span>
        <span className="apt-group__count">{countApartments(group.rows.length)}</span>
        {Math.abs(group.balance) >= 0.005 && (
          <span className={['apt-group__balance', toneClass(group.balance)].join(' ')} title={balanceTooltip(group.balance)}>
            {formatMoney(group.balance)} lei
          </span>
        )}
      </div>
    );
  };

  return (
    <div
      ref={scroller}
      className="apt-table"
      role="grid"
      aria-label="Apartamente"
      aria-rowcount={unitRows.length}
      tabIndex={0}
      onKeyDown={onKeyDown}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
    >
      <div className="apt-table__inner" style={{ height: HEAD_H + bodyHeight + FOOT_H, width: Math.max(contentWidth, width) }}>
        <div className="apt-head" role="row" style={{ gridTemplateColumns: template }}>
          {columns.map((c) => {
            const sortable = c.key !== 'place';
            const active = sort?.key === c.key ? sort.dir : null;
            // The full label only where the column is wide enough for it (about 7 px a character plus padding and sort mark).
            const fits = c.label.length * 7 + 24 + (sortable ? 17 : 0) <= (c.grow ? c.width * 1.5 : c.width);
            const label = fits ? c.label : c.header;
            return (
              <div
                key={c.key}
                role="columnheader"
                aria-sort={active === 'asc' ? 'ascending' : active === 'desc' ? 'descending' : sortable ? 'none' : undefined}
                className={['apt-hcell', c.numeric && 'apt-cell--num'].filter(Boolean).join(' ')}
              >
                {sortable ? (
                  <button
                    type="button"
                    className="apt-hcell__btn"
                    title={`Sortează după ${c.label.toLocaleLowerCase('ro')}`}
                    onClick={() => onSort(c.key as SortKey)}
                  >
                    <span>{label}</span>
                    <Icon name={active === 'asc' ? 'sortAsc' : active === 'desc' ? 'sortDesc' : 'sortNone'} size={12} className="apt-hcell__mark" />
                  </button>
                ) : (
                  <span title={label === c.label ? undefined : c.label}>{label}</span>
                )}
              </div>
            );
          })}
        </div>
        {pinned && groupHeader(pinned.group, { top: HEAD_H + pinned.offset, position: 'sticky', marginBottom: -GROUP_H }, true)}
        <div className="apt-body" style={{ height: bodyHeight }}>
          {drawn.map((item) => {
            if (item.kind === 'group') return groupHeader(item.group, { transform: `translateY(${item.top}px)` });
            const row = item.row;
            const cls = [
              'apt-row',
              row.id === activeId && 'apt-row--active',
              item.index === cursor && 'apt-row--cursor',
            ];
            return (
              <div
                key={`r:${row.id}`}
                role="row"
                aria-rowindex={item.index + 1}
                aria-selected={row.id === activeId}
                data-apartment={row.number}
                className={cls.filter(Boolean).join(' ')}
                style={{ transform: `translateY(${item.top}px)`, gridTemplateColumns: template }}
                onClick={() => {
                  setCursor(item.index);
                  onOpen(row);
                }}
              >
                {columns.map((c) => (
                  <div
                    key={c.key}
                    role="gridcell"
                    className={['apt-cell', c.numeric && 'apt-cell--num', c.key === 'number' && 'apt-cell--id', c.key === 'owner' && 'apt-owner'].filter(Boolean).join(' ')}
                    title={c.title?.(row)}
                  >
                    {c.cell(row)}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
        <div className="apt-foot" role="row" style={{ gridTemplateColumns: template }}>
          {columns.map((c) => (
            <div key={c.key} role="gridcell" className={['apt-cell', c.numeric && 'apt-cell--num', 'apt-cell--id'].filter(Boolean).join(' ')}>
              {c.footer?.(totals)}
            </div>
          ))}
        </div>
      </div>
    </div>
  );
}

/** Index of the first item whose bottom edge lies below `top`. */
function lowerBound(items: Item[], top: number): number {
  let lo = 0;
  let hi = items.length;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    const item = items[mid];
    const bottom = item.top + (item.kind === 'group' ? GROUP_H : ROW_H);
    if (bottom <= top) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}
