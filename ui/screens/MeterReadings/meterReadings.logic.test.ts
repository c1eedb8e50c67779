import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import {
  columnModel,
  commitText,
  edgeRange,
  importTargets,
  pageRange,
  seekRow,
  correctionProblems,
  edgeOfColumn,
  footerTotals,
  monthChangeQuestion,
  pagesFor,
  planSave,
  runSave,
  saveReport,
  sortTypes,
  stepColumn,
  stepPage,
  stepReading,
  type Typed,
  type UtilityType,
} from './meterReadings.logic';

const type = (id: string, name: string, slots = 1, consumption = 0): UtilityType => ({
  id, name, unit: 'mc', slots, withSerial: true, consumption,
});

const typed = (over: Partial<Typed> = {}): Typed => ({
  index: 130.25, asConsumption: false, oldIndex: 120.5, submitted: false, apartment: '1', typeId: 'r', recorded: null, ...over,
});

describe('column model', () => {
  it('orders named types in Romanian order, numbers as numbers, generic meters last', () => {
    const names = sortTypes([
      { name: 'Contor 2' }, { name: 'Gaz' }, { name: 'apă rece' }, { name: 'Apă caldă' }, { name: 'Contor' }, { name: 'Încălzire 10' }, { name: 'Încălzire 9' },
    ]).map((t) => t.name);
    expect(names).toEqual(['Apă caldă', 'apă rece', 'Gaz', 'Încălzire 9', 'Încălzire 10', 'Contor', 'Contor 2']);
  });

  it('gives a type with two slots two numbered groups and a single-slot type a plain label', () => {
    const groups = columnModel([type('r', 'Apă rece', 2), type('c', 'Apă caldă')]);
    expect(groups.map((g) => g.label)).toEqual(['Apă caldă', 'Apă rece · 1', 'Apă rece · 2']);
    expect(groups.map((g) => g.firstOfType)).toEqual([true, true, false]);
    expect(columnModel([type('x', '  ')])[0].label).toBe('Contor');
  });
});

describe('committing a typed value', () => {
  it.each([
    ['index mode', '130,25', 'index', { kind: 'set', index: 130.25, asConsumption: false }],
    ['consumption mode', '9,75', 'consumption', { kind: 'set', index: 130.25, asConsumption: true }],
    ['a dot is a decimal point', '130.25', 'index', { kind: 'set', index: 130.25, asConsumption: false }],
    ['three decimals kept', '130,2504', 'index', { kind: 'set', index: 130.25, asConsumption: false }],
    ['letters refused', 'abc', 'index', { kind: 'invalid' }],
    ['negative refused', '-1', 'index', { kind: 'invalid' }],
    ['nothing typed and nothing to remove', '  ', 'index', { kind: 'same' }],
  ] as const)('%s', (_name, text, mode, expected) => {
    expect(commitText(text, mode, 120.5, undefined)).toEqual(expected);
  });

  it('treats a value within half a thousandth as unchanged and an empty input as removal', () => {
    expect(commitText('130,2504', 'index', 120.5, typed())).toEqual({ kind: 'same' });
    expect(commitText('', 'index', 120.5, typed())).toEqual({ kind: 'remove' });
  });
});

describe('footer and save plan', () => {
  it('adds typed consumption and replaces the recorded one of a retyped meter', () => {
    const values = new Map([
      ['m1', typed()], // +9.75
      ['m2', typed({ index: 50, oldIndex: 40, submitted: true, recorded: 8 })], // +10 − 8
      ['m3', typed({ index: 100, oldIndex: 120, typeId: 'c' })], // −20 counts as typed
    ]);
    const totals = footerTotals([type('r', 'Apă rece', 1, 100), type('c', 'Apă caldă', 1, 30)], values);
    expect(totals.get('r')).toBe(111.75);
    expect(totals.get('c')).toBe(10);
  });

  it('sends new readings to the batch and retyped ones as updates, each in the mode it was typed', () => {
    const plan = planSave(new Map([
      ['m1', typed()],
      ['m2', typed({ asConsumption: true })],
      ['m3', typed({ submitted: true, apartment: '7' })],
      ['m4', typed({ submitted: true, asConsumption: true })],
    ]));
    expect(plan.batch.map((b) => b.row)).toEqual([
      { meter_id: 'm1', new_index: 130.25, old_index: 120.5, consumption: 9.75 },
      { meter_id: 'm2', input_consumption: 9.75, old_index: 120.5 },
    ]);
    expect(plan.updates).toEqual([
      { meterId: 'm3', apartment: '7', body: { index_value: 130.25 } },
      { meterId: 'm4', apartment: '1', body: { consumption: 9.75 } },
    ]);
  });
});

