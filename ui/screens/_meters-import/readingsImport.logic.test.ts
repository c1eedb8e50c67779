import { describe, expect, it } from 'vitest';
import {
  anomalyOf,
  evaluateRow,
  indexTargets,
  keepOnly,
  markDuplicates,
  matchRow,
  targetLabel,
  type ImportTarget,
  type RowEdits,
} from './readingsImport.logic';
import { FIELDS, type Field, type RawRow } from './sheetReading';

const target = (over: Partial<ImportTarget>): ImportTarget => ({
  meterId: 'm1',
  serial: null,
  apartmentId: 'a1',
  apartment: '1',
  building: 'Bloc A',
  staircase: 'A',
  utilityId: 'cold',
  utility: 'Apă rece',
  unit: 'mc',
  oldIndex: 100,
  hasReading: false,
  soleOfPair: true,
  history: [],
  ...over,
});

// Apartment 1 has one cold and one hot meter; apartment 2 two cold ones; the serial 123A appears once.
const targets = [
  target({ meterId: 'c1', serial: '123A', history: [4, 5, 6] }),
  target({ meterId: 'h1', serial: 'AC-1', utilityId: 'hot', utility: 'Apă caldă', oldIndex: 1200 }),
  target({ meterId: 'c2a', serial: 'X-1', apartmentId: 'a2', apartment: '2', soleOfPair: false }),
  target({ meterId: 'c2b', serial: 'X-2', apartmentId: 'a2', apartment: '2', soleOfPair: false, hasReading: true }),
];
const index = indexTargets(targets);

let nextId = 0;
const row = (fields: Partial<Record<Field, string>>, origin: 'file' | 'ocr' = 'file'): RawRow => {
  const all = Object.fromEntries(FIELDS.map((f) => [f, fields[f] ?? ''])) as Record<Field, string>;
  const id = nextId++;
  return { id, src: id + 2, fields: all, origin };
};

describe('matching a row to a meter', () => {
  it.each([
    [{ serial: '00123-A' }, { meterId: 'c1', kind: 'serial', fuzzy: true }],
    [{ serial: '123a' }, { meterId: 'c1', kind: 'serial', fuzzy: false }],
    [{ apartment: 'Ap. 1', utility: 'apă caldă' }, { meterId: 'h1', kind: 'apartment', fuzzy: false }],
  ])('%j', (fields, expected) => {
    const m = matchRow(row(fields), index);
    expect(m.ok && { meterId: m.target.meterId, kind: m.kind, fuzzy: m.fuzzy }).toEqual(expected);
  });

  it.each([
    [{ serial: 'NU-EXISTA', apartment: '1' }, 'notfound', 'Nu există niciun contor cu seria „NU-EXISTA”.', 2],
    [{ building: 'A' }, 'notfound', 'Rândul n-are nici serie, nici apartament.', 0],
    [{ apartment: '99' }, 'notfound', 'Apartamentul „99” nu are contoare în asociație.', 0],
    [{ apartment: '1', utility: 'gaz' }, 'notfound', 'Apartamentul „1” nu are contor de tip „gaz”.', 2],
    [{ apartment: '2' }, 'ambiguous', 'Apartamentul are 2 contoare și rândul nu spune care. Alege contorul.', 2],
    [{ apartment: '2', utility: 'rece' }, 'ambiguous', 'Apartamentul are 2 contoare de acest tip. Alege contorul.', 2],
  ])('%j is %s', (fields, status, message, candidates) => {
    const m = matchRow(row(fields), index);
    expect(m.ok).toBe(false);
    if (!m.ok) expect([m.status, m.message, m.candidates.length]).toEqual([status, message, candidates]);
  });
});

