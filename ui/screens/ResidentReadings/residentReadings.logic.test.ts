import { describe, expect, it } from 'vitest';
import {
  bannerText, closedText, confidenceBadge, historyText, lastIndexText, mayPropose, maySend, meterHeading, meterSubline, offersReset,
  proposalBody, proposalValueError, readAssessment, readPhotoReading, readPortal, readTypedIndex, ruleText, startMonths, submissionText,
  typedIndexText, validityText, type Meter, type ProposalForm,
} from './residentReadings.logic';

const meter = (over: Partial<Meter> = {}): Meter => ({
  id: '7', name: '', serial: '', location: '', utility: 'Apă rece', unit: 'mc',
  window: { open: true, message: '', nextOpenDate: '' }, last: { index: 120.5, year: 2026, month: 2 }, submission: null, ...over,
});

describe('the typed index', () => {
  it.each([
    ['1234,5', 1234.5],
    [' 12 345,5 ', 12345.5],
    ['-3', -3],
    ['7.', 7],
    ['1.234,5', null], // the comma becomes a second point
    ['1,2,3', null],
    ['abc', null],
    ['', null],
    ['1e3', null],
  ])('%j reads as %j', (typed, value) => {
    expect(readTypedIndex(typed)).toBe(value);
  });
});

describe('a meter card', () => {
  it('names the utility and the place, then the meter and its serial', () => {
    expect(meterHeading(meter({ location: 'baie_mare' }))).toBe('Apă rece · baie mare');
    expect(meterHeading(meter({ location: 'altul' }))).toBe('Apă rece');
    expect(meterHeading(meter({ utility: '', location: '' }))).toBe('Contor');
    expect(meterSubline(meter({ name: 'Apometru', serial: 'AR-1' }))).toBe('Apometru · Serie AR-1');
    expect(meterSubline(meter())).toBe('Fără serie înregistrată');
    expect(meterSubline(meter({ name: 'Apă rece', serial: 'AR-1' }))).toBe('Serie AR-1');
    expect(lastIndexText(meter())).toBe('120,5 mc din 02/2026');
    expect(lastIndexText(meter({ last: { index: null, year: null, month: null } }))).toBe('nicio citire încă');
  });

  it('says what became of this month\'s submission, the corrected index first', () => {
    const base = { id: '1', index: 130, finalIndex: null, createdAt: '2026-03-10T09:00:00+02:00', rejectionReason: '', year: 2026, month: 3, photo: false, utility: '', unit: 'mc' };
    expect(submissionText({ ...base, status: 'submitted' }, 'mc').lines).toEqual(['Ai transmis 130 mc · 10.03.2026', 'Așteaptă verificarea administratorului.']);
    const corrected = submissionText({ ...base, status: 'corrected', finalIndex: 128.25 }, 'mc');
    expect(corrected.lines).toEqual(['Ai transmis 128,25 mc · 10.03.2026', 'Administratorul a corectat indexul la 128,25 mc.']);
    const rejected = submissionText({ ...base, status: 'rejected', rejectionReason: 'Poza nu se vede' }, 'mc');
    expect(rejected).toEqual({ lines: ['Ai transmis 130 mc · 10.03.2026', 'Respins: Poza nu se vede. Poți transmite din nou.'], tone: 'danger' });
    expect(historyText({ ...base, status: 'verified', photo: true, utility: 'Apă caldă' })).toBe('Apă caldă · 130 mc · 03/2026 · trimis 10.03.2026 · cu poză');
  });

  it.each([
    ['open', meter(), true, false, null],
    ['switched off by the association', meter(), false, false, 'Asociația a oprit transmiterea indexului din aplicație. Contactează administratorul.'],
    ['closed until a date', meter({ window: { open: false, message: 'x', nextOpenDate: '2026-04-20' } }), true, false, 'Fereastra de transmitere e închisă. Se deschide pe 20.04.2026.'],
    ['closed with a message', meter({ window: { open: false, message: 'Revino pe 20.', nextOpenDate: '' } }), true, false, 'Revino pe 20.'],
    ['closed, but for a meter manager', meter({ window: { open: false, message: '', nextOpenDate: '' } }), false, true, null],
  ])('a form that is %s', (_name, m, enabled, manager, expected) => {
    expect(closedText(m, enabled, manager)).toBe(expected);
  });

  it('tells the administration it may always send while the window is closed', () => {
    expect(bannerText({ open: false, message: 'Revino pe 20.', nextOpenDate: '' }, true)).toEqual({
      text: 'Transmiterea este închisă. Revino pe 20. Ca administrator poți transmite oricând.', tone: 'warn',
    });
    expect(bannerText({ open: true, message: '', nextOpenDate: '' }, true).text).toBe('Transmiterea este deschisă.');
  });
});

describe('sending', () => {
  const lower = readAssessment({ consumption: null, problems: [{ code: 'index_lower', message: 'Sub ultimul index', blocking: true }], blocking: true });
  const fine = readAssessment({ consumption: 4, problems: [], blocking: false });

  it('offers the reset for a value under the last index or a missing reason, and keeps it once ticked', () => {
    expect(offersReset(lower, false)).toBe(true);
    expect(offersReset(readAssessment({ problems: [{ code: 'reset_reason_required', blocking: true }] }), false)).toBe(true);
    expect(offersReset(fine, false)).toBe(false);
    expect(offersReset(null, true)).toBe(true);
  });

  it.each([
    ['a readable value assessed without a block', true, false, '130', fine, true],
    ['a blocking assessment', true, false, '1', lower, false],
    ['no assessment yet', true, false, '130', null, false],
    ['an unreadable value', true, false, '1.234,5', fine, false],
    ['a send already running', true, true, '130', fine, false],
    ['a closed form', false, false, '130', fine, false],
  ])('%s', (_name, open, busy, typed, a, expected) => {
    expect(maySend(open, busy, typed, a)).toBe(expected);
  });
});

