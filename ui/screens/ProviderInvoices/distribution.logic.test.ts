import { describe, expect, it } from 'vitest';
import type { CatalogueApartment } from '../_distribution-shared/catalogue';
import {
  completeLastLine,
  distributionBody,
  distributionChecks,
  distributionFromInvoice,
  EMPTY_DISTRIBUTION,
  monthlyShareText,
  newLine,
  previewBlock,
  previewRequests,
  spanText,
  splitSumText,
  summary,
  toggleStaircase,
  topDistributionErrors,
  UNTOUCHED_SUMMARY,
  withSplitOn,
  type DistributionDraft,
} from './distribution.logic';

const apt = (id: string, staircaseId: string): CatalogueApartment => ({ id, number: id, staircaseId, area: '', search: id });
const APARTMENTS = [apt('1', 'A'), apt('2', 'A'), apt('3', 'B'), apt('4', 'B')];
const draft = (extra: Partial<DistributionDraft> = {}): DistributionDraft => ({ ...EMPTY_DISTRIBUTION, ...extra });
const lines = (...percents: string[]) => percents.map((p) => newLine(p));

describe('the split', () => {
  it.each([
    [['33,33', '33,33', '33,34'], 'Total 100% · e în regulă'],
    [['33,33', '33,33', '33,33'], 'Total 99,99% · mai lipsesc 0,01%'],
    [['60', '50'], 'Total 110% · cu 10% peste'],
    [['20', ''], 'Total 20% · mai lipsesc 80%'],
  ])('sums %o', (percents, text) => expect(splitSumText(lines(...percents))).toBe(text));

  it('completes the last line with the rest, or empties it when nothing is left', () => {
    expect(completeLastLine(lines('33,33', '33,33', '33,33')).map((l) => l.percent)).toEqual(['33,33', '33,33', '33,34']);
    expect(completeLastLine(lines('70', '50', '10')).map((l) => l.percent)).toEqual(['70', '50', '']);
  });

  it('turns on with two lines of 50 and keeps the lines when turned off', () => {
    const on = withSplitOn(draft(), true);
    expect(on.splits.map((l) => l.percent)).toEqual(['50', '50']);
    const off = withSplitOn({ ...on, splits: lines('20', '80') }, false);
    expect(off.splitOn).toBe(false);
    expect(off.splits.map((l) => l.percent)).toEqual(['20', '80']);
  });
});

describe('the checks', () => {
  it.each([
    [{ eligible: '0' }, 'eligible_units', 'Numărul de unități trebuie să fie un întreg de cel puțin 1.'],
    [{ months: '61' }, 'distribution_months', 'Numărul de luni de distribuție nu poate depăși 60.'],
    [{ months: '0' }, 'distribution_months', 'Numărul de luni de distribuție trebuie să fie cel puțin 1.'],
    [{ months: '3', startYear: '2026' }, 'distribution_start_month', 'Alege și luna de start.'],
    [{ months: '3', startMonth: '4' }, 'distribution_start_year', 'Alege și anul de start.'],
    [{ splitOn: true, splits: lines('100', '0') }, 'splits.0.percent', 'Procentul trebuie să fie sub 100.'],
    [{ splitOn: true, splits: lines('100', '0') }, 'splits.1.percent', 'Procentul trebuie să fie cel puțin 0,01.'],
    [{ splitOn: true, splits: lines('50', '') }, 'splits.1.percent', 'Scrie procentul liniei.'],
    [{ splitOn: true, splits: lines('33,33', '33,33', '33,33') }, 'splits', 'Procentele împărțirii trebuie să însumeze 100 (acum: 99,99).'],
    [{ splitOn: true, splits: lines('100') }, 'splits', 'Împărțirea are nevoie de cel puțin două linii.'],
  ] as const)('%o fails %s', (extra, key, message) => {
    expect(distributionChecks(draft(extra as Partial<DistributionDraft>), true)[key]).toBe(message);
  });

  it('accepts a split that adds up, empty months and ignores the split when editing', () => {
    expect(distributionChecks(draft({ splitOn: true, splits: lines('33.33', '33,33', '33,34'), months: '' }), true)).toEqual({});
    expect(distributionChecks(draft({ splitOn: true, splits: lines('10', '10') }), false)).toEqual({});
  });

  it('lists on top only the errors without a field of their own', () => {
    expect(topDistributionErrors({ staircase_ids: 'A', 'splits.0.percent': 'B', 'splits.1.excluded_apartment_ids': 'C', eligible_units: 'D', provider_id: 'E' })).toEqual(['A', 'C']);
  });
});

