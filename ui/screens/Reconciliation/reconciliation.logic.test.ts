import { describe, expect, it } from 'vitest';
import {
  allocatedText,
  allocationCheck,
  applyLoop,
  balanceCard,
  initialTicks,
  linesQuery,
  processedToast,
  progressText,
  proposedAmount,
  quickDescription,
  quickResultText,
  quickToast,
  toQuickImport,
  toQuickResult,
  type ApplyProgress,
  type ApplyRound,
  type TypedAllocation,
} from './reconciliation.logic';

const row = (amountText: string, remaining = 0, label = 'Ap. 1'): TypedAllocation => ({ key: label + amountText, label, amountText, remaining });

describe('allocationCheck', () => {
  it.each([
    ['no target', false, 300, [], 'Alege cel puțin o țintă.', null],
    ['an empty amount', false, 300, [row('')], 'Completează suma pe fiecare rând.', null],
    ['200 + 99,99 of 300', false, 300, [row('200'), row('99,99', 0, 'Ap. 2')], 'Sumele trebuie să însumeze 300,00 lei (mai lipsesc 0,01 lei).', null],
    ['200 + 100 of 300', false, 300, [row('200'), row('100', 0, 'Ap. 2')], null, null],
    ['1.234,50 read as 1234.5', false, 1234.5, [row('1.234,50')], null, null],
    ['too much incoming', false, 250, [row('300')], 'Sumele trebuie să însumeze 250,00 lei (mai sunt în plus 50,00 lei).', null],
    ['1.002 for an invoice of 1.000', true, 1002, [row('1000', 1000, 'F-1')], null, 'Diferența de 2,00 lei se înregistrează ca comision bancar.'],
    ['1.003 for an invoice of 1.000', true, 1003, [row('1000', 1000, 'F-1')],
      'Din suma plătită rămân nealocați 3,00 lei; alocă-i pe alte facturi (sau ignoră linia ca plată fără factură).', null],
    ['100,00 of a remainder of 100', true, 100, [row('100,00', 100, 'F-1')], null, null],
    ['100,01 of a remainder of 100', true, 100.01, [row('100,01', 100, 'F-1')], 'Suma depășește restul de plată al facturii «F-1» (100,00 lei).', null],
    ['more than paid', true, 50, [row('60', 100, 'F-1')], 'Ai alocat cu 10,00 lei mai mult decât s-a plătit.', null],
  ])('%s', (_name, out, amount, rows, problem, note) => {
    expect(allocationCheck(out, amount, rows)).toEqual({ problem, note });
  });
});

describe('amounts proposed and allocated', () => {
  it('proposes the rest, at most an invoice remaining, and nothing for a zero rest', () => {
    expect(proposedAmount(300, [row('200')], 0, false)).toBe('100,00');
    expect(proposedAmount(1002, [], 1000, true)).toBe('1.000,00');
    expect(proposedAmount(300, [row('300')], 0, false)).toBe('');
    expect(allocatedText(300, [row('200')])).toEqual({ allocated: 'Alocat 200,00 din 300,00 lei', rest: 'Rămân 100,00 lei' });
    expect(allocatedText(300, [row('300,00')]).rest).toBe('Aloc complet');
    expect(allocatedText(300, [row('301')]).rest).toBe('Peste 1,00 lei');
  });
});

describe('processedToast', () => {
  it.each([
    [{ format: 'camt053', inserted: 1, duplicates: 0, auto_applied: { applied: 1 } }, 'Extras procesat (CAMT.053 (XML))', '1 linie nouă, 1 potrivire exactă aplicată. Verifică restul.'],
    [{ format: 'mt940', inserted: 20, duplicates: 3, auto_applied: { applied: 0 } }, 'Extras procesat (MT940)', '20 de linii noi, 3 deja importate. Verifică restul.'],
    [{ format: 'xyz', inserted: 0 }, 'Extras procesat (XYZ)', '0 linii noi. Verifică restul.'],
    [{}, 'Extras procesat', '0 linii noi. Verifică restul.'],
  ])('%j', (stats, title, detail) => {
    expect(processedToast(stats)).toEqual({ title, detail });
  });
});

describe('balanceCard', () => {
  it.each([
    [null, '—', 'Extrasul nu are solduri'],
    [{ available: true, opening: 1000, closing: 1150.5, ok: true, difference: 0 }, 'Corect', '1.000,00 → 1.150,50 lei'],
    [{ available: true, opening: 1000, closing: 1100, ok: false, difference: -50.5 }, '−50,50', 'Sold inițial 1.000,00 + intrări − ieșiri ≠ sold final 1.100,00'],
    [{ available: true, opening: 0, closing: 10, ok: false, difference: 5 }, '+5,00', 'Sold inițial 0,00 + intrări − ieșiri ≠ sold final 10,00'],
  ])('%j', (balance, value, hint) => {
    expect(balanceCard(balance)).toMatchObject({ value, hint });
  });
});

