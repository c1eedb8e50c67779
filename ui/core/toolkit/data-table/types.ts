// The data table's column model and the state types shared by its pure parts.
import type { ReactNode } from 'react';
import type { Tone } from '../tones';

export type ColumnPriority = 'essential' | 'high' | 'normal' | 'low';
export type SortDir = 'asc' | 'desc';

export interface SortState {
  key: string;
  dir: SortDir;
}

export interface Column<T> {
  /** The column's identity and the sort key the table reports. */
  key: string;
  header?: ReactNode;
  /** Wins over a text header. */
  label?: string;
  /** Shown when the column is narrower than its full label needs. */
  shortLabel?: string;
  headerTitle?: string;
  /** Preferred width in pixels (default 160). */
  width?: number;
  minWidth?: number;
  maxWidth?: number;
  /** Share of spare width: `grow` means flex 1. */
  grow?: boolean;
  flex?: number;
  /** Right-aligned, tabular digits (also in the footer and the secondary line). */
  numeric?: boolean;
  align?: 'left' | 'center' | 'right';
  /** A typical widest value; the column is never narrower than this text needs. */
  sample?: string;
  /** Presence makes the column sortable. */
  sortValue?: (row: T) => unknown;
  /** The first click sorts descending. */
  descFirst?: boolean;
  cell: (row: T, index: number) => ReactNode;
  cellTone?: (row: T) => Tone | null | undefined;
  footer?: ReactNode;
  /** The column that names the row: medium weight, may be frozen. */
  identity?: boolean;
  priority?: ColumnPriority;
  /** Overrides the default (every non-essential column is hideable). */
  hideable?: boolean;
  class?: string;
}

/** The text label of a column: `label`, else a text `header`. */
export function columnLabel<T>(column: Column<T>): string | undefined {
  if (column.label != null) return column.label;
  return typeof column.header === 'string' ? column.header : undefined;
}

export function isHideable<T>(column: Column<T>): boolean {
  if (column.hideable != null) return column.hideable;
  return (column.priority ?? 'essential') !== 'essential';
}

export function columnFlex<T>(column: Column<T>): number {
  if (column.flex != null) return column.flex;
  return column.grow ? 1 : 0;
}