describe('the area', () => {
  it('drops exclusions that leave the chosen staircases', () => {
    let d = toggleStaircase(draft(), 'A', APARTMENTS);
    d = { ...d, excluded: ['2'] };
    expect(toggleStaircase(d, 'B', APARTMENTS).excluded).toEqual(['2']);
    const onlyB = toggleStaircase(toggleStaircase(d, 'B', APARTMENTS), 'A', APARTMENTS);
    expect(onlyB.staircaseIds).toEqual(['B']);
    expect(onlyB.excluded).toEqual([]);
  });

  it('sends the union of apartments outside the staircases and the chosen exclusions', () => {
    const ready = { apartments: APARTMENTS, creating: true };
    expect(distributionBody(draft({ staircaseIds: ['A'], excluded: ['2'] }), ready).excluded_apartment_ids).toEqual(['3', '4', '2']);
    expect(distributionBody(draft({ staircaseIds: ['A'] }), ready).excluded_apartment_ids).toEqual(['3', '4']);
  });

  it('clears an emptied exclusion list with null, and leaves the area alone while the catalogue is not ready', () => {
    expect(distributionBody(draft(), { apartments: APARTMENTS, creating: false })).toMatchObject({ staircase_ids: [], excluded_apartment_ids: null });
    const body = distributionBody(draft({ excluded: ['2'] }), { apartments: null, creating: false });
    expect(body).not.toHaveProperty('staircase_ids');
    expect(body).not.toHaveProperty('excluded_apartment_ids');
  });

  it('maps the rest of the draft: empty months is 1, a start only with several months, splits only on creation', () => {
    const body = distributionBody(draft({ months: '', startYear: '2026', startMonth: '4', eligible: '12', holdUntil: '2026-04-01', held: true }), { apartments: null, creating: true });
    expect(body).toEqual({ eligible_units: 12, distribution_months: 1, distribution_start_year: null, distribution_start_month: null, hold_until: '2026-04-01', is_held: true });
    const split = draft({ months: '3', startYear: '2026', startMonth: '4', splitOn: true, splits: [{ ...newLine('20'), label: ' comune ' }, { ...newLine('80'), categoryId: '9', excluded: ['1'] }] });
    expect(distributionBody(split, { apartments: APARTMENTS, creating: true })).toMatchObject({
      distribution_months: 3,
      distribution_start_year: 2026,
      distribution_start_month: 4,
      splits: [{ percent: 20, label: 'comune' }, { percent: 80, expense_category_id: '9', excluded_apartment_ids: ['1'] }],
    });
    expect(distributionBody(split, { apartments: APARTMENTS, creating: false })).not.toHaveProperty('splits');
  });

  it('reads a stored invoice back into a draft', () => {
    expect(distributionFromInvoice({ id: 1, staircase_ids: [3], excluded_apartment_ids: [7, 8], eligible_units: 0, distribution_months: '2.7', distribution_start_year: 2026, distribution_start_month: 5, is_held: true })).toMatchObject({
      staircaseIds: ['3'], excluded: ['7', '8'], eligible: '', months: '2', startYear: '2026', startMonth: '5', held: true, splitOn: false,
    });
    expect(distributionFromInvoice({ id: 1, distribution_months: null, distribution_start_year: 2026 })).toMatchObject({ months: '1', startYear: '' });
  });
});

