// The data table: column fitting, sorting, selection, keyboard cursor, totals row and
// virtualised rows with a fixed row height.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import type { CSSProperties, KeyboardEvent, MouseEvent, MutableRefObject, ReactNode, RefObject, UIEvent } from 'react';
import { Checkbox } from '../form/fields';
import { Icon } from '../icons';
import { Skeleton } from '../feedback/loading';
import type { Tone } from '../tones';
import { toneColor, toneTint } from '../tones';
import { CAP_TOGGLE_WIDTH, CHECK_COLUMN_WIDTH, PRIORITY_RANK, fitColumns, frozenColumnCount } from './fit';
import type { FitColumn } from './fit';
import { measureText, measureVersion, subscribeMeasure } from './measure';
import { nextSort, sortRows } from './sort';
import type { RowKey } from './selection';
import type { Column, SortState } from './types';
import { columnFlex, columnLabel, isHideable } from './types';
import { useDensityRowHeight } from './useRowHeight';

export interface DataTableHandle {
  scrollToIndex: (index: number, align?: 'start' | 'center' | 'end' | 'auto') => void;
  scrollToTop: () => void;
  focus: () => void;
  /** The rows in their shown (sorted) order. */
  rows: () => readonly unknown[];
  lastVisibleIndex: () => number;
}

export interface DataTableProps<T> {
  rows: readonly T[];
  columns: readonly Column<T>[];
  rowKey: (row: T, index: number) => RowKey;
  sort?: SortState | null;
  defaultSort?: SortState | null;
  onSortChange?: (sort: SortState | null) => void;
  sortRemovable?: boolean;
  manualSort?: boolean;
  tieBreak?: (a: T, b: T) => number;
  selectable?: boolean;
  selected?: ReadonlySet<RowKey>;
  onSelectionChange?: (next: Set<RowKey>) => void;
  activeRowKey?: RowKey | null;
  onRowClick?: (row: T, index: number) => void;
  onRowOpen?: (row: T, index: number) => void;
  onCursorChange?: (row: T, index: number) => void;
  rowTone?: (row: T) => Tone | null | undefined;
  rowHeight?: number;
  secondaryRow?: boolean;
  onHiddenChange?: (columns: Column<T>[]) => void;
  maxVisibleColumns?: number;
  frozenFirstColumn?: boolean;
  footer?: boolean;
  loading?: boolean;
  empty?: ReactNode;
  emptyLabel?: string;
  ariaLabel?: string;
  overscan?: number;
  onNearEnd?: () => void;
  nearEndRows?: number;
  handle?: MutableRefObject<DataTableHandle | null> | ((handle: DataTableHandle) => void);
  /** Height of the table (the rows scroll inside); default: grows with its rows up to 70 % of the window. */
  height?: number | string;
  className?: string;
}

const HEADER_HEIGHT = 38;
const FOOTER_HEIGHT = 36;
const SECONDARY_HEIGHT = 18;
const LOADING_ROWS = 16;
const NOT_CLICKABLE = 'button, a, input, select, textarea, label, [data-no-row-click]';

function useElementSize(ref: RefObject<HTMLElement | null>) {
  const [size, setSize] = useState({ width: 0, height: 0 });
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    const read = () => setSize((prev) => {
      const next = { width: el.clientWidth, height: el.clientHeight };
      return prev.width === next.width && prev.height === next.height ? prev : next;
    });
    read();
    if (typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(read);
    observer.observe(el);
    return () => observer.disconnect();
  }, [ref]);
  return size;
}

