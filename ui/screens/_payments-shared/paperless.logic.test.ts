import { describe, expect, it } from 'vitest';
import {
  PROMO_QUIET_MS, allRowHint, bulkToast, chooseEntry, idsToChange, promoDismissed, readDismissals, readPaperless, withDismissal,
} from './paperless.logic';

const entries = readPaperless({
  data: [
    { apartment_id: 5, number: '5', paperless_slips: false },
    { apartment_id: 9, number: '12A', paperless_slips: true },
  ],
});

describe('the apartment a card talks about', () => {
  it.each([
    ['by number', '12A', null, '9'],
    ['by the current apartment', null, '5', '5'],
    ['a number that is not the user\'s falls back to the current one', '77', '9', '9'],
    ['two apartments and no hint', null, null, null],
    ['a current apartment of someone else', null, '40', null],
  ])('%s', (_name, number, current, expected) => {
    expect(chooseEntry(entries, number, current)?.apartmentId ?? null).toBe(expected);
  });

  it('takes the only apartment when there is one', () => {
    expect(chooseEntry(entries.slice(0, 1), null, null)?.number).toBe('5');
    expect(chooseEntry([], '5', '5')).toBeNull();
  });
});

describe('the invitation put off for 45 days, per association', () => {
  const now = Date.UTC(2026, 2, 16);
  it.each([
    ['just now', { 1: now }, '1', true],
    ['44 days ago', { 1: now - 44 * 86400_000 }, '1', true],
    ['45 days ago', { 1: now - PROMO_QUIET_MS }, '1', false],
    ['in another association', { 2: now }, '1', false],
    ['without an association', { _: now }, null, true],
    ['a time in the future (clock moved back)', { 1: now + 1000 }, '1', false],
  ])('%s', (_name, stored, tenant, hidden) => {
    expect(promoDismissed(stored, tenant, now)).toBe(hidden);
  });

  it('reads what it writes and ignores what it cannot read', () => {
    const written = JSON.stringify(withDismissal({ 2: 5 }, '1', now));
    expect(readDismissals(written)).toEqual({ 1: now, 2: 5 });
    expect(readDismissals('not json')).toEqual({});
    expect(readDismissals('[1,2]')).toEqual({});
    expect(readDismissals('{"1":"soon"}')).toEqual({});
  });
});

describe('the settings rows', () => {
  it('counts and changes only what differs', () => {
    expect(allRowHint(entries)).toBe('1 din 2 fără fluturaș tipărit');
    expect(idsToChange(entries, true)).toEqual(['5']);
    expect(idsToChange(entries, false)).toEqual(['9']);
  });

  it.each([
    [true, 1, 'Fluturașii rămân doar online', '1 apartament'],
    [false, 2, 'Fluturașii tipăriți sunt reactivați', '2 apartamente'],
    [true, 20, 'Fluturașii rămân doar online', '20 de apartamente'],
  ])('toast for %s, %i', (paperless, count, title, description) => {
    expect(bulkToast(paperless, count)).toEqual({ title, description });
  });
});
