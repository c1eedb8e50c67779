import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';

const bill = { id: 7, period: { year: 2026, month: 1 }, apartment: { id: 5, number: '5', staircase: 'A' }, total_amount: 100, total_due: 100, total_paid: 0, status: 'generated' };

vi.mock('./bills.data', () => ({
  fetchBillsPage: vi.fn(async (scope: string) => {
    if (scope === 'all') throw new ApiError('Nu ai dreptul pentru această acțiune.', 403);
    return { rows: [bill], total: 1, lastPage: 1 };
  }),
  fetchBill: vi.fn(async () => bill),
  fetchBillPdf: vi.fn(),
  fetchApartmentChoices: vi.fn(async () => []),
}));

vi.mock('../../core/shell/stores', () => ({
  can: () => true,
  usePermissions: () => ({ loading: false }),
  useAppContext: () => ({ tenantId: '1', apartments: [] }),
}));

import Bills from './Bills';
import { fetchBillsPage } from './bills.data';

afterEach(cleanup);

describe('bills register', () => {
  it('falls back to the own bills after the staff list is refused, and stays there', async () => {
    render(<Bills />);
    expect(await screen.findByText(/^1 listă ·/, undefined, { timeout: 10_000 })).toBeTruthy();
    const scopes = vi.mocked(fetchBillsPage).mock.calls.map((c) => c[0]);
    expect(scopes[0]).toBe('all');
    expect(scopes.slice(1).every((s) => s === 'own')).toBe(true);
    expect(screen.queryByText('Nu am putut încărca listele de plată')).toBeNull();
  });
});