export function DataTable<T>(props: DataTableProps<T>) {
  const {
    rows, columns, rowKey, sortRemovable = true, manualSort = false, tieBreak, selectable = false,
    selected, onSelectionChange, activeRowKey, onRowClick, onRowOpen, onCursorChange, rowTone,
    secondaryRow = false, onHiddenChange, maxVisibleColumns, frozenFirstColumn = false, loading = false,
    empty, emptyLabel = 'Niciun rând.', ariaLabel, overscan = 8, onNearEnd, nearEndRows = 40, handle, height, className,
  } = props;

  const densityHeight = useDensityRowHeight();
  const outer = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const outerBox = useElementSize(outer);
  const viewSize = useElementSize(scroller);
  // The scroll area's width leaves out a vertical scroll bar, when the platform draws one.
  const outerSize = { width: viewSize.width > 0 ? viewSize.width : outerBox.width };

  // Sorting: controlled when `sort` is given (null included), else kept here.
  const [ownSort, setOwnSort] = useState<SortState | null>(props.defaultSort ?? null);
  const sort = props.sort !== undefined ? props.sort : ownSort;
  const sortColumn = sort ? columns.find((c) => c.key === sort.key && c.sortValue) : undefined;
  const sortValue = sortColumn?.sortValue;
  const shownRows = useMemo(() => {
    if (manualSort || !sort || !sortValue) return rows;
    return sortRows(rows, sortValue, sort.dir, tieBreak);
  }, [rows, manualSort, sort?.dir, sortValue, tieBreak]);

  const onHeaderClick = (column: Column<T>) => {
    if (!column.sortValue) return;
    const next = nextSort(sort, column.key, column.descFirst, sortRemovable);
    if (props.sort === undefined) setOwnSort(next);
    props.onSortChange?.(next);
  };

  // Column fitting.
  const [expanded, setExpanded] = useState(false);
  const fontsVersion = useSyncExternalStore(subscribeMeasure, measureVersion, measureVersion);
  const fitInput: FitColumn[] = useMemo(() => columns.map((c) => ({
    key: c.key,
    label: columnLabel(c),
    shortLabel: c.shortLabel,
    sample: c.sample,
    numeric: c.numeric,
    sortable: Boolean(c.sortValue),
    width: c.width,
    minWidth: c.minWidth,
    maxWidth: c.maxWidth,
    flex: columnFlex(c),
    rank: PRIORITY_RANK[c.priority ?? 'essential'],
    hideable: isHideable(c),
  })), [columns]);
  const fit = useMemo(() => fitColumns({
    columns: fitInput, tableWidth: outerSize.width, selectable, maxVisibleColumns, expanded, measure: measureText,
  }), [fitInput, outerSize.width, selectable, maxVisibleColumns, expanded, fontsVersion]);

  const hiddenKey = fit.hidden.join('\u0000');
  const hiddenReport = useRef<string | null>(null);
  useEffect(() => {
    if (hiddenReport.current === hiddenKey) return;
    hiddenReport.current = hiddenKey;
    onHiddenChange?.(columns.filter((c) => fit.hidden.includes(c.key)));
  }, [hiddenKey]); // eslint-disable-line react-hooks/exhaustive-deps

  const visibleIdx = columns.map((_, i) => i).filter((i) => fit.widths[i] > 0);
  const hiddenCols = columns.filter((c) => fit.hidden.includes(c.key));
  const showsToggle = maxVisibleColumns != null && columns.some((c, i) => isHideable(c) && i >= maxVisibleColumns);
  const leading = selectable ? CHECK_COLUMN_WIDTH : 0;
  const contentWidth = leading + fit.total + (showsToggle ? CAP_TOGGLE_WIDTH : 0);
  const scrollsSideways = outerSize.width > 0 && contentWidth > outerSize.width + 0.5;
  const frozen = scrollsSideways
    ? frozenColumnCount(visibleIdx.map((i) => fit.widths[i]), visibleIdx.map((i) => Boolean(columns[i].identity)), frozenFirstColumn, outerSize.width, leading)
    : 0;
  const frozenLeft: number[] = [];
  {
    let left = leading;
    visibleIdx.forEach((i, pos) => { frozenLeft[pos] = left; left += fit.widths[i]; });
  }
  const rowWidth = Math.max(contentWidth, outerSize.width);

  // Rows and virtualisation.
  const secondary = secondaryRow && hiddenCols.length > 0;
  const baseRowHeight = props.rowHeight ?? densityHeight;
  const rowHeight = baseRowHeight + (secondary ? SECONDARY_HEIGHT : 0);
  const hasFooter = Boolean(props.footer) || columns.some((c) => c.footer !== undefined);
  const [scrollTop, setScrollTop] = useState(0);
  const viewport = viewSize.height > 0 ? viewSize.height - HEADER_HEIGHT - (hasFooter ? FOOTER_HEIGHT : 0) : 600;
  const count = shownRows.length;
  const firstVisible = Math.max(0, Math.floor(scrollTop / rowHeight));
  const lastVisible = Math.min(count - 1, Math.ceil((scrollTop + Math.max(viewport, rowHeight)) / rowHeight) - 1);
  const start = Math.max(0, firstVisible - overscan);
  const end = Math.min(count - 1, lastVisible + overscan);
  const pageRows = viewSize.height > 0 ? Math.max(1, Math.floor(viewport / rowHeight)) : 10;

  const nearEndFor = useRef(-1);
  useEffect(() => {
    if (!onNearEnd || loading || count === 0) return;
    if (end >= count - nearEndRows && nearEndFor.current !== count) {
      nearEndFor.current = count;
      onNearEnd();
    }
  }, [end, count, nearEndRows, onNearEnd, loading]);

  const scrollToIndex = useCallback((index: number, align: 'start' | 'center' | 'end' | 'auto' = 'auto') => {
    const el = scroller.current;
    if (!el || count === 0) return;
    const i = Math.max(0, Math.min(count - 1, index));
    const view = el.clientHeight > 0 ? el.clientHeight - HEADER_HEIGHT - (hasFooter ? FOOTER_HEIGHT : 0) : viewport;
    const top = i * rowHeight;
    let next = el.scrollTop;
    if (align === 'start') next = top;
    else if (align === 'end') next = top + rowHeight - view;
    else if (align === 'center') next = top - (view - rowHeight) / 2;
    else if (top < el.scrollTop) next = top;
    else if (top + rowHeight > el.scrollTop + view) next = top + rowHeight - view;
    next = Math.max(0, next);
    if (next !== el.scrollTop) {
      el.scrollTop = next;
      setScrollTop(next);
    }
  }, [count, rowHeight, hasFooter, viewport]);

  // Keyboard cursor (an index into the shown rows).
  const [cursor, setCursor] = useState<number | null>(null);
  useEffect(() => {
    if (cursor !== null && cursor >= count) setCursor(count > 0 ? count - 1 : null);
  }, [count, cursor]);
  const moveCursor = (index: number) => {
    if (count === 0) return;
    const i = Math.max(0, Math.min(count - 1, index));
    setCursor(i);
    scrollToIndex(i);
    onCursorChange?.(shownRows[i], i);
  };

  const handleObject: DataTableHandle = {
    scrollToIndex,
    scrollToTop: () => scrollToIndex(0, 'start'),
    focus: () => outer.current?.focus(),
    rows: () => shownRows,
    lastVisibleIndex: () => lastVisible,
  };
  useEffect(() => {
    if (!handle) return;
    if (typeof handle === 'function') handle(handleObject);
    else handle.current = handleObject;
  });

  // Selection.
  const keys = useMemo(() => shownRows.map((r, i) => rowKey(r, i)), [shownRows, rowKey]);
  const selectedSet = selected ?? new Set<RowKey>();
  const selectedCount = selectable ? keys.reduce<number>((n, k) => n + (selectedSet.has(k) ? 1 : 0), 0) : 0;
  const allSelected = count > 0 && selectedCount === count;
  const toggleAll = () => onSelectionChange?.(allSelected ? new Set() : new Set(keys));
  const toggleRow = (key: RowKey) => {
    const next = new Set(selectedSet);
    if (next.has(key)) next.delete(key); else next.add(key);
    onSelectionChange?.(next);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.target !== e.currentTarget && (e.target as HTMLElement).closest('input, select, textarea, button, a')) return;
    const current = cursor;
    switch (e.key) {
      case 'ArrowDown': moveCursor(current === null ? 0 : current + 1); break;
      case 'ArrowUp': moveCursor(current === null ? 0 : current - 1); break;
      case 'Home': moveCursor(0); break;
      case 'End': moveCursor(count - 1); break;
      case 'PageDown': moveCursor((current ?? 0) + pageRows); break;
      case 'PageUp': moveCursor((current ?? 0) - pageRows); break;
      case 'Enter':
        if (current === null || !shownRows[current]) return;
        onRowOpen?.(shownRows[current], current);
        break;
      case ' ':
        if (!selectable || current === null || !shownRows[current]) return;
        toggleRow(keys[current]);
        break;
      default:
        if ((e.key === 'a' || e.key === 'A') && (e.ctrlKey || e.metaKey) && selectable) {
          onSelectionChange?.(new Set(keys));
          break;
        }
        return;
    }
    e.preventDefault();
  };

  const onRowMouse = (e: MouseEvent, index: number, open: boolean) => {
    const target = e.target as HTMLElement;
    if (target.closest(NOT_CLICKABLE)) return;
    if (open) {
      onRowOpen?.(shownRows[index], index);
      return;
    }
    setCursor(index);
    onCursorChange?.(shownRows[index], index);
    onRowClick?.(shownRows[index], index);
  };

  const cellStyle = (pos: number, width: number): CSSProperties => {
    const style: CSSProperties = { width };
    if (pos < frozen) {
      style.position = 'sticky';
      style.left = frozenLeft[pos];
      style.zIndex = 1;
    }
    return style;
  };
  const cellClass = (column: Column<T>, pos: number, extra?: string) => {
    const strong = column.identity || pos === 0;
    const align = column.align;
    return [
      'dv-table__cell',
      column.numeric && 'dv-table__cell--numeric',
      align && `dv-table__cell--${align}`,
      strong && !column.numeric && 'dv-table__cell--strong',
      pos === frozen - 1 && 'dv-table__frozen-edge',
      column.class,
      extra,
    ].filter(Boolean).join(' ');
  };
  const checkStyle: CSSProperties | undefined = selectable && scrollsSideways ? { position: 'sticky', left: 0, zIndex: 2 } : undefined;

  const header = (
    <div className="dv-table__head" role="row" aria-rowindex={1} style={{ width: rowWidth }}>
      {selectable && (
        <div className="dv-table__check" role="columnheader" style={checkStyle}>
          <Checkbox
            checked={allSelected}
            indeterminate={selectedCount > 0 && !allSelected}
            aria-label={allSelected ? 'Deselectează tot' : 'Selectează tot'}
            disabled={count === 0}
            onChange={toggleAll}
          />
        </div>
      )}
      {visibleIdx.map((i, pos) => {
        const column = columns[i];
        const label = columnLabel(column);
        const sortable = Boolean(column.sortValue);
        const sorted = sort?.key === column.key ? sort.dir : null;
        const showShort = fit.short[i];
        const text = showShort ? column.shortLabel : label;
        const title = showShort ? label : column.headerTitle;
        const content = label != null ? text : column.header;
        const alignRight = column.align ? column.align === 'right' : column.numeric;
        const style = { ...cellStyle(pos, fit.widths[i]), justifyContent: alignRight ? 'flex-end' : column.align === 'center' ? 'center' : undefined };
        return (
          <div
            key={column.key}
            role="columnheader"
            aria-sort={sortable ? (sorted === 'asc' ? 'ascending' : sorted === 'desc' ? 'descending' : 'none') : undefined}
            title={title}
            className={['dv-table__hcell', sortable && 'dv-table__hcell--sortable', sorted && 'dv-table__hcell--sorted', pos === frozen - 1 && 'dv-table__frozen-edge'].filter(Boolean).join(' ')}
            style={style}
            onClick={sortable ? () => onHeaderClick(column) : undefined}
          >
            {sortable ? (
              <button type="button" className="dv-table__sortbtn" aria-label={label ? undefined : column.key}>
                {alignRight && <SortMark dir={sorted} />}
                <span className="dv-table__hlabel">{content}</span>
                {!alignRight && <SortMark dir={sorted} />}
              </button>
            ) : (
              <span className="dv-table__hlabel">{content}</span>
            )}
          </div>
        );
      })}
      {showsToggle && (
        <button type="button" className="dv-table__toggle" onClick={() => setExpanded((x) => !x)}>
          {expanded ? 'Ascunde' : `+ ${fit.capped.length} coloane`}
        </button>
      )}
    </div>
  );

  const bodyRows: ReactNode[] = [];
  if (!loading) {
    for (let index = start; index <= end; index++) {
      const row = shownRows[index];
      const key = keys[index];
      const isSelected = selectable && selectedSet.has(key);
      const isActive = activeRowKey != null && activeRowKey === key;
      const tone = rowTone?.(row);
      const background = !isActive && !isSelected && tone ? toneTint(tone) : undefined;
      bodyRows.push(
        <div
          key={String(key)}
          role="row"
          aria-rowindex={index + 2}
          aria-selected={selectable ? isSelected : undefined}
          className={[
            'dv-table__row',
            (onRowClick || onRowOpen) && 'dv-table__row--clickable',
            isSelected && 'dv-table__row--selected',
            isActive && 'dv-table__row--active',
            cursor === index && 'dv-table__row--cursor',
          ].filter(Boolean).join(' ')}
          style={{ top: index * rowHeight, height: rowHeight, width: rowWidth, flexDirection: 'column', background }}
          onClick={(e) => onRowMouse(e, index, false)}
          onDoubleClick={(e) => onRowMouse(e, index, true)}
        >
          <div className="dv-table__main" style={{ height: baseRowHeight - 1, background: 'inherit' }}>
            {selectable && (
              <div className="dv-table__check" role="gridcell" style={checkStyle}>
                <Checkbox checked={isSelected} aria-label={`Selectează rândul ${index + 1}`} onChange={() => toggleRow(key)} />
              </div>
            )}
            {visibleIdx.map((i, pos) => {
              const column = columns[i];
              const cellToneValue = column.cellTone?.(row);
              const style = cellStyle(pos, fit.widths[i]);
              if (cellToneValue) style.color = toneColor(cellToneValue);
              const content = column.cell(row, index);
              return (
                <div key={column.key} role="gridcell" className={cellClass(column, pos)} style={style}>
                  {typeof content === 'string' || typeof content === 'number' ? <span className="dv-table__text">{content}</span> : content}
                </div>
              );
            })}
          </div>
          {secondary && (
            <div className="dv-table__secondary">
              {hiddenCols.map((column) => (
                <span key={column.key} className={column.numeric ? 'dv-num' : undefined}>
                  <b>{column.shortLabel ?? columnLabel(column) ?? column.key}</b>
                  {column.cell(row, index)}
                </span>
              ))}
            </div>
          )}
        </div>,
      );
    }
  }

  const footerRow = hasFooter && !loading && count > 0 && (
    <div className="dv-table__foot" role="row" style={{ width: rowWidth }}>
      {selectable && <div className="dv-table__check" style={checkStyle} />}
      {visibleIdx.map((i, pos) => {
        const column = columns[i];
        return (
          <div key={column.key} role="gridcell" className={cellClass(column, pos)} style={cellStyle(pos, fit.widths[i])}>
            {column.footer}
          </div>
        );
      })}
    </div>
  );

  const bodyHeight = loading ? LOADING_ROWS * baseRowHeight : count * rowHeight;
  const naturalHeight = HEADER_HEIGHT + bodyHeight + (footerRow ? FOOTER_HEIGHT : 0) + 2;

  return (
    <div
      ref={outer}
      className={['dv-table', className].filter(Boolean).join(' ')}
      role="grid"
      aria-label={ariaLabel}
      aria-rowcount={count + 1}
      aria-multiselectable={selectable || undefined}
      aria-busy={loading || undefined}
      tabIndex={0}
      onKeyDown={onKeyDown}
      style={{ height: height ?? (count === 0 && !loading ? undefined : `min(${naturalHeight}px, 70vh)`) }}
    >
      <div ref={scroller} className="dv-table__scroll" onScroll={(e: UIEvent<HTMLDivElement>) => setScrollTop(e.currentTarget.scrollTop)}>
        <div className="dv-table__inner" style={{ width: rowWidth }}>
          {header}
          {loading ? (
            <div aria-hidden="true">
              {Array.from({ length: LOADING_ROWS }, (_, r) => (
                <div key={r} className="dv-table__loading-row" style={{ height: baseRowHeight, width: rowWidth, opacity: 1 - r / LOADING_ROWS }}>
                  {visibleIdx.map((i) => (
                    <span key={i} style={{ width: fit.widths[i] - 24, flex: 'none', display: 'flex', justifyContent: columns[i].numeric ? 'flex-end' : 'flex-start' }}>
                      <Skeleton width={`${45 + ((r * 7 + i * 13) % 45)}%`} height={9} />
                    </span>
                  ))}
                </div>
              ))}
            </div>
          ) : count === 0 ? (
            <div className="dv-table__empty" style={{ width: outerSize.width || undefined, position: 'sticky', left: 0 }}>
              {empty ?? emptyLabel}
            </div>
          ) : (
            <div role="rowgroup" style={{ position: 'relative', height: bodyHeight }}>{bodyRows}</div>
          )}
          {footerRow}
        </div>
      </div>
    </div>
  );
}

function SortMark({ dir }: { dir: 'asc' | 'desc' | null }) {
  return (
    <span className="dv-table__sortmark" aria-hidden="true">
      <Icon name={dir === 'asc' ? 'sortAsc' : dir === 'desc' ? 'sortDesc' : 'sortNone'} size={13} strokeWidth={2} />
    </span>
  );
}
