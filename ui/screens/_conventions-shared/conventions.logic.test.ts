import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import {
  apartmentLabel, canCreate, conventionErrorText, conventionsCsv, createLabel, creatableCount, creationRequest, csvRows,
  editBody, editDraft, filterConventions, lastDayOf, monthText, NO_FILTERS, readConvention, readPreview, resetLabel,
  ruleDescription, ruleLabel, statusPill, withoutReading, type CreationDraft, type SheetApartment,
} from './conventions.logic';

const convention = (over: Record<string, unknown> = {}) =>
  readConvention({
    id: 1,
    apartment: { id: 5, number: '5', building: { name: 'A' }, staircase: { name: 'Scara 1' } },
    utility_type_id: 3,
    utility_type: { id: 3, name: 'Apă rece', unit: 'mc' },
    rule_type: 'fixed',
    monthly_value: 4.5,
    is_auto: false,
    reference_month: '2026-03',
    reference_quantity: 4.5,
    valid_from: '2026-01-01',
    valid_until: null,
    status: 'active',
    reason: 'Contor defect',
    approved_by: 'AGA 12.03.2026',
    approved_at: '2026-03-12',
    created_by_name: 'Ana Pop',
    ...over,
  });

describe('labels', () => {
  it('names the apartment, the rule, the status and the months', () => {
    const cases: [string, string, string][] = [
      ['apartment with building and staircase, words not repeated', apartmentLabel(convention().apartment), 'Ap. 5 · Bloc A · Scara 1'],
      ['apartment without one', apartmentLabel(null), '—'],
      ['automatic rule', ruleLabel(convention({ is_auto: true, auto_source: 'avg_6m', rule_type: 'average' })), 'Media automată'],
      ['unknown rule counts as fixed', ruleLabel(convention({ rule_type: 'other' })), 'Cantitate fixă'],
      ['automatic six months', ruleDescription(convention({ is_auto: true, auto_source: 'avg_6m', rule_type: 'average', average_months: 3 })), 'media ultimelor 6 luni (automat)'],
      ['per person, three decimals at most', ruleDescription(convention({ rule_type: 'per_person', per_person_value: 2.12345 })), '2,123 mc / persoană / lună'],
      ['average without months', ruleDescription(convention({ rule_type: 'average', average_months: null })), 'media ultimelor 6 luni cu citire'],
      ['fixed, unit defaults to mc', ruleDescription(convention({ monthly_value: 1234.5, utility_type: { id: 3, name: 'X', unit: '' } })), '1.234,5 mc / lună'],
      ['month', monthText('2026-11-30'), 'noi. 2026'],
      ['May keeps its dot', monthText('2026-05'), 'mai. 2026'],
      ['no end', monthText(null), 'nedefinit'],
      ['unknown status is active', statusPill('weird').label, 'Activă'],
      ['scheduled', statusPill('scheduled').label, 'Programată'],
    ];
    for (const [what, got, want] of cases) expect(got, what).toBe(want);
  });

  it('writes the last day of the end month', () => {
    expect(lastDayOf('2026-12')).toBe('2026-12-31');
    expect(lastDayOf('2028-02')).toBe('2028-02-29');
    expect(lastDayOf('2026-02')).toBe('2026-02-28');
    expect(lastDayOf('2026-04')).toBe('2026-04-30');
  });
});

describe('the list', () => {
  const list = [
    convention({ id: 1, apartment: { number: '10', building: { name: 'A' } } }),
    convention({ id: 2, apartment: { number: '9', building: { name: 'B' } }, reason: 'Citire netransmisă' }),
    convention({ id: 3, apartment: { number: '2' }, status: 'ended' }),
  ];

  it('filters by status and search, sorts by number and counts the filters in use', () => {
    expect(filterConventions(list, NO_FILTERS).map((c) => c.id)).toEqual(['2', '1']);
    expect(filterConventions(list, { ...NO_FILTERS, q: 'netransmisa' }).map((c) => c.id)).toEqual(['2']);
    expect(filterConventions(list, { ...NO_FILTERS, building: 'A' }).map((c) => c.id)).toEqual(['1']);
    expect(filterConventions(list, { ...NO_FILTERS, status: 'ended' }).map((c) => c.id)).toEqual(['3']);
    expect(resetLabel(NO_FILTERS)).toBe('Șterge filtrele (0)');
    expect(resetLabel({ ...NO_FILTERS, status: 'ended', q: 'x', utility: '3' })).toBe('Șterge filtrele (3)');
  });

  it('writes CSV rows with the rule value and unit, no end as "nedefinit", and typed text neutralised', () => {
    const rows = csvRows([
      convention({ reason: '=HYPERLINK("x")', approved_by: '+40 AGA', monthly_value: 1234.5678 }),
      convention({ rule_type: 'per_person', per_person_value: 3, valid_until: '2026-12-31', created_by_name: '@ana' }),
      convention({ is_auto: true, auto_source: 'avg_6m', rule_type: 'average', average_months: null, created_by_name: 'sistem' }),
    ]);
    expect(rows[0][0]).toBe('Apartament');
    expect(rows[1].slice(0, 10)).toEqual(['Ap. 5 · Bloc A · Scara 1', 'Apă rece', 'Cantitate fixă', '1234,568', 'mc/lună', '2026-03', '4,5', '2026-01', 'nedefinit', 'Activă']);
    expect(rows[2].slice(3, 5)).toEqual(['3', 'mc/persoană/lună']);
    expect(rows[2][8]).toBe('2026-12');
    expect(rows[3].slice(2, 5)).toEqual(['Media automată', '6', 'luni']);
    expect(rows[3][13]).toBe('sistem');
    const text = conventionsCsv(rows.length ? [convention({ reason: '=HYPERLINK("x")', approved_by: '-1', created_by_name: '@ana' })] : []);
    const line = text.split('\r\n')[1].split(';');
    expect(line[10]).toBe(`"'=HYPERLINK(""x"")"`);
    expect(line[13]).toBe("'@ana");
    // A negative number typed as an approver is data, not a formula.
    expect(line[11]).toBe('-1');
  });
});