describe('running the save', () => {
  const many = (n: number, over: Partial<Typed> = {}) => new Map(Array.from({ length: n }, (_, i) => [`m${i}`, typed(over)]));
  const noWait = () => Promise.resolve();

  it('keeps refused and skipped rows typed and saves the rest', async () => {
    const outcome = await runSave(many(3), {
      importConfirm: async () => ({ imported: 1, skipped: 1, skipped_rows: [3], errors: [{ row: 2, message: 'Indexul e sub cel anterior.' }] }),
      update: vi.fn(),
      wait: noWait,
    });
    expect([...outcome.saved.keys()]).toEqual(['m0']);
    expect(outcome.skippedMeters).toEqual(['m2']);
    expect(saveReport(outcome)).toEqual({
      tone: 'ok', title: '1 citire salvată', detail: '1 citire sărită (existau deja) · 1 eroare', banner: 'Indexul e sub cel anterior.',
    });
  });

  it('retries network and server failures with 400 then 800 ms, and not a refusal', async () => {
    const waits: number[] = [];
    let calls = 0;
    const outcome = await runSave(many(1), {
      importConfirm: async () => {
        calls += 1;
        if (calls < 3) throw new ApiError('down', calls === 1 ? 0 : 503);
        return { imported: 1, skipped: 0, errors: [] };
      },
      update: vi.fn(),
      wait: async (ms) => void waits.push(ms),
    });
    expect(waits).toEqual([400, 800]);
    expect(outcome.saved.size).toBe(1);

    let refusals = 0;
    await runSave(many(1), { importConfirm: async () => { refusals += 1; throw new ApiError('nu', 422); }, update: vi.fn(), wait: noWait });
    expect(refusals).toBe(1);
  });

  it('stops after two failed slices in a row and then skips the updates', async () => {
    const values = many(450);
    values.set('u1', typed({ submitted: true }));
    const update = vi.fn();
    const sizes: number[] = [];
    const outcome = await runSave(values, {
      importConfirm: async (rows) => { sizes.push(rows.length); throw new ApiError('Serviciul nu răspunde', 500); },
      update,
      wait: noWait,
    });
    expect(sizes).toEqual([200, 200, 200, 200, 200, 200]); // two slices, three attempts each
    expect(update).not.toHaveBeenCalled();
    expect(outcome.errors).toEqual(['200 de citiri nesalvate: Serviciul nu răspunde', '200 de citiri nesalvate: Serviciul nu răspunde']);
    expect(saveReport(outcome).title).toBe('Nicio citire nu a fost salvată');
  });

  it('updates retyped meters six at a time and names the apartment of a failure', async () => {
    let running = 0, peak = 0;
    const values = many(14, { submitted: true, apartment: '12' });
    const outcome = await runSave(values, {
      importConfirm: vi.fn(),
      update: async (id) => {
        running += 1; peak = Math.max(peak, running);
        await new Promise((r) => setTimeout(r, 1));
        running -= 1;
        if (id === 'm3') throw new ApiError('Salt mare', 422);
      },
      wait: noWait,
    });
    expect(peak).toBe(6);
    expect(outcome.saved.size).toBe(13);
    expect(outcome.errors).toEqual(['Ap. 12: Salt mare']);
  });
});

describe('wording and paging', () => {
  it.each([
    [1, 'Ai 1 citire necompletată nesalvate. Schimbarea lunii le pierde. Continui?'],
    [3, 'Ai 3 citiri necompletate nesalvate. Schimbarea lunii le pierde. Continui?'],
    [20, 'Ai 20 de citiri necompletate nesalvate. Schimbarea lunii le pierde. Continui?'],
  ])('asks about %i typed values', (n, text) => expect(monthChangeQuestion(n)).toBe(text));

  it.each([
    [0, 30, 250, [0, 1]],
    [150, 180, 1000, [0, 1, 2]],
    [950, 999, 1000, [8, 9]],
    [0, 0, 0, [0]],
  ])('rows %i–%i of %i need pages %j', (first, last, total, pages) => expect(pagesFor(first, last, total)).toEqual(pages));
});

describe('keyboard over a sparse grid', () => {
  // Rows × columns; "x" is a meter. Row 2 has none in column 1, row 3 none at all.
  const grid = ['xx', 'x-', '-x', '--', 'xx'];
  const has = (r: number, c: number) => grid[r]?.[c] === 'x';
  it.each([
    ['tab across then down', () => stepReading({ row: 0, col: 1 }, 1, 5, 2, has), { row: 1, col: 0 }],
    ['tab skips rows without meters', () => stepReading({ row: 2, col: 1 }, 1, 5, 2, has), { row: 4, col: 0 }],
    ['shift+tab back', () => stepReading({ row: 2, col: 1 }, -1, 5, 2, has), { row: 1, col: 0 }],
    ['tab past the end', () => stepReading({ row: 4, col: 1 }, 1, 5, 2, has), null],
    ['enter down the column', () => stepColumn({ row: 0, col: 1 }, 1, 5, has), { row: 2, col: 1 }],
    ['up the column', () => stepColumn({ row: 4, col: 0 }, -1, 5, has), { row: 1, col: 0 }],
    ['page down searches back to a meter', () => stepPage({ row: 0, col: 0 }, 1, 3, 5, has), { row: 1, col: 0 }],
    ['ctrl+down: last in column', () => edgeOfColumn(1, 1, 5, has), { row: 4, col: 1 }],
    ['ctrl+up: first in column', () => edgeOfColumn(0, -1, 5, has), { row: 0, col: 0 }],
  ])('%s', (_name, move, expected) => expect(move()).toEqual(expected));
});

