import { describe, expect, it } from 'vitest';
import {
  allocate,
  blocksIssue,
  cards,
  conflictingLines,
  countNotice,
  debtLine,
  entryOrder,
  fieldErrors,
  issueBody,
  issuedToast,
  lineNumbers,
  needsConfirmation,
  numberErrorsByLine,
  onlyRollingSeparated,
  plan,
  resultDescription,
  submitLabel,
  summaryLine,
  toRow,
  type FormValues,
} from './receipts.logic';

const debts = new Map([['intretinere', 100], ['restante', 50], ['penalitati', 10]]);
const lift = [{ key: 'custom_1', name: 'Fond lift' }];

describe('allocation of a typed total', () => {
  it.each([
    ['short of the debt', 120, debts, [['intretinere', 100], ['restante', 20]]],
    ['above the debt: surplus on întreținere', 200, debts, [['intretinere', 140], ['restante', 50], ['penalitati', 10]]],
    ['no debt known', 75.5, new Map(), [['intretinere', 75.5]]],
    ['decimal total rounded as written', 1.005, new Map(), [['intretinere', 1.01]]],
    ['zero', 0, debts, []],
    ['negative', -3, debts, []],
    ['nothing typed', null, debts, []],
  ] as const)('%s', (_name, total, owed, expected) => {
    expect([...allocate(total, owed as Map<string, number>).entries()]).toEqual(expected);
  });
});

describe('entry order and plan', () => {
  const a = new Map([['fond_custom_1', 5], ['alte', 2], ['fond_rulment', 10], ['intretinere', 100]]);
  const entries = entryOrder(a);

  it('puts non-fund categories first, ranked, funds after', () => {
    expect(entries.map((e) => e.category)).toEqual(['intretinere', 'alte', 'fond_rulment', 'fond_custom_1']);
  });

  it('with two proposals separates only the rolling fund and says so', () => {
    const lines = plan(entries, 2, lift);
    expect(lines.map((l) => [l.key, l.label, l.amount])).toEqual([
      ['main', 'întreținere + alte + fond lift', 107],
      ['fond_rulment', 'fond de rulment', 10],
    ]);
    expect(onlyRollingSeparated(entries, 2)).toBe(true);
    expect(onlyRollingSeparated(entries, 8)).toBe(false);
  });

  it('with eight proposals separates every fund', () => {
    expect(plan(entries, 8, lift).map((l) => l.key)).toEqual(['main', 'fond_rulment', 'fond_custom_1']);
  });

  it('funds only: no main receipt, the first fund number goes in receipt_number_fond', () => {
    const only = entryOrder(new Map([['fond_rulment', 10], ['fond_reparatii', 4]]));
    const lines = plan(only, 8);
    const body = issueBody(form, only, lines, lineNumbers(lines, {}, ['7', '8']));
    expect(body.receipt_number).toBeUndefined();
    expect(body.receipt_number_fond).toBe('7');
    expect(body.fund_receipt_numbers).toEqual({ fond_rulment: '7', fond_reparatii: '8' });
  });
});

const form: FormValues = { apartmentId: '12', payer: '  Ion Pop ', date: '2026-03-16', description: ' Plată întreținere ', method: 'cash' };

describe('numbers', () => {
  const lines = plan(entryOrder(new Map([['intretinere', 100], ['fond_rulment', 10]])), 8);
  it.each([
    ['proposed', {}, ['101', '102']],
    ['typed', { main: 'A-1' }, ['A-1', '102']],
    ['emptied stays empty', { fond_rulment: '' }, ['101', '']],
  ])('%s', (_n, typed, expected) => {
    expect(lineNumbers(lines, typed, ['101', '102', '103'])).toEqual(expected);
  });
  it('marks the lines that repeat a number', () => {
    expect([...conflictingLines(['5', ' 5 ', '6', ''])]).toEqual([0, 1]);
    expect(conflictingLines(['', '']).size).toBe(0);
  });
});

describe('form checks', () => {
  const ok: FormValues = { apartmentId: '4', payer: 'Ion Pop', date: '2026-03-16', description: 'Plată întreținere', method: 'cash' };
  it.each([
    ['a readable total', 120, [], {}],
    ['an unreadable total: its own message, not the minimum, even with an old amount kept', 120, ['total'], { total: 'Suma nu poate fi citită. Scrie-o ca 1.250,50 sau 1250,50.' }],
    ['an unreadable category amount: under that row', 120, ['restante'], { categories: { restante: 'Suma nu poate fi citită. Scrie-o ca 1.250,50 sau 1250,50.' } }],
    ['nothing to collect', 0.004, [], { total: 'Suma trebuie să fie cel puțin 0,01 lei.' }],
  ] as const)('%s', (_name, total, bad, expected) => {
    const e = fieldErrors(ok, total, new Set(bad));
    expect(e).toEqual(expected);
    expect(blocksIssue(e)).toBe(Object.keys(expected).length > 0);
  });

  it('names every missing text', () => {
    expect(fieldErrors({ ...ok, payer: ' ', description: '' }, 10)).toEqual({
      payer: 'Scrie numele plătitorului.',
      description: 'Scrie o explicație pentru chitanță.',
    });
  });
});

