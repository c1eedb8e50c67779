import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

const records = [
  { id: 1, number: '2', staircase: { id: 10, name: 'A', building: { id: 100, name: 'Bloc 1' } }, balance: 12.5, residents: [{ name: 'Pop Ion', is_owner: true }] },
  { id: 2, number: '10', staircase: { id: 10, name: 'A', building: { id: 100, name: 'Bloc 1' } }, balance: -3, residents: [] },
  { id: 3, number: '1', staircase: { id: 11, name: 'B', building: { id: 100, name: 'Bloc 1' } }, balance: 0, residents: [] },
];

vi.mock('./apartments.data', () => ({
  fetchApartmentsPage: vi.fn(async () => ({ data: records, meta: { current_page: 1, last_page: 1 } })),
  fetchPaperlessSummary: vi.fn(async () => ({ paperless: 1, total: 3 })),
  fetchMessageStaircases: vi.fn(async () => []),
  fetchApartment: vi.fn(),
  fetchLedger: vi.fn(async () => ({ opening_balance: 0, closing_balance: 12.5, entries: [{ date: '2025-01-31', description: 'Întreținere', debit: 12.5, credit: 0, balance: 12.5 }] })),
  setPaperless: vi.fn(),
  creationCalls: {},
  deactivateApartment: vi.fn(),
  declarePersons: vi.fn(),
  updateApartment: vi.fn(),
}));

const gate = { role: 'committee_member', isPlatformAdmin: false, can: () => true, canSeeAdminMenu: true };
vi.mock('../../core/shell/stores', () => ({ usePermissions: () => ({ gate }), appContext: { loadApartments: vi.fn() } }));

import Apartments from './Apartments';
import { fetchApartmentsPage } from './apartments.data';

afterEach(cleanup);

describe('apartments register', () => {
  it('shows groups in order, totals and a read-only sheet for a committee member', async () => {
    render(<Apartments />);
    await screen.findByText('Bloc 1 · Scara A');
    const grid = screen.getByRole('grid', { name: 'Apartamente' });
    const numbers = within(grid).getAllByRole('row').map((r) => r.getAttribute('data-apartment')).filter(Boolean);
    expect(numbers).toEqual(['2', '10', '1']);
    expect(screen.getByText('1 din 3 au trecut pe online')).toBeTruthy();
    expect(screen.queryByText(/Adaugă apartament/)).toBeNull();
    await act(async () => {
      fireEvent.click(within(grid).getAllByRole('row').find((r) => r.getAttribute('data-apartment') === '2')!);
    });
    const sheet = await screen.findByRole('dialog', { name: 'Apartamentul 2' });
    expect(within(sheet).queryByText(/Editează/)).toBeNull();
    expect(within(sheet).getByText('Restanță către asociație')).toBeTruthy();
    await act(async () => {
      fireEvent.click(within(sheet).getByRole('tab', { name: 'Fișa de cont' }));
    });
    expect(await within(sheet).findByText('Întreținere')).toBeTruthy();
  });

  it('shows no count beside the loading skeleton, only once the register has arrived', async () => {
    let arrive: (page: unknown) => void = () => undefined;
    vi.mocked(fetchApartmentsPage).mockImplementationOnce(() => new Promise((resolve) => { arrive = resolve; }) as never);
    render(<Apartments />);
    await screen.findByText('1 din 3 au trecut pe online');
    expect(screen.queryByText(/apartamente$/)).toBeNull();
    await act(async () => arrive({ data: records, meta: { current_page: 1, last_page: 1 } }));
    expect(screen.getByText('3 apartamente')).toBeTruthy();
  });
});