describe('moves that reach rows not loaded yet', () => {
  // 300 rows; only rows 0–99 are loaded at first. Column 0 has a meter on every third row.
  const setup = (failFrom = Infinity) => {
    const loaded = new Set(Array.from({ length: 100 }, (_, i) => i));
    const asked: number[] = [];
    const cell = async (row: number, col: number) => {
      if (!loaded.has(row)) {
        const page = Math.floor(row / 100);
        asked.push(page);
        if (row >= failFrom) return null; // the page never came
        for (let i = page * 100; i < page * 100 + 100; i++) loaded.add(i);
      }
      return col === 0 && row % 3 === 0;
    };
    return { cell, asked };
  };

  it('ctrl+down loads the last page and lands on the last meter of the column', async () => {
    const { cell, asked } = setup();
    const range = edgeRange({ row: 4, col: 0 }, 1, 300)!;
    expect(range).toEqual({ from: 299, to: 5 });
    expect(await seekRow(range.from, range.to, 0, cell)).toEqual({ row: 297, col: 0 });
    expect(asked).toEqual([2]);
  });

  it('page down aims a page away and searches back towards the current row', async () => {
    const { cell } = setup();
    const range = pageRange({ row: 95, col: 0 }, 1, 20, 300)!;
    expect(range).toEqual({ from: 115, to: 96 });
    expect(await seekRow(range.from, range.to, 0, cell)).toEqual({ row: 114, col: 0 });
  });

  it.each([
    ['page up bounded at the first row', () => pageRange({ row: 3, col: 0 }, -1, 20, 300), { from: 0, to: 2 }],
    ['page down on the last row', () => pageRange({ row: 299, col: 0 }, 1, 20, 300), null],
    ['ctrl+up on the first row', () => edgeRange({ row: 0, col: 0 }, -1, 300), null],
  ])('%s', (_name, range, expected) => expect(range()).toEqual(expected));

  it('stays put when a page does not come in time, and when no row has a meter there', async () => {
    const { cell } = setup(200);
    expect(await seekRow(299, 5, 0, cell)).toBeNull();
    expect(await seekRow(50, 0, 1, setup().cell)).toBeNull();
  });
});

describe('the readings import targets', () => {
  it('makes one target per meter with its type, place and whether it is alone of its type', () => {
    const rows = [
      { id: 7, number: '12', building: '', staircase: ' B ', meters: [
        { id: 70, u: 1, serial: ' AR-1 ', old_index: 120.5, reading_id: 9, hist: [3, '2.5', null] },
        { id: 71, u: 1, serial: '', old_index: 4 },
        { id: 72, u: 2, serial: null, old_index: null },
      ] },
    ];
    const targets = importTargets(rows, [{ id: '1', name: 'Apă rece', unit: 'mc' }, { id: '2', name: ' ', unit: '' }]);
    expect(targets).toHaveLength(3);
    expect(targets[0]).toMatchObject({
      meterId: '70', serial: 'AR-1', apartmentId: '7', apartment: '12', building: 'Fără bloc', staircase: 'B', utilityId: '1',
      utility: 'Apă rece', unit: 'mc', oldIndex: 120.5, hasReading: true, soleOfPair: false, history: [3, 2.5, null],
    });
    expect(targets[1]).toMatchObject({ serial: null, hasReading: false, soleOfPair: false });
    expect(targets[2]).toMatchObject({ utility: 'Contor', unit: 'mc', oldIndex: 0, soleOfPair: true });
  });
});

describe('correction dialog checks', () => {
  const base = { index: '130,5', reason: 'greșeală de tastare', reset: false, resetReason: '', resetStart: '0', existing: true };
  it.each([
    ['a valid correction', {}, {}],
    ['an unreadable index', { index: 'abc' }, { index: 'Scrie un index valid (număr, cel puțin 0).' }],
    ['a short reason', { reason: 'ab' }, { reason: 'Motivul corecției este obligatoriu (cel puțin 3 caractere).' }],
    ['a reset without its reason', { reset: true }, { resetReason: 'La „Contor resetat” scrie motivul (cel puțin 3 caractere).' }],
    ['an unreadable reset start is refused, not taken as 0', { reset: true, resetReason: 'Contor înlocuit', resetStart: '1,2,x' }, { resetStart: 'Scrie un index valid (număr, cel puțin 0).' }],
    ['a new reading needs no correction reason', { existing: false, reason: '', reset: true, resetReason: 'Contor nou', resetStart: '' }, {}],
  ])('%s', (_name, over, expected) => expect(correctionProblems({ ...base, ...over })).toEqual(expected));
});