it('reads the portal answer whole or wrapped', () => {
  const p = readPortal({ data: { apartment_id: 5, apartment: { number: '5', building: 'Bloc Demo' }, apartments: [{ id: 5, number: '5' }], meters: [{ id: 9, utility: { name: 'Apă rece', unit: 'mc' }, last: { index_value: '12.5' } }] } });
  expect(p.apartmentNumber).toBe('5');
  expect(p.meters[0]).toMatchObject({ id: '9', utility: 'Apă rece', unit: 'mc', window: { open: true } });
  expect(p.meters[0].last.index).toBe(12.5);
  expect(p.submitEnabled).toBe(true);
});

describe('conventions and proposals', () => {
  it.each([
    [{ ruleType: 'fixed', monthlyValue: 4.5, perPersonValue: null, averageMonths: null, unit: 'mc' }, '4,5 mc / lună'],
    [{ ruleType: 'per_person', monthlyValue: null, perPersonValue: 3.2, averageMonths: null, unit: 'mc' }, '3,2 mc / persoană / lună'],
    [{ ruleType: 'average', monthlyValue: null, perPersonValue: null, averageMonths: 12, unit: 'mc' }, 'Automat: media ultimelor 12 luni'],
    [{ ruleType: 'average', monthlyValue: null, perPersonValue: null, averageMonths: null, unit: 'mc' }, 'Automat: media ultimelor 6 luni'],
    [{ ruleType: 'fixed', monthlyValue: 2, perPersonValue: null, averageMonths: null, unit: '' }, '2 / lună'],
  ])('rule %j reads %s', (rule, text) => expect(ruleText(rule)).toBe(text));

  it('words the validity with or without an end', () => {
    expect(validityText('2026-04-01', '2027-03-31')).toBe('din 01.04.2026 până la 31.03.2027');
    expect(validityText('2026-04-01', '')).toBe('din 01.04.2026, fără dată de sfârșit');
  });

  it('offers the current month and the eleven after it, across the year', () => {
    const months = startMonths(2026, 11);
    expect(months).toHaveLength(12);
    expect(months[0]).toEqual({ value: '2026-11', label: 'Noiembrie 2026' });
    expect(months[2]).toEqual({ value: '2027-01', label: 'Ianuarie 2027' });
    expect(months[11].value).toBe('2027-10');
  });

  const form = (over: Partial<ProposalForm> = {}): ProposalForm => ({
    utilityTypeId: '3', ruleType: 'fixed', value: '4,5', averageMonths: '6', fromMonth: '2026-04', months: '12', reason: 'Plecat', ...over,
  });
  it.each([
    ['a complete fixed rule', {}, true, ''],
    ['no utility', { utilityTypeId: '' }, false, ''],
    ['a reason of two letters', { reason: ' ab ' }, false, ''],
    ['a zero quantity', { value: '0' }, false, 'Scrie o cantitate validă, mai mare de 0 (ex. 4,5).'],
    ['an unreadable quantity', { value: '1.234,5' }, false, 'Scrie o cantitate validă, mai mare de 0 (ex. 4,5).'],
    ['no quantity yet', { value: '' }, false, ''],
    ['the average needs no quantity', { ruleType: 'average' as const, value: '' }, true, ''],
  ])('%s', (_name, over, allowed, message) => {
    expect(mayPropose(form(over))).toBe(allowed);
    expect(proposalValueError(form(over))).toBe(message);
  });

  it('sends only the value its rule uses', () => {
    expect(proposalBody('5', form())).toEqual({
      apartment_id: '5', utility_type_id: '3', rule_type: 'fixed', monthly_value: 4.5, from_month: '2026-04', months: 12, reason: 'Plecat',
    });
    const average = proposalBody('5', form({ ruleType: 'average', averageMonths: '3' }));
    expect(average.average_months).toBe(3);
    expect(average).not.toHaveProperty('monthly_value');
  });
});

describe('the photo reading', () => {
  it.each([
    [74, 'warn'],
    [74.6, 'ok'],
    [75, 'ok'],
    [100, 'ok'],
  ])('confidence %d is shown in tone %s', (c, tone) => expect(confidenceBadge(c).tone).toBe(tone));

  it('keeps an unreadable answer without an index and writes a read one with a decimal comma', () => {
    const none = readPhotoReading({ data: { photo_id: 4, readable: false, proposed_index: null, confidence: null, serial_matches: null } });
    expect(none).toMatchObject({ photoId: '4', readable: false, proposedIndex: null, serialMatches: null });
    expect(readPhotoReading({ readable: true, proposed_index: 1234.5, serial_matches: false }).serialMatches).toBe(false);
    expect(typedIndexText(1234.5)).toBe('1234,5');
    expect(typedIndexText(88)).toBe('88');
    expect(typedIndexText(0.1 + 0.2)).toBe('0,3');
  });
});
