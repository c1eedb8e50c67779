import { describe, expect, it } from 'vitest';
import {
  batches, correctionBody, cursorAfterVerify, formatIndex, monthChoices, ocrDiffers, rejectTitle, remindQuestion,
  runCleanRounds, verifiedToast, windowBody, windowRowsValid, type BulkRound, type WindowForm,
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
