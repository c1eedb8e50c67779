// The parameters grid: rows grouped by building and staircase under 36 px heads, the apartment column
// kept at the left, one open cell with its editor, totals in the footer. Only the rows in view are
// drawn, so a thousand apartments scroll as lightly as forty.
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent, RefObject } from 'react';
import { formatDecimal } from '../../core/format';
import {
  PARAM_COLUMNS,
  cellKey,
  groupHeads,
  valueOf,
  type Cursor,
  type ParamRow,
  type Pending,
} from './apartmentParameters.logic';

export const ROW_HEIGHT = 34;
const GROUP_HEIGHT = 36;
const HEAD_HEIGHT = 44;
const FOOT_HEIGHT = 36;
const NUMBER_WIDTH = 104;
const OVERSCAN = 8;

export interface ParameterGridProps {
  rows: readonly ParamRow[];
  pending: Pending;
  totals: Record<string, number>;
  cursor: Cursor | null;
  editText: string;
  editError: string | null;
  readOnly: boolean;
  /** Changes when the editor's text is put back (Escape), so the whole text is selected again. */
  selectNonce: number;
  onOpen: (cursor: Cursor) => void;
  onEditText: (text: string) => void;
  onEditorKey: (event: KeyboardEvent<HTMLInputElement>) => void;
  /** The grid's scroll area, for page moves. */
  viewRef: RefObject<HTMLDivElement | null>;
}

type Item = { kind: 'head'; label: string; size: number; top: number } | { kind: 'row'; index: number; top: number };

function layout(rows: readonly ParamRow[]) {
  const items: Item[] = [];
  const rowTop: number[] = new Array(rows.length);
  let y = 0;
  const heads = groupHeads(rows);
  let h = 0;
  rows.forEach((_, i) => {
    if (h < heads.length && heads[h].first === i) {
      items.push({ kind: 'head', label: heads[h].label, size: heads[h].size, top: y });
      y += GROUP_HEIGHT;
      h += 1;
    }
    rowTop[i] = y;
    items.push({ kind: 'row', index: i, top: y });
    y += ROW_HEIGHT;
  });
  return { items, rowTop, height: y };
}

