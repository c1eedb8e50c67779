import { describe, expect, it } from 'vitest';
import { ApiError } from '../../core/api';
import {
  asksFinalConfirmation,
  deactivateBody,
  failureText,
  groupMeters,
  isJumpRefusal,
  lastReadingText,
  meterBody,
  parseMeter,
  parseUtilityTypes,
  readingBody,
  replaceBody,
  replaceDefaults,
  retiredText,
  validateDeactivate,
  validateMeterForm,
  validateReading,
  validateReplace,
  verificationMark,
  yearOptions,
  type Meter,
  type MeterForm,
} from './meters.logic';

const TODAY = '2026-12-15';
const meter = (over: Record<string, unknown> = {}) =>
  parseMeter({ id: 7, utility_type_id: 1, serial_number: 'AR-1', initial_index: 10, is_active: true, ...over }) as Meter;

describe('utility types', () => {
  it('sorts named types by Romanian collation and generic ones last, with default labels and units', () => {
    const types = parseUtilityTypes([
      { id: 1, name: 'Contor 2', unit: '' },
      { id: 2, name: 'gaz', unit: 'mc' },
      { id: 3, name: 'Apă rece', unit: 'mc' },
      { id: 4, name: 'Energie termică', unit: 'Gcal' },
      { id: 5, name: '  ', unit: null },
      { id: 6, name: 'Apă caldă 10', unit: 'mc' },
      { id: 7, name: 'Apă caldă 9', unit: 'mc' },
      { name: 'fără id' },
    ]);
    expect(types.map((t) => `${t.label}/${t.unit}`)).toEqual([
      'Apă caldă 9/mc', 'Apă caldă 10/mc', 'Apă rece/mc', 'Energie termică/Gcal', 'gaz/mc', 'Contor/mc', 'Contor 2/mc',
    ]);
    expect(types.filter((t) => t.generic).map((t) => t.id)).toEqual(['5', '1']);
  });
});

describe('the card', () => {
  it.each([
    ['2026-12-14', 'danger', 'Verificare expirată (14.12.2026)'],
    ['2026-12-16', 'warn', 'Verificare expiră în 1 zi'],
    ['2027-02-13', 'warn', 'Verificare expiră în 60 de zile'],
    ['2027-02-14', 'ok', 'Verificat până la 14.02.2027'],
  ])('marks a verification due on %s', (next, tone, text) => {
    expect(verificationMark(next, TODAY)).toEqual({ tone, text });
  });
  it('has no mark without a date', () => expect(verificationMark('', TODAY)).toBeNull());

  it('says the last reading, or where the first one starts', () => {
    expect(lastReadingText(meter({ latest_reading: { index_value: 1234.5, period: { year: 2026, month: 2 } } }), 'mc'))
      .toBe('Ultimul index 1.234,5 mc · Februarie 2026');
    expect(lastReadingText(meter(), 'mc')).toBe('Nicio citire încă · pornește de la 10');
    expect(lastReadingText(meter({ initial_index: null }), 'mc')).toBe('Nicio citire încă');
  });

  it('groups active meters under their types and keeps the retired ones apart', () => {
    const types = parseUtilityTypes([{ id: 1, name: 'Apă rece' }, { id: 2, name: 'Apă caldă' }]);
    const list = [meter({ id: 1, utility_type_id: 1 }), meter({ id: 2, utility_type_id: 9 }), meter({ id: 3, utility_type_id: 2, is_active: false }),
      meter({ id: 4, utility_type_id: 2 })];
    const { groups, retired } = groupMeters(list, types);
    expect(groups.map((g) => [g.type.label, g.meters.map((m) => m.id)])).toEqual([['Apă caldă', ['4']], ['Apă rece', ['1']], ['Contor', ['2']]]);
    expect(retired.map((m) => m.id)).toEqual(['3']);
  });

  it('tells how a retired meter left', () => {
    const old = meter({ is_active: false, deactivation_reason: '', deactivated_at: '2026-11-25', final_index: 88.25, replaced_by_meter_id: 9 });
    expect(retiredText(old, meter({ id: 9, serial_number: 'AR-2' }))).toBe('Scos din uz · 25.11.2026 · index final 88,25 · înlocuit cu AR-2');
  });
});

describe('the meter form', () => {
  const form: MeterForm = { utilityTypeId: '1', serial: ' AR-9 ', initialIndex: '12,5', installDate: '2026-12-15', location: '',
    calibrationDate: '2026-01-01', nextCalibrationDate: '2031-01-01', status: 'functional', notes: ' ' };
  it.each<[Partial<MeterForm>, string, string]>([
    [{ serial: '  ' }, 'serial', 'Seria contorului este obligatorie.'],
    [{ initialIndex: 'abc' }, 'initialIndex', 'Indexul inițial trebuie să fie un număr, 0 sau mai mare.'],
    [{ initialIndex: '-1' }, 'initialIndex', 'Indexul inițial trebuie să fie un număr, 0 sau mai mare.'],
    [{ nextCalibrationDate: '2025-12-31' }, 'nextCalibrationDate', 'Următoarea verificare nu poate fi înaintea celei curente.'],
    [{ utilityTypeId: '' }, 'utilityTypeId', 'Alege utilitatea.'],
  ])('refuses %o', (change, field, message) => {
    expect(validateMeterForm({ ...form, ...change }, true)).toEqual({ [field]: message });
  });
  it('sends trimmed texts, empty ones as null, the index as a number', () => {
    expect(validateMeterForm(form, true)).toEqual({});
    expect(meterBody(form, '5')).toEqual({ utility_type_id: '1', apartment_id: '5', serial_number: 'AR-9', location: null, status: 'functional',
      install_date: '2026-12-15', calibration_date: '2026-01-01', next_calibration_date: '2031-01-01', notes: null, initial_index: 12.5 });
    expect(meterBody({ ...form, initialIndex: '' }, null)).not.toHaveProperty('apartment_id');
  });
});