describe('summary and preview', () => {
  it('summarises the options', () => {
    expect(summary(draft(), [])).toBe(UNTOUCHED_SUMMARY);
    expect(summary(draft({ staircaseIds: ['A'], excluded: ['2'], months: '3', startYear: '2026', startMonth: '4', held: true }), [{ id: 'A', label: 'Scara A' }])).toBe(
      'Scara A · 1 apartament exclus · pe 3 luni, din aprilie 2026 · reținută (nu se distribuie)',
    );
    expect(summary(draft({ staircaseIds: ['A', 'B'], eligible: '20' }), [])).toBe('2 scări · 20 de unități eligibile');
  });

  it('asks for the monthly share, one block per split line, and nothing without a total or with a bad line', () => {
    const input = { categoryId: '5', total: 1000, catalogueReady: true, creating: true };
    expect(previewRequests(draft({ months: '3' }), input)).toEqual([{ title: null, body: { expense_category_id: '5', amount_total: 333.33 } }]);
    const split = draft({ splitOn: true, splits: [{ ...newLine('20'), label: 'comune' }, { ...newLine('80'), categoryId: '9', excluded: ['1'] }], staircaseIds: ['A'], eligible: '7' });
    expect(previewRequests(split, input)).toEqual([
      { title: 'Linia 1 · 20% · comune', body: { expense_category_id: '5', amount_total: 200, staircase_ids: ['A'], eligible_units: 7 } },
      { title: 'Linia 2 · 80%', body: { expense_category_id: '9', amount_total: 800, staircase_ids: ['A'], eligible_units: 7, excluded_apartment_ids: ['1'] } },
    ]);
    expect(previewRequests(draft(), { ...input, total: null })).toBeNull();
    expect(previewRequests(draft(), { ...input, categoryId: '' })).toBeNull();
    expect(previewRequests(draft({ splitOn: true, splits: lines('100', '0') }), input)).toBeNull();
  });

  it('spreads by the readings of the consumption month, or of the span\'s first month', () => {
    const input = { categoryId: '5', total: 300, catalogueReady: true, creating: true, year: '2026', month: '10' };
    const month = (d: ReturnType<typeof draft>, i = input) => {
      const body = previewRequests(d, i)?.[0].body;
      return body ? [body.consumption_year, body.consumption_month] : null;
    };
    expect(month(draft())).toEqual([2026, 10]);
    expect(month(draft({ months: '3', startYear: '2026', startMonth: '12' }))).toEqual([2026, 12]);
    expect(month(draft({ months: '3' }))).toEqual([2026, 10]);
    // Without a readable month the service falls back to the working month.
    expect(month(draft(), { ...input, month: '' })).toEqual([undefined, undefined]);
  });

  it('describes a preview block', () => {
    const same = previewBlock(null, { amounts: [{ number: '1', amount: 16.67 }, { number: '2', amount: 16.67 }], apartment_count: 2 }, 1);
    expect(same).toMatchObject({ countText: '2 apartamente', amountText: '16,67 fiecare', differs: false, estimateText: null });
    const differ = previewBlock('Linia 1', { amounts: [{ number: '1', amount: 10 }, { number: '2', amount: 20.5 }], is_estimate: true, method: 'per_consumption' }, 3);
    expect(differ).toMatchObject({ count: 2, amountText: 'între 10,00 și 20,50 pe lună', differs: true, lines: ['1: 10,00', '2: 20,50'] });
    expect(differ.estimateText).toBe('Estimare: metoda „Pe consum (contor)” folosește indexurile contoarelor, pe care nu le avem încă pentru această factură.');
    expect(previewBlock(null, { amounts: [], apartment_count: 0 }, 1).empty).toBe(true);
  });

  it('shows the monthly share and the span', () => {
    expect(monthlyShareText(1000, 3)).toBe('Cota lunară = 333,33 (1.000,00 ÷ 3 luni)');
    expect(monthlyShareText(null, 3)).toBe('Cota lunară apare după ce scrii totalul facturii.');
    expect(spanText(draft({ months: '6' }), '2025', '11')).toBe(' · din noiembrie 2025 până în aprilie 2026');
  });
});
