// The data table and its pure parts (sorting, fitting, selection).
export { DataTable } from './DataTable';
export type { DataTableProps, DataTableHandle } from './DataTable';
export type { Column, ColumnPriority, SortDir, SortState } from './types';
export { sortCompare, sortRows, nextSort, isEmptySortValue } from './sort';
export { fitColumns, frozenColumnCount, PRIORITY_RANK } from './fit';
export type { FitColumn, FitInput, FitResult, FontKind } from './fit';
export { createSelection, useSelection } from './selection';
export type { Selection, RowKey } from './selection';
export { densityRowHeight } from './useRowHeight';