/** The first item whose bottom is below `y`. */
function firstVisible(items: readonly Item[], y: number): number {
  let lo = 0;
  let hi = items.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    const it = items[mid];
    const bottom = it.top + (it.kind === 'head' ? GROUP_HEIGHT : ROW_HEIGHT);
    if (bottom <= y) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

const template = `${NUMBER_WIDTH}px ${PARAM_COLUMNS.map((c) => `minmax(${c.width}px, 1fr)`).join(' ')}`;
const minWidth = NUMBER_WIDTH + PARAM_COLUMNS.reduce((s, c) => s + c.width, 0);

export function ParameterGrid(props: ParameterGridProps) {
  const { rows, pending, totals, cursor, editText, editError, readOnly, selectNonce, onOpen, onEditText, onEditorKey, viewRef } = props;
  const { items, rowTop, height } = useMemo(() => layout(rows), [rows]);
  const [scroll, setScroll] = useState({ top: 0, height: 600 });
  const editor = useRef<HTMLInputElement>(null);

  useLayoutEffect(() => {
    const el = viewRef.current;
    if (!el) return undefined;
    const read = () => setScroll((s) => (s.top === el.scrollTop && s.height === el.clientHeight ? s : { top: el.scrollTop, height: el.clientHeight }));
    read();
    el.addEventListener('scroll', read, { passive: true });
    const observer = typeof ResizeObserver === 'undefined' ? null : new ResizeObserver(read);
    observer?.observe(el);
    return () => {
      el.removeEventListener('scroll', read);
      observer?.disconnect();
    };
  }, [viewRef]);

  // The open cell comes into view (below the sticky head, above the totals, right of the number column).
  useLayoutEffect(() => {
    const el = viewRef.current;
    if (!el || !cursor || cursor.row >= rowTop.length) return;
    const top = rowTop[cursor.row];
    const viewTop = el.scrollTop;
    const viewBottom = viewTop + el.clientHeight - HEAD_HEIGHT - FOOT_HEIGHT;
    if (top < viewTop) el.scrollTop = top;
    else if (top + ROW_HEIGHT > viewBottom) el.scrollTop = top + ROW_HEIGHT - (el.clientHeight - HEAD_HEIGHT - FOOT_HEIGHT);
    const cell = el.querySelector<HTMLElement>('.apg-cell--open');
    if (cell) {
      const left = cell.offsetLeft - NUMBER_WIDTH;
      const right = cell.offsetLeft + cell.offsetWidth;
      if (left < el.scrollLeft) el.scrollLeft = left;
      else if (right > el.scrollLeft + el.clientWidth) el.scrollLeft = right - el.clientWidth;
    }
  }, [cursor, rowTop, viewRef]);

  // The editor takes the focus with its text selected whenever another cell opens.
  useEffect(() => {
    const input = editor.current;
    if (!input) return;
    input.focus({ preventScroll: true });
    input.select();
  }, [cursor?.row, cursor?.col, selectNonce]);

  const bodyTop = Math.max(0, scroll.top - HEAD_HEIGHT);
  const start = items.length === 0 ? 0 : Math.max(0, firstVisible(items, bodyTop) - OVERSCAN);
  const bottom = bodyTop + scroll.height;
  let end = start;
  while (end < items.length && items[end].top < bottom) end += 1;
  end = Math.min(items.length, end + OVERSCAN);

  const drawn = [];
  for (let i = start; i < end; i += 1) {
    const it = items[i];
    if (it.kind === 'head') {
      drawn.push(
        <div key={`h${i}`} className="apg-group" style={{ transform: `translateY(${it.top}px)` }}>
          <span className="apg-group__label">{it.label}</span>
          <span className="apg-group__size">{it.size}</span>
        </div>,
      );
      continue;
    }
    const r = rows[it.index];
    drawn.push(
      <div key={r.apartmentId} className="apg-row" style={{ transform: `translateY(${it.top}px)`, gridTemplateColumns: template }} data-apartment={r.number}>
        <div className="apg-num">{r.number}</div>
        {PARAM_COLUMNS.map((c, col) => {
          const open = cursor !== null && cursor.row === it.index && cursor.col === col;
          const changed = pending.has(cellKey(r.apartmentId, c.key));
          const cls = ['apg-cell', changed && 'apg-cell--changed', open && 'apg-cell--open', open && editError && 'apg-cell--invalid']
            .filter(Boolean).join(' ');
          if (open) {
            return (
              <div key={c.key} className={cls}>
                <input
                  ref={editor}
                  className="apg-editor"
                  value={editText}
                  readOnly={readOnly}
                  inputMode="decimal"
                  aria-label={`${c.header}, apartament ${r.number}`}
                  aria-invalid={editError ? true : undefined}
                  onChange={(e) => onEditText(e.target.value)}
                  onKeyDown={onEditorKey}
                />
                {editError && <div className="apg-cell__error" role="alert">{editError}</div>}
              </div>
            );
          }
          return (
            <div
              key={c.key}
              className={cls}
              role="gridcell"
              aria-label={`${c.header}, apartament ${r.number}`}
              onMouseDown={(e) => {
                e.preventDefault();
                onOpen({ row: it.index, col });
              }}
            >
              {formatDecimal(valueOf(r, c.key, pending), c.decimals)}
            </div>
          );
        })}
      </div>,
    );
  }

  return (
    <div className="apg" ref={viewRef} role="grid" aria-label="Parametrii apartamentelor" aria-rowcount={rows.length}>
      <div className="apg__inner" style={{ minWidth }}>
        <div className="apg-head" style={{ gridTemplateColumns: template, height: HEAD_HEIGHT }}>
          <div className="apg-head__cell apg-num">Apart.</div>
          {PARAM_COLUMNS.map((c) => (
            <div key={c.key} className="apg-head__cell apg-head__cell--num" title={c.header}>{c.header}</div>
          ))}
        </div>
        <div className="apg-body" style={{ height }}>{drawn}</div>
        <div className="apg-foot" style={{ gridTemplateColumns: template, height: FOOT_HEIGHT }}>
          <div className="apg-num">Total</div>
          {PARAM_COLUMNS.map((c) => (
            <div key={c.key} className="apg-foot__cell">{formatDecimal(totals[c.key] ?? 0, c.decimals)}</div>
          ))}
        </div>
      </div>
    </div>
  );
}
