import { describe, expect, it } from 'vitest';
import {
  batches, correctionBody, cursorAfterVerify, formatIndex, monthChoices, ocrDiffers, rejectTitle, remindQuestion,
  runCleanRounds, verifiedToast, windowBody, windowRowsValid, type BulkRound, type WindowForm,
  DEFAULT_QUEUE_FILTERS, activeQueueFilters, appendPage, bulkFilters, photoCaption, proposalRule, proposalStatus, queueQuery,
  signalsOf, stepCursor, wantsNextPage, withFilter,
} from './readingReview.logic';

describe('the cursor after a verification', () => {
  const rows = [
    { id: 'a', status: 'submitted' },
    { id: 'b', status: 'verified' },
    { id: 'c', status: 'in_review' },
    { id: 'd', status: 'rejected' },
    { id: 'e', status: 'submitted' },
  ];
  it.each([
    ['a', 'c'], // skips a verified row below
    ['c', 'e'],
    ['e', 'c'], // the last row moves up to the nearest pending one
    ['zz', null],
  ])('verifying %s moves to %s', (id, expected) => {
    expect(cursorAfterVerify(rows, id)).toBe(expected);
  });
  it('has nowhere to go when the row was the only pending one', () => {
    expect(cursorAfterVerify([{ id: 'x', status: 'submitted' }, { id: 'y', status: 'verified' }], 'x')).toBeNull();
  });
});

describe('the correction dialog', () => {
  const form = { finalIndex: '', reason: '', reset: false, confirmJump: false };
  it.each([
    // written, typed index, reason → outcome
    [120.5, '120,5004', '', { ok: true, changed: false, body: { confirm_jump: false, reset: false } }],
    [120.5, '120.5', '  ', { ok: true, changed: false, body: { confirm_jump: false, reset: false } }],
    [120.5, '121,5', 'cifră greșită', { ok: true, changed: true, body: { confirm_jump: false, reset: false, index_value: 121.5, reason: 'cifră greșită' } }],
    [120.5, '121,5', 'ab', { ok: false, field: 'reason' }],
    [120.5, 'abc', '', { ok: false, field: 'finalIndex' }],
    [120.5, '-1', 'motiv', { ok: false, field: 'finalIndex' }],
  ])('written %s, typed %s', (written, finalIndex, reason, expected) => {
    expect(correctionBody(written, { ...form, finalIndex, reason })).toMatchObject(expected);
  });
  it('sends the jump confirmation and the reset as chosen', () => {
    const r = correctionBody(10, { finalIndex: '10', reason: '', reset: true, confirmJump: true });
    expect(r).toEqual({ ok: true, changed: false, body: { confirm_jump: true, reset: true } });
  });
});

describe('the clean bulk run', () => {
  const script = (answers: BulkRound[]) => {
    let i = 0;
    return { round: async () => answers[Math.min(i++, answers.length - 1)], calls: () => i };
  };
  it('stops after a round that verified none even though some remain', async () => {
    const s = script([
      { verified: 3, failed: [{ id: 'f1', message: 'Salt mare' }], remaining: 2 },
      { verified: 0, failed: [{ id: 'f1', message: 'Salt mare' }, { id: 'f2', message: 'Index mai mic' }], remaining: 2 },
      { verified: 5, failed: [], remaining: 0 },
    ]);
    const out = await runCleanRounds(s.round);
    expect(s.calls()).toBe(2);
    expect(out).toEqual({ verified: 3, rounds: 2, failed: [{ id: 'f1', message: 'Salt mare' }, { id: 'f2', message: 'Index mai mic' }] });
  });
  it('stops when nothing remains, and after 60 rounds at most', async () => {
    const done = script([{ verified: 2, failed: [], remaining: 0 }]);
    expect((await runCleanRounds(done.round)).rounds).toBe(1);
    const endless = script([{ verified: 1, failed: [], remaining: 9 }]);
    const progress: number[] = [];
    const out = await runCleanRounds(endless.round, (n) => progress.push(n));
    expect([endless.calls(), out.verified, progress.at(-1)]).toEqual([60, 60, 60]);
  });
  it('sends ticked ids in calls of at most 200', () => {
    const ids = Array.from({ length: 401 }, (_, i) => String(i));
    expect(batches(ids).map((b) => b.length)).toEqual([200, 200, 1]);
  });
});

