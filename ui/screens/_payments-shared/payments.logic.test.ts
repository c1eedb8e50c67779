import { describe, expect, it } from 'vitest';
import {
  amountFieldText, billStatusView, initialTicks, outcomeOfStatus, payRefusal, readInitiate, readPageResult, readPayableBills,
  tickedBani, timeoutOutcome, typedBani,
} from './payments.logic';

const bill = (over: Record<string, unknown>) => ({
  id: 1, period: { label: 'Martie 2026' }, apartment: { number: '5' }, status: 'generated',
  payable_amount: 100.1, amount_to_pay: 100.1, superseded_by: null, pending_payment: null, ...over,
});

describe('payable bills', () => {
  it.each([
    ['own payable amount', bill({}), { bani: 10010, pending: false, coveredBy: null, label: 'Martie 2026 · Ap. 5' }],
    ['amount_to_pay when payable_amount is missing', bill({ payable_amount: undefined, amount_to_pay: '50.05' }), { bani: 5005 }],
    ['a covered bill counts its own rest', bill({ payable_amount: 0, amount_to_pay: 30, superseded_by: { id: 9, period: { label: ' Aprilie 2026 ' } } }),
      { bani: 3000, coveredBy: 'Aprilie 2026' }],
    ['a covered bill without a period names the next list', bill({ payable_amount: 0, amount_to_pay: 30, superseded_by: { id: 9, period: '' } }),
      { coveredBy: 'următoare' }],
    ['a pending card payment', bill({ pending_payment: { payment_id: 4 } }), { pending: true }],
    ['no apartment number', bill({ apartment: null }), { label: 'Martie 2026' }],
  ])('%s', (_name, raw, expected) => {
    const [b] = readPayableBills([raw]);
    expect(b).toMatchObject(expected);
  });

  it.each([
    ['nothing left', bill({ payable_amount: 0, amount_to_pay: 0 })],
    ['half a ban', bill({ payable_amount: 0.005 })],
    ['covered with nothing left', bill({ payable_amount: 0, amount_to_pay: 0.004, superseded_by: { id: 2 } })],
  ])('drops %s', (_name, raw) => {
    expect(readPayableBills([raw])).toEqual([]);
  });

  it('ticks at first only what is neither pending nor covered', () => {
    const bills = readPayableBills([
      bill({ id: 1 }), bill({ id: 2, pending_payment: { payment_id: 3 } }),
      bill({ id: 3, payable_amount: 0, amount_to_pay: 5, superseded_by: { id: 1 } }),
    ]);
    expect([...initialTicks(bills)]).toEqual(['1']);
  });
});

describe('ticked total and amount', () => {
  const bills = readPayableBills([bill({ id: 1, payable_amount: 100.1 }), bill({ id: 2, payable_amount: 50.05 })]);

  it('adds whole bani', () => {
    expect(tickedBani(bills, new Set(['1', '2']))).toBe(15015);
    expect(amountFieldText(tickedBani(bills, new Set(['1', '2'])))).toBe('150,15');
    expect(tickedBani(bills, new Set(['2']))).toBe(5005);
  });

  it.each([
    ['150,15', 15015, null],
    ['150,152', 15015, null],
    ['150,16', 15016, 'Verifică suma'],
    ['150,157', 15016, 'Verifică suma'],
    ['0', 0, 'Suma trebuie să fie mai mare decât 0.'],
    ['abc', 0, 'Suma trebuie să fie mai mare decât 0.'],
    ['-5', 0, 'Suma trebuie să fie mai mare decât 0.'],
    ['20', 2000, null],
  ])('typed %s', (typed, bani, refusal) => {
    expect(typedBani(typed)).toBe(bani);
    expect(payRefusal(2, typedBani(typed), 15015)?.title ?? null).toBe(refusal);
  });

  it('names the ticked total when the amount is above it, and asks for a tick first', () => {
    expect(payRefusal(2, 15016, 15015)?.message).toBe('Suma depășește restul de plată al facturilor bifate (150,15).');
    expect(payRefusal(0, 100, 0)?.title).toBe('Selectează cel puțin o factură.');
  });
});

describe('card page messages', () => {
  const frame = { name: 'payment frame' };
  const other = { name: 'main window' };
  it.each([
    ['an object from the frame', { data: { type: 'euplatesc_payment_result', success: true, paymentId: 7 }, source: frame }, { success: true, paymentId: '7' }],
    ['JSON text from the frame', { data: '{"type":"euplatesc_payment_result","success":false}', source: frame }, { success: false, paymentId: null }],
    ['a success that is not exactly true', { data: { type: 'euplatesc_payment_result', success: 'true' }, source: frame }, { success: false, paymentId: null }],
    ['another type', { data: { type: 'resize', success: true }, source: frame }, null],
    ['the right type from another sender', { data: { type: 'euplatesc_payment_result', success: true }, source: other }, null],
    ['broken JSON text', { data: '{"type":', source: frame }, null],
    ['no data', { data: null, source: frame }, null],
  ])('%s', (_name, event, expected) => {
    expect(readPageResult(event, frame)).toEqual(expected);
  });

  it('ignores everything while no frame is shown', () => {
    expect(readPageResult({ data: { type: 'euplatesc_payment_result', success: true }, source: null }, null)).toBeNull();
  });
});

describe('waiting for the confirmation', () => {
  it.each([
    ['completed', 'success'], ['applied', 'success'], ['failed', 'failure'], ['cancelled', 'failure'], ['canceled', 'failure'],
    ['refunded', 'failure'], ['pending', null], ['expired', null], [undefined, null],
  ])('status %s', (status, outcome) => {
    expect(outcomeOfStatus(status)).toBe(outcome);
  });

  it('after 90 seconds trusts the page only for a success', () => {
    expect(timeoutOutcome(true)).toBe('processing');
    expect(timeoutOutcome(false)).toBe('failure');
  });

  it('reads the start answer at the top or inside data', () => {
    expect(readInitiate({ data: { payment_id: 4, form_page_url: 'http://x/p' } })).toEqual({ paymentId: '4', pageUrl: 'http://x/p' });
    expect(readInitiate({ payment_id: 'a', form_page_url: 'http://y' })).toEqual({ paymentId: 'a', pageUrl: 'http://y' });
    expect(readInitiate({ data: {} })).toEqual({ paymentId: null, pageUrl: null });
  });
});

describe('bill status', () => {
  it.each([
    ['generated', null, 'Generată', 'neutral'],
    ['sent', null, 'Trimisă', 'info'],
    ['partially_paid', null, 'Parțial plătită', 'warn'],
    ['overdue', null, 'Restantă', 'danger'],
    ['paid', null, 'Plătită', 'ok'],
    ['overdue', { payment_id: 3 }, 'Plată în procesare', 'info'],
    ['mystery', null, 'mystery', 'neutral'],
  ])('%s', (status, pending, label, tone) => {
    expect(billStatusView(status, pending)).toMatchObject({ label, tone });
  });
});
