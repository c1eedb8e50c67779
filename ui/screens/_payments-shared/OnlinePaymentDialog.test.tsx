import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

vi.mock('../../core/host', () => ({
  setPaymentEmbed: vi.fn(async () => undefined),
  externalUrl: (address: string) => { try { return new URL(address); } catch { return null; } },
}));

vi.mock('./payments.data', () => ({
  fetchPayableBillRows: vi.fn(async () => [
    { id: 1, period: { label: 'Februarie 2026' }, payable_amount: 100.1, pending_payment: null, superseded_by: null },
    { id: 2, period: { label: 'Martie 2026' }, payable_amount: 50.05, pending_payment: null, superseded_by: null },
  ]),
  initiatePayment: vi.fn(async () => ({ data: { payment_id: 9, form_page_url: 'http://127.0.0.1:1/plata-card/euplatesc?payment=9' } })),
  fetchPaymentStatus: vi.fn(async () => 'pending'),
}));

import { setPaymentEmbed } from '../../core/host';
import { OnlinePaymentDialog } from './OnlinePaymentDialog';
import { fetchPaymentStatus } from './payments.data';

const embedCalls = () => vi.mocked(setPaymentEmbed).mock.calls.map((c) => c[0]);

async function openPage(onClose = vi.fn(), onPaid = vi.fn()) {
  const view = render(<OnlinePaymentDialog open apartmentId="5" onClose={onClose} onPaid={onPaid} />);
  const amount = await screen.findByLabelText('Suma de plătit');
  expect((amount as HTMLInputElement).value).toBe('150,15');
  await act(async () => { fireEvent.click(screen.getByRole('button', { name: 'Plătește' })); });
  expect(await screen.findByTitle('Plată EuPlătesc')).toBeTruthy();
  return view;
}

/** The page reports its result; with fake timers the first status question is answered at once. */
async function pageReports(success: boolean, status: string) {
  vi.mocked(fetchPaymentStatus).mockResolvedValue(status);
  const frame = screen.getByTitle('Plată EuPlătesc') as HTMLIFrameElement;
  vi.useFakeTimers();
  await act(async () => {
    window.dispatchEvent(new MessageEvent('message', { data: { type: 'euplatesc_payment_result', success }, source: frame.contentWindow }));
  });
  await act(async () => { await vi.advanceTimersByTimeAsync(2600); });
  vi.useRealTimers();
}

beforeEach(() => {
  vi.mocked(setPaymentEmbed).mockClear();
  vi.mocked(fetchPaymentStatus).mockResolvedValue('pending');
});
afterEach(() => {
  vi.useRealTimers();
  cleanup();
});

describe('online payment dialog and the host embed flag', () => {
  it('turns the embed on for the page and off on "Închide", telling the screen to read its bills', async () => {
    const onClose = vi.fn();
    const onPaid = vi.fn();
    await openPage(onClose, onPaid);
    expect(embedCalls()).toEqual([true]);
    fireEvent.click(screen.getByRole('button', { name: 'Închide' }));
    expect(embedCalls().at(-1)).toBe(false);
    expect(onClose).toHaveBeenCalled();
    expect(onPaid).toHaveBeenCalled();
  });

  it('turns it off when the screen goes away with the page shown', async () => {
    const view = await openPage();
    view.unmount();
    expect(embedCalls()).toEqual([true, false]);
  });

  it('turns it off when the page reports, ignoring messages from any other sender', async () => {
    await openPage();
    const frame = screen.getByTitle('Plată EuPlătesc') as HTMLIFrameElement;
    await act(async () => {
      window.dispatchEvent(new MessageEvent('message', { data: { type: 'euplatesc_payment_result', success: true }, source: window }));
    });
    expect(screen.queryByTitle('Plată EuPlătesc')).toBeTruthy();
    expect(embedCalls()).toEqual([true]);
    await act(async () => {
      window.dispatchEvent(new MessageEvent('message', { data: '{"type":"euplatesc_payment_result","success":true}', source: frame.contentWindow }));
    });
    expect(screen.queryByTitle('Plată EuPlătesc')).toBeNull();
    expect(screen.getByText('Se confirmă plata…')).toBeTruthy();
    expect(embedCalls()).toEqual([true, false]);
  });

  it('keeps a typed amount when the ticks change', async () => {
    render(<OnlinePaymentDialog open apartmentId="5" onClose={vi.fn()} onPaid={vi.fn()} />);
    const amount = (await screen.findByLabelText('Suma de plătit')) as HTMLInputElement;
    fireEvent.click(screen.getByRole('checkbox', { name: /Martie 2026/ }));
    expect(amount.value).toBe('100,10');
    fireEvent.change(amount, { target: { value: '20' } });
    fireEvent.click(screen.getByRole('checkbox', { name: /Martie 2026/ }));
    expect(amount.value).toBe('20');
  });

  // Every way out of a started payment leaves the host with the embed off and the screen told to read
  // its bills again.
  it.each([
    ['"Continuă în fundal" while confirming', 'pending', 'Continuă în fundal'],
    ['"Gata" after a success', 'completed', 'Gata'],
    ['"Gata" after a failure', 'cancelled', 'Gata'],
  ])('%s', async (_name, status, button) => {
    const onClose = vi.fn();
    const onPaid = vi.fn();
    await openPage(onClose, onPaid);
    await pageReports(status !== 'cancelled', status);
    if (status === 'completed') expect(screen.getByText('Plata a reușit')).toBeTruthy();
    if (status === 'cancelled') expect(screen.getByText('Plata a eșuat')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect(embedCalls()[0]).toBe(true);
    expect(embedCalls().at(-1)).toBe(false);
    expect(onClose).toHaveBeenCalled();
    expect(onPaid).toHaveBeenCalled();
  });

  it('stops asking once the screen goes away while confirming', async () => {
    const view = await openPage();
    await pageReports(true, 'pending');
    const asked = vi.mocked(fetchPaymentStatus).mock.calls.length;
    expect(asked).toBeGreaterThan(0);
    vi.useFakeTimers();
    view.unmount();
    await vi.advanceTimersByTimeAsync(10_000);
    expect(vi.mocked(fetchPaymentStatus).mock.calls.length).toBe(asked);
    expect(embedCalls().at(-1)).toBe(false);
  });
});