describe('evaluating a row', () => {
  const evaluate = (fields: Partial<Record<Field, string>>, edits: RowEdits = {}, origin: 'file' | 'ocr' = 'file') =>
    evaluateRow(row(fields, origin), edits, index);

  it('reads a typed value before the file, the consumption when there is no index, and notes a rounding', () => {
    expect(evaluate({ serial: '123A', newIndex: '104' }, { valueText: '105' })).toMatchObject({ status: 'ready', newIndex: 105, consumption: 5, apply: true });
    const byConsumption = evaluate({ serial: '123A', consumption: '4,5' });
    expect(byConsumption).toMatchObject({ newIndex: 104.5, inputConsumption: 4.5, consumption: 4.5 });
    expect(byConsumption.message).toBe('Consum introdus direct: index calculat 104,5 (100 + 4,5).');
    expect(evaluate({ serial: '123A', newIndex: '104.3456' }).message).toBe('Rotunjit la 3 zecimale (era 104,3456).');
  });

  it.each([
    [{ serial: '123A' }, {}, 'empty', 'Nu are index nou și nici consum: rândul nu se salvează.'],
    [{ serial: '123A', newIndex: 'x1' }, {}, 'invalid', '„x1” nu e un număr.'],
    [{ serial: '123A', consumption: '-2' }, {}, 'invalid', 'Consumul nu poate fi negativ.'],
    [{ serial: '123A', newIndex: '104' }, { excluded: true }, 'excluded', 'Rândul a fost exclus din import.'],
    [{ serial: 'X-2', newIndex: '104' }, {}, 'exists', 'Contorul are deja o citire în luna aleasă. Rămâne cum e, dacă nu alegi „Înlocuiește”.'],
    [{ serial: 'AC-1', newIndex: '1200' }, {}, 'unchanged', 'Indexul nu s-a schimbat față de 1.200: consum 0.'],
    [{ serial: '123A', newIndex: '100' }, {}, 'spike', 'Consum zero, deși apartamentul consumă de obicei 5 mc pe lună.'],
  ])('%j %j is %s', (fields, edits, status, message) => {
    expect(evaluate(fields, edits)).toMatchObject({ status, message });
  });

  it('saves a replacement only when asked', () => {
    expect(evaluate({ serial: 'X-2', newIndex: '104' }, { replace: true })).toMatchObject({ status: 'ready', mode: 'replace', apply: true });
  });

  it('holds a falling index until the reset is confirmed, then bills the new index as consumption', () => {
    const held = evaluate({ serial: 'AC-1', newIndex: '5' });
    expect(held).toMatchObject({ status: 'decrease', apply: false, needsAck: true });
    expect(held.message).toBe('Indexul scade: 5 după 1.200. E un contor schimbat/resetat sau o greșeală de citire?');
    expect(evaluate({ serial: 'AC-1', newIndex: '5' }, { ack: true })).toMatchObject({ status: 'decrease', apply: true, consumption: 5 });
  });

  it('flags an unusual consumption, asking a confirmation only for a reading the OCR made', () => {
    const file = evaluate({ serial: '123A', newIndex: '120' });
    expect(file).toMatchObject({ status: 'spike', apply: true, needsAck: false });
    expect(file.message).toBe('Consum de 20 mc, de 4,0 ori peste obișnuitul apartamentului (5 mc).');
    expect(evaluate({ serial: '123A', newIndex: '120' }, {}, 'ocr')).toMatchObject({ status: 'spike', apply: false, needsAck: true });
    expect(evaluate({ serial: '123A', newIndex: '120' }, { ack: true }, 'ocr')).toMatchObject({ status: 'spike', apply: true });
  });

  it('asks to check a serial the OCR read almost right', () => {
    expect(evaluate({ serial: '00123-A', newIndex: '104' }, {}, 'ocr')).toMatchObject({ status: 'review', needsAck: true });
    expect(evaluate({ serial: '00123-A', newIndex: '104' }, {}, 'file')).toMatchObject({ status: 'ready' });
  });
});

