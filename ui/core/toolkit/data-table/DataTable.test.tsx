import { afterEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useState } from 'react';
import { DataTable } from './DataTable';
import type { Column } from './types';
import type { RowKey } from './selection';

afterEach(cleanup);

type Flat = { id: number; number: string; debt: number | null };
const rows: Flat[] = [
  { id: 1, number: '10', debt: 120.5 },
  { id: 2, number: '2', debt: null },
  { id: 3, number: '1A', debt: 99 },
  { id: 4, number: '3', debt: 300 },
];
const columns: Column<Flat>[] = [
  { key: 'number', header: 'Ap.', identity: true, sortValue: (r) => r.number, cell: (r) => r.number },
  { key: 'debt', header: 'Restanță', numeric: true, descFirst: true, sortValue: (r) => r.debt, cell: (r) => (r.debt == null ? '' : String(r.debt)) },
];

function shownNumbers(): string[] {
  const body = screen.getAllByRole('rowgroup')[0];
  return within(body).getAllByRole('row').map((row) => within(row).getAllByRole('gridcell')[0].textContent ?? '');
}

describe('DataTable', () => {
  it('cycles the sort on header clicks, keeps empty values last both ways and reports the state', () => {
    const onSortChange = vi.fn();
    render(<DataTable rows={rows} columns={columns} rowKey={(r) => r.id} onSortChange={onSortChange} ariaLabel="Apartamente" />);
    const header = screen.getByRole('columnheader', { name: /Restanță/ });
    expect(header.getAttribute('aria-sort')).toBe('none');
    expect(shownNumbers()).toEqual(['10', '2', '1A', '3']);

    fireEvent.click(within(header).getByRole('button'));
    expect(header.getAttribute('aria-sort')).toBe('descending');
    expect(shownNumbers()).toEqual(['3', '10', '1A', '2']);

    fireEvent.click(within(header).getByRole('button'));
    expect(header.getAttribute('aria-sort')).toBe('ascending');
    expect(shownNumbers()).toEqual(['1A', '10', '3', '2']);

    fireEvent.click(within(header).getByRole('button'));
    expect(header.getAttribute('aria-sort')).toBe('none');
    expect(shownNumbers()).toEqual(['10', '2', '1A', '3']);
    expect(onSortChange.mock.calls.map((c) => c[0])).toEqual([
      { key: 'debt', dir: 'desc' }, { key: 'debt', dir: 'asc' }, null,
    ]);
  });

  it('shows the empty label when there are no rows', () => {
    render(<DataTable rows={[]} columns={columns} rowKey={(r) => r.id} />);
    expect(screen.getByText('Niciun rând.')).toBeTruthy();
  });

  it('selects all and single rows, and drives the cursor with the keyboard', () => {
    const onRowOpen = vi.fn();
    function Selectable() {
      const [selected, setSelected] = useState<Set<RowKey>>(new Set());
      return (
        <DataTable rows={rows} columns={columns} rowKey={(r) => r.id} selectable selected={selected}
          onSelectionChange={setSelected} onRowOpen={onRowOpen} ariaLabel="t" />
      );
    }
    render(<Selectable />);
    const all = screen.getByLabelText('Selectează tot') as HTMLInputElement;
    fireEvent.click(all);
    expect(screen.getAllByRole('row').filter((r) => r.getAttribute('aria-selected') === 'true')).toHaveLength(4);
    fireEvent.click(screen.getByLabelText('Deselectează tot'));
    fireEvent.click(screen.getByLabelText('Selectează rândul 2'));
    expect((screen.getByLabelText('Selectează tot') as HTMLInputElement).indeterminate).toBe(true);

    const grid = screen.getByRole('grid');
    fireEvent.keyDown(grid, { key: 'ArrowDown' });
    fireEvent.keyDown(grid, { key: 'End' });
    fireEvent.keyDown(grid, { key: ' ' });
    fireEvent.keyDown(grid, { key: 'Enter' });
    expect(onRowOpen).toHaveBeenCalledWith(rows[3], 3);
    expect(screen.getAllByRole('row').filter((r) => r.getAttribute('aria-selected') === 'true')).toHaveLength(2);
  });
});