describe('linesQuery', () => {
  it('sends the open states by default, nothing for all lines, and the other filters', () => {
    expect(linesQuery({ state: 'todo', direction: '', q: ' ', sort: 'date', dir: 'asc' }, 1))
      .toEqual({ page: 1, per_page: 100, sort: 'date', dir: 'asc', state: 'matched,review,unmatched' });
    expect(linesQuery({ state: 'all', direction: 'out', q: 'enel', sort: 'amount', dir: 'desc' }, 3))
      .toEqual({ page: 3, per_page: 100, sort: 'amount', dir: 'desc', direction: 'out', q: 'enel' });
  });
});

describe('applyLoop', () => {
  const run = async (rounds: ApplyRound[]) => {
    let i = 0;
    const seen: ApplyProgress[] = [];
    const result = await applyLoop(async () => rounds[Math.min(i++, rounds.length - 1)], (p) => seen.push(p));
    return { result, calls: i, seen };
  };
  it('adds the rounds up until nothing remains', async () => {
    const { result, calls } = await run([
      { applied: 300, failed: 0, remaining: 120, errors: [] },
      { applied: 118, failed: 2, remaining: 0, errors: ['a', 'b'] },
    ]);
    expect(calls).toBe(2);
    expect(result).toEqual({ applied: 418, failed: 2, remaining: 0, errors: ['a', 'b'], done: true });
    expect(progressText(result)).toBe('418 înregistrate, 2 trecute în „De verificat” cu motivul');
  });
  it('stops on an empty round even when the service says more remain, keeping five errors', async () => {
    const { result, calls, seen } = await run([
      { applied: 1, failed: 6, remaining: 50, errors: ['1', '2', '3', '4', '5', '6'] },
      { applied: 0, failed: 0, remaining: 50, errors: [] },
    ]);
    expect(calls).toBe(2);
    expect(result.errors).toEqual(['1', '2', '3', '4', '5']);
    expect(progressText(seen[0])).toBe('1 înregistrată, 6 trecute în „De verificat” cu motivul · mai sunt 50');
  });
});

describe('quick import', () => {
  const answer = {
    reconciliation_id: 7, file_name: '', format: 'csv:bcr',
    summary: { matched: 1, review: 1, unmatched: 1, incoming: 3 },
    suggestions: [
      { id: 1, value_date: '2026-03-02', amount: 250, state: 'matched', counterparty_name: 'Pop Ion', match: { apartment_id: 4, label: 'Ap. 4', score: 96, confidence: 'high', amount_exact: true } },
      { id: 2, value_date: '2026-03-03', amount: 120, state: 'review', description: 'intretinere', match: { apartment_id: 9, label: 'Ap. 9', score: 60, confidence: 'medium' } },
      { id: 3, value_date: '2026-03-04', amount: 80, state: 'unmatched', description: 'transfer' },
      { id: 4, value_date: '2026-03-05', amount: 10, state: 'matched' },
    ],
  };

  it('reads the answer and ticks only the safe matches that name a unit', () => {
    const q = toQuickImport(answer)!;
    expect(q.fileName).toBe('Extras de cont');
    expect(q.suggestions.map((s) => [s.text, s.match?.apartmentId ?? null])).toEqual([
      ['Pop Ion', '4'], ['intretinere', '9'], ['transfer', null], ['', null],
    ]);
    expect([...initialTicks(q.suggestions)]).toEqual(['1']);
    expect(quickDescription(q)).toBe('CSV BCR, 3 încasări: 1 potrivită, 1 de verificat, 1 nepotrivită.');
  });

  it('refuses an answer that names no statement', () => {
    expect(toQuickImport({ suggestions: [] })).toBeNull();
    expect(toQuickImport(null)).toBeNull();
  });

  it.each([
    ['one recorded', { payments_created: 1, failed: 0, errors: [] }, '1 înregistrată', '1 încasare înregistrată'],
    ['some refused', { payments_created: 20, failed: 2, errors: [{ message: 'Linia este deja înregistrată.' }] }, '20 de înregistrate · 2 eșuate', '20 de încasări înregistrate, 2 eșuate'],
    ['none recorded', { payments_created: 0, failed: 1, errors: [{ message: 'x' }] }, '0 înregistrate · 1 eșuată', null],
  ])('%s', (_name, raw, text, toastText) => {
    const r = toQuickResult(raw);
    expect(quickResultText(r)).toBe(text);
    expect(quickToast(r)).toBe(toastText);
  });
});