describe('refused writes', () => {
  it('adds at most four conflicts after the message', () => {
    const conflicts = [1, 2, 3, 4, 5].map((n) => ({ apartment_id: n, apartment: `Ap. ${n}`, conflict: 'Cantitate fixă, ian. 2026 – nedefinit' }));
    const err = new ApiError('Unele apartamente au deja o convenție.', 422, { message: 'x', conflicts });
    const t = conventionErrorText(err);
    expect(t).toBe(
      'Unele apartamente au deja o convenție. Conflicte: ' +
        [1, 2, 3, 4].map((n) => `Ap. ${n} (Cantitate fixă, ian. 2026 – nedefinit)`).join('; ') +
        '.',
    );
    expect(conventionErrorText(new ApiError('Nu ai dreptul.', 403, { message: 'Nu ai dreptul.' }))).toBe('Nu ai dreptul.');
    expect(conventionErrorText(undefined)).toBe('Acțiunea nu a reușit.');
  });
});

describe('creation', () => {
  const draft: CreationDraft = {
    utilityTypeId: '3', apartmentIds: ['1', '2'], ruleType: 'fixed', value: '4,5', fromMonth: '2026-03',
    openEnded: true, toMonth: '2026-03', reason: '', approvedBy: '', approvedAt: '',
  };

  it('builds the request only when it is complete and its value reads', () => {
    expect(creationRequest(draft)).toEqual({ utility_type_id: 3, apartment_ids: [1, 2], rule_type: 'fixed', from_month: '2026-03', monthly_value: 4.5 });
    expect(creationRequest({ ...draft, ruleType: 'per_person', value: '3', openEnded: false, toMonth: '2026-12' })).toMatchObject({ per_person_value: 3, to_month: '2026-12' });
    expect(creationRequest({ ...draft, ruleType: 'copy_previous', value: '' })).not.toHaveProperty('monthly_value');
    const incomplete: [string, Partial<CreationDraft>][] = [
      ['no apartment', { apartmentIds: [] }],
      ['no utility', { utilityTypeId: '' }],
      ['unreadable quantity', { value: 'patru' }],
      ['negative quantity', { value: '-1' }],
      ['25 months', { ruleType: 'average', value: '25' }],
      ['half a month', { ruleType: 'average', value: '2,5' }],
      ['end before start', { openEnded: false, toMonth: '2026-02' }],
    ];
    for (const [what, over] of incomplete) expect(creationRequest({ ...draft, ...over }), what).toBeNull();
  });

  it('offers "Creează 7 convenții" for 3 of 10 in conflict only once they are skipped', () => {
    const preview = readPreview({ rows: [], count: 10, with_reading: 0, conflicts: 3, total_quantity: 28 });
    const state = { complete: true, reasonOk: true, preview, previewFailed: false, previewLoading: false, skipConflicts: false };
    expect(creatableCount(preview)).toBe(7);
    expect(createLabel(7)).toBe('Creează 7 convenții');
    expect(createLabel(1)).toBe('Creează 1 convenție');
    expect(createLabel(0)).toBe('Creează');
    expect(canCreate(state)).toBe(false);
    expect(canCreate({ ...state, skipConflicts: true })).toBe(true);
    expect(canCreate({ ...state, skipConflicts: true, reasonOk: false })).toBe(false);
    expect(canCreate({ ...state, skipConflicts: true, previewFailed: true })).toBe(false);
    const allInConflict = readPreview({ rows: [], count: 3, conflicts: 3 });
    expect(canCreate({ ...state, preview: allInConflict, skipConflicts: true })).toBe(false);
  });

  it('selects the shown apartments without reading or convention, those without a meter included', () => {
    const shown: SheetApartment[] = ['1', '2', '3', '4'].map((id) => ({ id, number: id, building: null, staircase: null, active: true }));
    const states = new Map([['1', 'reading'], ['2', 'convention'], ['3', 'missing']]);
    expect(withoutReading(shown, states)).toEqual(['3', '4']);
    expect(withoutReading(shown.slice(0, 2), states)).toEqual([]);
  });
});

describe('editing', () => {
  it('sends the end as the month\'s last day and no value for an automatic convention', () => {
    const manual = convention({ rule_type: 'average', average_months: 6 });
    const d = { ...editDraft(manual, '2026-03'), openEnded: false, toMonth: '2028-02', value: '3,6' };
    expect(editBody(manual, d).body).toEqual({ reason: 'Contor defect', approved_by: 'AGA 12.03.2026', approved_at: '2026-03-12', valid_until: '2028-02-29', average_months: 4 });
    const auto = convention({ is_auto: true, auto_source: 'avg_6m', rule_type: 'average', reason: null, approved_by: null, approved_at: null });
    const body = editBody(auto, { ...editDraft(auto, '2026-03'), reason: 'Recalculată lunar' }).body!;
    expect(Object.keys(body).sort()).toEqual(['approved_at', 'approved_by', 'reason', 'valid_until']);
    expect(body.valid_until).toBeNull();
    expect(editBody(manual, { ...d, value: 'x', reason: 'ab' }).problems).toEqual({
      value: 'Introdu un număr, 0 sau mai mare.',
      reason: 'Motivul e obligatoriu (cel puțin 3 caractere).',
    });
    expect(editBody(manual, { ...d, toMonth: '2025-12' }).problems.toMonth).toBe('Luna de sfârșit e înaintea celei de început.');
  });
});