describe('the window form', () => {
  const base: WindowForm = {
    mode: 'per_type',
    rows: [{ key: 'apa-rece', label: 'Apă rece', start: '1', end: '7' }, { key: 'gaz', label: 'Gaz', start: '25', end: '32' }],
    autoAccept: false, tolerance: '', reminders: false, reminderDays: '',
  };
  it('keeps saving disabled with day 32 and says why under the field', () => {
    expect(windowRowsValid(base.rows)).toBe(false);
    expect(windowBody(base)).toEqual({ ok: false, errors: { 'gaz.end': 'Ziua trebuie să fie între 1 și 31.' } });
    expect(windowRowsValid([{ key: 'all', label: '', start: '0', end: '7,5' }])).toBe(false);
  });
  it('refuses an unreadable tolerance or day count instead of saving 0', () => {
    const r = windowBody({ ...base, rows: [base.rows[0]], autoAccept: true, tolerance: 'x', reminders: true, reminderDays: 'trei' });
    expect(r.ok ? [] : Object.keys(r.errors).sort()).toEqual(['reminderDays', 'tolerance']);
  });
  it('writes one period per utility plus "all", and the portal rules', () => {
    const r = windowBody({ ...base, rows: [base.rows[0]], autoAccept: true, tolerance: '0,5', reminders: true, reminderDays: '2' });
    expect(r).toEqual({ ok: true, body: {
      mode: 'per_type',
      periods: { 'apa-rece': { start_day: 1, end_day: 7 }, all: { start_day: 1, end_day: 31 } },
      portal: { auto_accept_within_tolerance: true, auto_accept_tolerance: 0.5, reminders_enabled: true, reminder_days_before_close: 2 },
    } });
  });
});

describe('texts', () => {
  it.each([
    [1, '1 citire verificată', 'Respinge citirea', 'Trimiți memento la 1 apartament?'],
    [3, '3 citiri verificate', 'Respinge 3 citiri', 'Trimiți memento la 3 apartamente?'],
    [20, '20 de citiri verificate', 'Respinge 20 de citiri', 'Trimiți memento la 20 de apartamente?'],
  ])('%s', (n, verified, reject, remind) => {
    expect([verifiedToast(n), rejectTitle(n), remindQuestion(n)]).toEqual([verified, reject, remind]);
  });
  it('shows indexes with up to three decimals and OCR only beyond rounding', () => {
    expect([formatIndex(1234.5), formatIndex(null), formatIndex(0.1239)]).toEqual(['1234,5', '—', '0,124']);
    expect([ocrDiffers(10, 10.0004), ocrDiffers(10, 10.001), ocrDiffers(10, null)]).toEqual([false, true, false]);
  });
  it('offers next month and the fourteen before it', () => {
    const months = monthChoices(new Date(2026, 11, 16));
    expect([months.length, months[0], months[1], months[14]]).toEqual([15, { year: 2027, month: 1 }, { year: 2026, month: 12 }, { year: 2025, month: 11 }]);
  });
});