describe('duplicates', () => {
  it('marks every row of the same meter until one is kept', () => {
    const rows = [row({ serial: '123A', newIndex: '104' }), row({ apartment: '1', utility: 'rece', newIndex: '105' }), row({ serial: 'AC-1', newIndex: '1201' })];
    const first = markDuplicates(rows.map((r) => evaluateRow(r, {}, index)));
    expect(first.map((r) => r.status)).toEqual(['duplicate', 'duplicate', 'ready']);
    expect(first[0].message).toBe(`Contorul apare de 2 ori (rândurile ${rows[0].src}, ${rows[1].src}). Păstrează un singur rând.`);
    const edits = keepOnly(first, first[1], new Map());
    const second = markDuplicates(rows.map((r) => evaluateRow(r, edits.get(r.id) ?? {}, index)));
    expect(second.map((r) => r.status)).toEqual(['excluded', 'ready', 'ready']);
  });
});

describe('anomaly rule', () => {
  it.each([
    [{ consumption: 20, history: [4, 5, 6] }, 'spike'],
    [{ consumption: 7, history: [4, 5, 6] }, null],
    [{ consumption: 6, history: [1, 1, 1] }, 'spike'],
    [{ consumption: 3, history: [1, 1, 1] }, null],
    [{ consumption: 0, history: [4, null, 5, 6, 0] }, 'zero'],
    [{ consumption: 20, history: [4, 5] }, null],
    [{ consumption: 3, current: 5, previous: 8, history: [] }, 'decrease'],
  ])('%j → %s', (input, kind) => {
    expect(anomalyOf({ unit: 'mc', ...input })?.kind ?? null).toBe(kind);
  });

  it('takes the mean of the two middle values for an even history', () => {
    expect(anomalyOf({ consumption: 30, history: [2, 4, 6, 100], unit: 'mc' })?.message).toBe(
      'Consum de 30 mc, de 6,0 ori peste obișnuitul apartamentului (5 mc).',
    );
  });
});

describe('labels', () => {
  it('names a target with its place and serial', () => {
    expect(targetLabel(targets[0])).toBe('Ap. 1 (Bloc A, sc. A) · Apă rece · 123A');
    expect(targetLabel(target({ building: 'Fără bloc', staircase: null, kind: 'distributor', apartment: 'Ap. 3 repartitor' }))).toBe('Ap. 3 repartitor · Apă rece');
  });
});

describe('review model', () => {
  it('counts, filters and badges rows', async () => {
    const { reviewCounts, inFilter, statusBadge, columnLetter, headerGoodEnough } = await import('./readingsImport.logic');
    const rows = [
      evaluateRow(row({ serial: '123A', newIndex: '104' }), {}, index),
      evaluateRow(row({ serial: 'AC-1', newIndex: '5' }), {}, index),
      evaluateRow(row({ serial: 'AC-1', newIndex: '5' }), { ack: true }, index),
      evaluateRow(row({ serial: 'X-2', newIndex: '109' }), { replace: true }, index),
      evaluateRow(row({ apartment: '99', newIndex: '1' }), {}, index),
      evaluateRow(row({ serial: '123A' }), {}, index),
    ];
    expect(reviewCounts(rows)).toEqual({ total: 6, filled: 5, apply: 3, replacements: 1, check: 1, problems: 1, skipped: 1 });
    expect(rows.filter((r) => inFilter(r, 'check'))).toHaveLength(1);
    expect(rows.filter((r) => inFilter(r, 'status:decrease'))).toHaveLength(2);
    expect(rows.map((r) => statusBadge(r).label)).toEqual([
      'Gata', 'Index mai mic decât cel anterior', 'Contor resetat', 'Gata', 'Contor negăsit', 'Necompletat',
    ]);
    expect([0, 25, 26, 701].map(columnLetter)).toEqual(['A', 'Z', 'AA', 'ZZ']);
    expect(headerGoodEnough({ newIndex: 2, apartment: 0 }, 5)).toBe(true);
    expect(headerGoodEnough({ newIndex: 2 }, 8)).toBe(false);
  });
});