describe('large amount threshold', () => {
  it.each([
    [5000, 5000, false],
    [5000.01, 5000, true],
    [5000.01, null, true],
    [100000, 0, false],
    [10, -1, false],
  ])('total %s with threshold %s', (total, threshold, expected) => {
    expect(needsConfirmation(total, threshold)).toBe(expected);
  });
});

describe('issue body and result texts', () => {
  it('sends the trimmed fields, items in entry order and the plan numbers', () => {
    const entries = entryOrder(new Map([['restante', 20], ['intretinere', 100.005]]));
    const lines = plan(entries, 2);
    expect(issueBody(form, entries, lines, lineNumbers(lines, {}, ['101', '102']))).toEqual({
      receipt_date: '2026-03-16',
      payer_name: 'Ion Pop',
      amount: 120.01,
      description: 'Plată întreținere',
      payment_method: 'cash',
      apartment_id: '12',
      items: [{ category: 'intretinere', amount: 100.01 }, { category: 'restante', amount: 20 }],
      receipt_number: '101',
    });
  });

  it('reports one receipt for a plan of two with the singular noun', () => {
    expect(countNotice(1, 2)).toBe('Serverul a emis 1 chitanță, nu 2 cât arăta previzualizarea. Lista de mai sus e cea reală.');
    expect(countNotice(2, 2)).toBeNull();
  });

  it.each([
    [{ cash_entries: 1, allocated_to_bills: 80, advance: 20, warnings: [] }, 'Înregistrată în registrul de casă · a stins facturi cu 80,00 lei · 20,00 lei rămân avans'],
    [{ bank_entries: 2, warnings: ['Atenție.'] }, 'Înregistrată în registrul de bancă · Atenție.'],
    [null, 'Înregistrată'],
  ])('summary line %#', (summary, expected) => {
    expect(summaryLine(summary)).toBe(expected);
  });

  it('describes fund receipts and counts with "de"', () => {
    expect(resultDescription({ type: 'fond_custom_1' }, lift)).toBe('Fond lift · chitanță separată');
    expect(resultDescription({ line_items: [{ category: 'intretinere' }, { category: 'restante' }, { category: 'intretinere' }] })).toBe('Întreținere + Restanțe');
    expect(issuedToast(Array(20).fill({}), 1234.5, ' Ion ').title).toBe('20 de chitanțe emise');
    expect(issuedToast([{ receipt_number: '7' }], 10, 'Ion')).toEqual({ title: 'Chitanța 7 a fost emisă', detail: '10,00 lei · Ion' });
    expect(submitLabel(20)).toBe('Emite 20 de chitanțe');
    expect(submitLabel(1)).toBe('Emite chitanța');
    expect(debtLine(160, debts)).toBe('Are de plată 160,00 lei · întreținere 100,00 · restanțe 50,00 · penalități 10,00');
    expect(debtLine(0, debts)).toBe('Nu are restanțe.');
  });
});

describe('listing cards', () => {
  it('leave cancelled receipts out of the figures and name them in the hint', () => {
    const rows = [
      toRow({ id: 1, apartment_id: 3, amount: '10.10', status: 'issued' }),
      toRow({ id: 2, apartment_id: 3, amount: 20.2, status: 'issued' }),
      toRow({ id: 3, apartment_id: 4, amount: 99, status: 'cancelled' }),
    ];
    expect(cards(rows, 41)).toEqual({ count: 2, countHint: '1 anulată', total: 30.3, apartments: 1, apartmentsHint: 'din 41 de apartamente' });
    expect(cards([], 0)).toMatchObject({ countHint: 'în perioada aleasă', apartmentsHint: null });
  });
});

describe('numbers refused by the service', () => {
  it('land under the plan line that carries them', () => {
    const lines = plan(entryOrder(new Map([['intretinere', 100], ['fond_rulment', 10], ['fond_custom_1', 5]])), 8, lift);
    const errors = {
      receipt_number: ['Numărul 7 este deja folosit de o altă chitanță.'],
      receipt_number_fond: ['Chitanțele trebuie să aibă numere diferite.'],
      'fund_receipt_numbers.fond_custom_1': ['Numărul 9 este deja folosit de o altă chitanță.'],
    };
    expect([...numberErrorsByLine(lines, errors).entries()]).toEqual([
      [0, 'Numărul 7 este deja folosit de o altă chitanță.'],
      [1, 'Chitanțele trebuie să aibă numere diferite.'],
      [2, 'Numărul 9 este deja folosit de o altă chitanță.'],
    ]);
    expect(numberErrorsByLine(lines, null).size).toBe(0);
  });
});