describe('replacing a meter', () => {
  it.each([
    ['the current month', { index_value: 120.5, period: { year: 2026, month: 11 } }, '120,5', '2026', '12'],
    ['a later last reading', { index_value: 130, period: { year: 2027, month: 1 } }, '130', '2027', '1'],
    ['no reading', null, '', '2026', '12'],
  ])('proposes the final reading in %s', (_, latest, finalIndex, year, month) => {
    const d = replaceDefaults(meter({ latest_reading: latest }), TODAY);
    expect(d).toMatchObject({ finalIndex, year, month, initialIndex: '0', installDate: TODAY, reason: 'Contor înlocuit' });
  });
  it('checks in the dialog order and sends the old location', () => {
    const d = { ...replaceDefaults(meter(), TODAY), reason: 'ab' };
    expect(validateReplace(d)).toEqual({
      serial: 'Seria contorului nou este obligatorie.',
      finalIndex: 'Indexul final al contorului vechi trebuie să fie un număr, 0 sau mai mare.',
      reason: 'Motivul e obligatoriu (cel puțin 3 caractere).',
    });
    const ok = { ...d, serial: 'AR-2', finalIndex: '1.250,5', reason: 'Defect' };
    expect(validateReplace(ok)).toEqual({});
    expect(replaceBody(ok, meter({ location: 'baie' }), true)).toMatchObject({ final_index: 1250.5, initial_index: 0, year: 2026, month: 12,
      location: 'baie', confirm_jump: true });
  });
});

describe('taking out of use and one reading', () => {
  it('needs a reason and a readable final index, sent in the current month', () => {
    expect(validateDeactivate({ reason: ' x ', finalIndex: '-2' })).toEqual({
      reason: 'Motivul e obligatoriu (cel puțin 3 caractere).', finalIndex: 'Indexul final trebuie să fie un număr, 0 sau mai mare.' });
    expect(deactivateBody({ reason: 'Demontat', finalIndex: '' }, TODAY)).toEqual({ reason: 'Demontat' });
    expect(deactivateBody({ reason: 'Demontat', finalIndex: '5,5' }, TODAY)).toEqual({ reason: 'Demontat', final_index: 5.5, year: 2026, month: 12 });
  });
  it('reads an index or a consumption', () => {
    expect(validateReading({ year: '2026', month: '12', mode: 'consumption', value: '' })).toEqual({ value: 'Introdu consumul (0 sau mai mare).' });
    expect(validateReading({ year: '2026', month: '12', mode: 'index', value: '-1' })).toEqual({ value: 'Introdu indexul (0 sau mai mare).' });
    expect(readingBody({ year: '2026', month: '12', mode: 'consumption', value: '9,75' }, false)).toEqual({ year: 2026, month: 12, consumption: 9.75 });
    expect(readingBody({ year: '2026', month: '3', mode: 'index', value: '130.25' }, true)).toEqual({ year: 2026, month: 3, index_value: 130.25, confirm_jump: true });
    expect(yearOptions(TODAY)).toEqual([2027, 2026, 2025, 2024]);
  });
});

describe('refusals', () => {
  const jump = new ApiError('Consum mare.', 422, { message: 'Consum mare. Verifică indexul; dacă e corect, confirmă valoarea.', code: 'jump_large',
    errors: { consumption: ['Consum de 400 mc. Verifică indexul; dacă e corect, confirmă valoarea.'] } });
  it.each([
    [jump, 'Consum de 400 mc. Verifică indexul; dacă e corect, confirmă valoarea.', true],
    [new ApiError('x', 422, { message: 'Indexul nou e sub cel anterior.' }), 'Indexul nou e sub cel anterior.', false],
    [new ApiError('x', 500, {}), 'Salvarea a eșuat.', false],
    [new Error('Rețea'), 'Rețea', false],
  ])('shows the first field message, the body message or the fallback', (error, text, isJump) => {
    expect(failureText(error, 'Salvarea a eșuat.')).toBe(text);
    expect(isJumpRefusal(error)).toBe(isJump);
  });
  it('offers the final-index confirmation on the service wording only', () => {
    expect(asksFinalConfirmation('Indexul DEPĂȘEȘTE SEMNIFICATIV media')).toBe(true);
    expect(asksFinalConfirmation('Consum de 500 mc. Verifică indexul; dacă e corect, confirmă valoarea.')).toBe(true);
    expect(asksFinalConfirmation('Seria există deja.')).toBe(false);
  });
});
