import { describe, expect, it } from 'vitest';
import {
  bannerText, closedText, historyText, lastIndexText, maySend, meterHeading, meterSubline, offersReset, readAssessment, readPortal,
  readTypedIndex, submissionText, type Meter,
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
