// Column fitting: which columns a table of a given width shows and how wide each one is.
// Pure: text widths come from the `measure` function passed in.

export type FontKind = 'header' | 'cell' | 'numeric';

export interface FitColumn {
  key: string;
  label?: string;
  shortLabel?: string;
  sample?: string;
  numeric?: boolean;
  sortable?: boolean;
  width?: number;
  minWidth?: number;
  maxWidth?: number;
  flex?: number;
  rank: number;
  hideable: boolean;
}

export interface FitInput {
  columns: readonly FitColumn[];
  /** Width of the table; 0 while not measured (nothing is hidden then). */
  tableWidth: number;
  selectable?: boolean;
  maxVisibleColumns?: number;
  expanded?: boolean;
  measure: (kind: FontKind, text: string) => number;
}

export interface FitResult {
  /** Width per column in column order; 0 for hidden and capped columns. */
  widths: number[];
  hidden: string[];
  capped: string[];
  /** Per column: whether the header shows the short label. */
  short: boolean[];
  /** Full label width per column (what the full label needs). */
  full: number[];
  /** Sum of the shown widths. */
  total: number;
}

export const CHECK_COLUMN_WIDTH = 38;
export const CAP_TOGGLE_WIDTH = 128;
const SORT_MARK = 17;
const PADDING = 24;
const DEFAULT_WIDTH = 160;

export const PRIORITY_RANK = { essential: 0, high: 1, normal: 2, low: 3 } as const;

export function fitColumns(input: FitInput): FitResult {
  const { columns, tableWidth, selectable = false, maxVisibleColumns, expanded = false, measure } = input;
  const n = columns.length;
  const mark = columns.map((c) => (c.sortable ? SORT_MARK : 0));
  const full = columns.map((c, i) => (c.label ? measure('header', c.label) + PADDING + mark[i] : 0));
  const short = columns.map((c, i) => (c.shortLabel ? measure('header', c.shortLabel) + PADDING + mark[i] : full[i]));
  const sample = columns.map((c) => (c.sample ? measure(c.numeric ? 'numeric' : 'cell', c.sample) + PADDING : 0));
  const floor = columns.map((c, i) => Math.max(c.minWidth ?? 0, sample[i], 40));
  const soft = columns.map((_, i) => Math.max(floor[i], full[i]));
  const hard = columns.map((_, i) => Math.max(floor[i], Math.min(full[i], short[i])));
  const preferred = columns.map((c, i) => Math.max(soft[i], c.width ?? DEFAULT_WIDTH));

  // Capped columns are set aside first so that they never push a visible column out.
  const capped = new Set<number>();
  if (maxVisibleColumns != null && !expanded) {
    columns.forEach((c, i) => { if (c.hideable && i >= maxVisibleColumns) capped.add(i); });
  }
  const showsToggle = maxVisibleColumns != null && columns.some((c, i) => c.hideable && i >= maxVisibleColumns);

  const measured = tableWidth > 0;
  const available = Math.max(0, tableWidth - (selectable ? CHECK_COLUMN_WIDTH : 0) - (showsToggle ? CAP_TOGGLE_WIDTH : 0));
  const hidden = new Set<number>();
  const visible = () => columns.map((_, i) => i).filter((i) => !hidden.has(i) && !capped.has(i));
  const sumOf = (values: number[], idx: number[]) => idx.reduce((s, i) => s + values[i], 0);

  if (measured) {
    // Hide the highest-ranked hideable column, the rightmost among equals, until the soft widths fit.
    while (sumOf(soft, visible()) > available) {
      let pick = -1;
      for (const i of visible()) {
        if (!columns[i].hideable) continue;
        if (pick < 0 || columns[i].rank >= columns[pick].rank) pick = i;
      }
      if (pick < 0) break;
      hidden.add(pick);
    }
  }

  const shown = visible();
  const useHard = measured && sumOf(soft, shown) > available;
  const base = columns.map((_, i) => (useHard ? hard[i] : soft[i]));
  const max = columns.map((c, i) => Math.max(c.maxWidth ?? Infinity, base[i]));
  const width = columns.map((_, i) => Math.min(Math.max(base[i], preferred[i]), max[i]));

  if (measured) {
    for (let round = 0; round < 6; round++) {
      const excess = sumOf(width, shown) - available;
      if (excess <= 0.5) break;
      const slack = shown.reduce((s, i) => s + (width[i] - base[i]), 0);
      if (slack <= 0) break;
      const cut = Math.min(excess, slack);
      for (const i of shown) width[i] = Math.max(base[i], width[i] - (cut * (width[i] - base[i])) / slack);
    }
    for (let round = 0; round < 3; round++) {
      const leftover = available - sumOf(width, shown);
      if (leftover <= 0.5) break;
      const growing = shown.filter((i) => (columns[i].flex ?? 0) > 0 && width[i] < max[i]);
      const flexSum = growing.reduce((s, i) => s + (columns[i].flex ?? 0), 0);
      if (flexSum <= 0) break;
      for (const i of growing) width[i] = Math.min(max[i], width[i] + (leftover * (columns[i].flex ?? 0)) / flexSum);
    }
  }

  // Round so that the running sum is rounded: no pixel is lost or gained across the row.
  const widths = new Array<number>(n).fill(0);
  let running = 0;
  let previous = 0;
  for (let i = 0; i < n; i++) {
    if (hidden.has(i) || capped.has(i)) continue;
    running += width[i];
    const rounded = Math.round(running);
    widths[i] = rounded - previous;
    previous = rounded;
  }

  return {
    widths,
    hidden: [...hidden].sort((a, b) => a - b).map((i) => columns[i].key),
    capped: [...capped].map((i) => columns[i].key),
    short: columns.map((c, i) => Boolean(c.shortLabel) && widths[i] < full[i]),
    full,
    total: previous,
  };
}

/**
 * How many leading shown columns are frozen when the content scrolls sideways: up to the last
 * identity column (or the first alone), never past 55 % of the table width.
 */
export function frozenColumnCount(
  widths: readonly number[],
  identity: readonly boolean[],
  frozenFirstColumn: boolean,
  tableWidth: number,
  leading = 0,
): number {
  let last = -1;
  identity.forEach((isIdentity, i) => { if (isIdentity) last = i; });
  if (frozenFirstColumn) last = Math.max(last, 0);
  let frozen = 0;
  let sum = leading;
  for (let i = 0; i <= last && i < widths.length; i++) {
    if (sum + widths[i] > tableWidth * 0.55) break;
    sum += widths[i];
    frozen = i + 1;
  }
  return frozen;
}
