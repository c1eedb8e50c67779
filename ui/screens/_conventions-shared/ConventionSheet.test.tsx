import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

// Each preview call waits until the test answers it, so answers can arrive out of order.
const pending: { body: Record<string, unknown>; resolve: (v: unknown) => void }[] = [];

vi.mock('./conventions.data', () => ({
  previewConventions: vi.fn((body: Record<string, unknown>) => new Promise((resolve) => pending.push({ body, resolve }))),
  createConventions: vi.fn(),
  fetchEffective: vi.fn(async () => new Map()),
}));

import { ConventionSheet } from './ConventionSheet';

afterEach(() => {
  cleanup();
  pending.length = 0;
});

const answer = (total: number) => ({
  rows: [{ apartment: { id: 7, number: '7' }, quantity: total, conflict: null, has_reading: false, note: null }],
  count: 1, with_reading: 0, conflicts: 0, total_quantity: total,
});

describe('the creation sheet', () => {
  it('shows the newest preview when an older answer arrives after it', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const apartment = { id: '7', number: '7', building: null, staircase: null, active: true };
    render(
      <ConventionSheet apartments={[apartment]} utilities={[{ id: '3', name: 'Apă rece', unit: 'mc' }]} fixedApartment={apartment} onClose={() => {}} onCreated={() => {}} />,
    );
    const value = screen.getByLabelText('Cantitate pe lună (mc)');
    fireEvent.change(value, { target: { value: '1' } });
    await act(async () => { vi.advanceTimersByTime(300); });
    fireEvent.change(value, { target: { value: '2' } });
    await act(async () => { vi.advanceTimersByTime(300); });
    expect(pending.map((p) => p.body.monthly_value)).toEqual([1, 2]);

    await act(async () => { pending[1].resolve(answer(2)); });
    await act(async () => { pending[0].resolve(answer(1)); });
    expect(screen.getByText('Total 2,000 mc / lună')).toBeTruthy();
    expect(screen.queryByText('Total 1,000 mc / lună')).toBeNull();
    // Without a reason the sheet creates nothing, and says why.
    expect((screen.getByRole('button', { name: 'Creează 1 convenție' }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText('Motivul e obligatoriu (cel puțin 3 caractere).')).toBeTruthy();
    vi.useRealTimers();
  });
});