describe('the queue filters', () => {
  it('clears the staircase when the building changes, and counts what differs from the defaults', () => {
    const chosen = { ...DEFAULT_QUEUE_FILTERS, buildingId: '1', staircaseId: '4' };
    expect(withFilter(chosen, 'buildingId', '2')).toMatchObject({ buildingId: '2', staircaseId: '' });
    expect(withFilter(chosen, 'buildingId', '1').staircaseId).toBe('4');
    expect(activeQueueFilters(DEFAULT_QUEUE_FILTERS)).toBe(0);
    expect(activeQueueFilters({ ...DEFAULT_QUEUE_FILTERS, sort: 'received' })).toBe(0);
    expect(activeQueueFilters({ ...chosen, status: '', q: ' 12 ' })).toBe(4);
  });
  it('sends only the filters that are set, and the bulk calls carry them with the month', () => {
    const f = { ...DEFAULT_QUEUE_FILTERS, staircaseId: '4', utilityId: '9', q: '  12 ' };
    expect(queueQuery({ year: 2026, month: 3 }, f, 2)).toEqual({
      year: 2026, month: 3, status: 'pending', anomaly: undefined, building_id: undefined, staircase_id: '4', utility_type_id: '9', sort: 'anomaly', q: '12', per_page: 60, page: 2,
    });
    expect(bulkFilters({ year: 2026, month: 3 }, f)).toEqual({ year: 2026, month: 3, staircase_id: 4, utility_type_id: 9, q: '12' });
  });
});

describe('paging and the cursor', () => {
  it.each([
    // cursor index, loaded, page, last page → next page wanted
    [44, 60, 1, 3, false],
    [45, 60, 1, 3, true],
    [59, 60, 3, 3, false], // nothing after the last page
    [0, 10, 1, 2, true],
  ])('cursor at %i of %i (page %i of %i) → %s', (at, loaded, page, last, expected) => {
    expect(wantsNextPage(at, loaded, page, last)).toBe(expected);
  });
  it('appends a later page without the rows already shown', () => {
    expect(appendPage([{ id: 1 }, { id: 2 }], [{ id: 2 }, { id: 3 }]).map((r) => r.id)).toEqual([1, 2, 3]);
  });
  it.each([
    [null, 1, 'a'],
    ['a', 1, 'b'],
    ['c', 1, 'c'], // stays on the last loaded row
    ['a', -1, 'a'],
    ['gone', -1, 'a'],
  ] as const)('from %s, step %i → %s', (cursor, step, expected) => {
    expect(stepCursor(['a', 'b', 'c'], cursor, step)).toBe(expected);
  });
});

describe('texts of a row', () => {
  it.each([
    [120.5, null, null, 'Index scris: 120,5'],
    [120.5, 121.5, null, 'Index scris: 120,5 · citit din poză: 121,5'],
    [120.5, 121.5, 87, 'Index scris: 120,5 · citit din poză: 121,5 (încredere 87%)'],
  ])('photo caption of %s, OCR %s, confidence %s', (index, ocr, confidence, expected) => {
    expect(photoCaption(index, ocr, confidence)).toBe(expected);
  });
  it('shows a rejection before flags, counts flags, and lists both in the tooltip', () => {
    expect(signalsOf('rejected', ['Salt mare'], 'poza neclară')).toEqual({ badge: 'respins', tone: 'danger', line: 'poza neclară', tooltip: 'Salt mare\nRespins: poza neclară' });
    expect(signalsOf('submitted', ['Salt mare'], null)).toMatchObject({ badge: '1 semnal', line: 'Salt mare' });
    expect(signalsOf('submitted', ['a', 'b'], null).badge).toBe('2 semnale');
    expect(signalsOf('submitted', [], null)).toMatchObject({ badge: null, line: '—' });
  });
  it.each([
    [{ rule_type: 'fixed', monthly_value: 4.5, unit: 'mc' }, '4,5 mc / lună'],
    [{ rule_type: 'per_person', per_person_value: 3.2, unit: 'mc' }, '3,2 mc / persoană / lună'],
    [{ rule_type: 'average', average_months: null }, 'Automat: media ultimelor 6 luni'],
    [{ rule_type: 'fixed', monthly_value: 2 }, '2 / lună'],
  ])('proposal rule %o', (p, expected) => expect(proposalRule(p)).toBe(expected));
  it('labels proposal statuses in Romanian', () => {
    expect(['pending', 'approved', 'rejected', 'withdrawn'].map((st) => proposalStatus(st).label)).toEqual(['În așteptare', 'Aprobată', 'Respinsă', 'Retrasă']);
  });
});
