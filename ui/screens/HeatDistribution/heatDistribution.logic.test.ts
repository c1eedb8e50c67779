import { describe, expect, it } from 'vitest';
import { methodInfo } from './heatCatalogue';
import {
  DEFAULT_SETTINGS, PREVIEW_MISSING_ROUTE, amountOf, checksFooter, configBody, configChecks, detectEngine, filterError,
  missingReadingNote, missingReadings, monthState, nameAfterMethod, offeredMethods, parseBlock, pasteIntoLines,
  percentChip, previewFailure, priceText, shareOf, readCalculation, readCell, readConfig, readLine, reconciliationView,
  type Building, type Line,
} from './heatDistribution.logic';

const building = (totalSet = '', commonSet = '', loss = ''): Building => ({ totalSet, commonSet, loss });
const line = (id: string, status: Line['status'], values: Line['values'] = {}, hasRepartitor = false): Line => ({
  apartmentId: id, label: `Ap. ${id}`, sort: id, status, hasRepartitor, values,
});
const SET = methodInfo('ordin483_set')!;
const calc = (year: number, month: number) => readCalculation({ id: `${year}-${month}`, period_year: year, period_month: month, total_energy: 1, total_cost: 1 });

describe('heat distribution worked examples', () => {
  it('reads the examples of the configuration and the calculation', () => {
    // 10,5 Gcal and 5.250,00 lei → 500,00 lei per Gcal.
    expect(priceText(amountOf('10,5'), amountOf('5.250,00'))).toBe('Preț rezultat: 500,00 lei pe Gcal');
    expect(priceText(amountOf('0'), amountOf('100'))).toBeNull();
    expect(amountOf('-3')).toBeNull();

    // Typed SET 1000 against components of 1015 → the information check; 1005 → none.
    const lines1015 = [line('1', 'connected', { set_value: 900, useful_area: 50 }), line('2', 'disconnected_pipes', { set_value: 15, useful_area: 50 })];
    const lines1005 = [line('1', 'connected', { set_value: 890, useful_area: 50 }), line('2', 'disconnected_pipes', { set_value: 15, useful_area: 50 })];
    const differs = 'SET-ul asociației diferă de suma componentelor. Diferența se alocă apartamentelor branșate.';
    expect(configChecks('ordin483_set', lines1015, building('1000', '100'), DEFAULT_SETTINGS).map((c) => c.text)).toContain(differs);
    expect(configChecks('ordin483_set', lines1005, building('1000', '100'), DEFAULT_SETTINGS).map((c) => c.text)).not.toContain(differs);

    // A new SET configuration without any SET: an error first, and the association SET sent as 0.
    const bare = [line('1', 'connected', { useful_area: 50 }), line('2', 'connected', { useful_area: 60 })];
    const checks = configChecks('ordin483_set', bare, building(), DEFAULT_SETTINGS);
    expect(checks[0]).toMatchObject({ severity: 'error', text: 'Metoda SET are nevoie de SET-urile din tabelul centralizator (apartamente și spații comune).' });
    expect(configBody(SET, 'SET', bare, building(), DEFAULT_SETTINGS, 'current').total_heated_area).toBe(0);
    expect(checksFooter(checks)).toBe('1 problemă · 1 abatere · vezi pasul „Verificare”');

    // Three pasted lines of two cells into the SET column fill SET and k for three rows.
    const grid = [line('1', 'connected'), line('2', 'connected'), line('3', 'connected'), line('4', 'connected')];
    const pasted = pasteIntoLines(grid, [0, 1, 2, 3], ['useful_area', 'set_value', 'k_factor'], 0, 1, parseBlock('50,5\t1,1\n60\t0,9\n70\t1\n'));
    expect(pasted.map((l) => [l.values.set_value, l.values.k_factor])).toEqual([[50.5, 1.1], [60, 0.9], [70, 1], [undefined, undefined]]);

    // Stored without status and with is_connected 0 → disconnected with pipes.
    expect(readLine({ apartment_id: 5, is_connected: 0 }).status).toBe('disconnected_pipes');
    expect(readLine({ apartment_id: 5, is_connected: '1' }).status).toBe('connected');
    expect(readLine({ apartment_id: 5, status: 'own_boiler', is_connected: 1 }).status).toBe('own_boiler');

    // Legacy engine → the two old methods only.
    expect(offeredMethods('legacy').map((m) => m.value)).toEqual(['set', 'repartitor']);
    expect(offeredMethods('current').some((m) => m.legacy)).toBe(false);
    expect(offeredMethods('current', 'set').map((m) => m.value)).toContain('set');

    // A 405 on the preview → the update message; the calculation stays allowed.
    expect(previewFailure(405, 'Method Not Allowed')).toEqual({ missingRoute: true, text: PREVIEW_MISSING_ROUTE });
    expect(previewFailure(422, 'SQLSTATE[42S02]: table missing')).toEqual({ missingRoute: false, text: 'Nu am putut calcula previzualizarea.' });

    // A difference of 0,01 → danger; 0 → the success line.
    expect(reconciliationView(5250, 0.01)).toEqual({ tone: 'danger', text: 'Diferență față de factură: 0,01 lei.' });
    expect(reconciliationView(5250, 0)).toEqual({ tone: 'ok', text: 'Suma apartamentelor = totalul facturii (5.250,00 lei), la ban.' });

    // A connected line without reading under allocators is counted and noted.
    const readingLines = [line('1', 'connected', {}, true), line('2', 'connected', {}, true), line('3', 'disconnected_pipes')];
    expect(missingReadings(readingLines, { 1: 120 })).toBe(1);
    expect(missingReadingNote('ordin7_repartitoare')).toBe('estimat: media din bloc (art. 8)');
    expect(missingReadingNote('mixt')).toBe('estimat');

    // A legacy March is refused; the current engine offers "Recalculează luna".
    const march = [calc(2026, 3)];
    expect(monthState('legacy', march, 2026, 3).refused).toMatch(/^Luna aleasă are deja un calcul pentru această configurare/);
    expect(monthState('current', march, 2026, 3)).toMatchObject({ refused: null, button: 'Recalculează luna', note: 'Luna aleasă are deja un calcul: se va înlocui cu cel nou.' });
    expect(monthState('current', march, 2026, 4).button).toBe('Calculează');
  });
});

describe('engine detection', () => {
  const withSettings = readConfig({ id: 1, method: 'ordin483_set', settings: {} });
  const bare = readConfig({ id: 2, method: 'set' });
  it.each([
    ['announced 2', 2, [], null, 'current'],
    ['announced 1', 1, [withSettings], null, 'legacy'],
    ['a configuration with settings', undefined, [bare, withSettings], null, 'current'],
    ['configurations without settings', undefined, [bare], null, 'legacy'],
    ['no configuration, probe 405', undefined, [], 405, 'legacy'],
    ['no configuration, probe 404', undefined, [], 404, 'legacy'],
    ['no configuration, probe 422', undefined, [], 422, 'current'],
  ] as const)('%s', (_name, version, configs, probe, engine) => {
    expect(detectEngine(version, configs, probe)).toBe(engine);
  });
});

describe('the configuration sent', () => {
  it('sends the association SET as lines plus common SET when blank, and the old sum on the legacy formula', () => {
    const lines = [line('1', 'connected', { set_value: 50 }), line('2', 'disconnected_no_pipes', { set_value: 7 }), line('3', 'disconnected_pipes', { set_value: 5 })];
    expect(configBody(SET, 'x', lines, building('', '15'), DEFAULT_SETTINGS, 'current').total_heated_area).toBe(70);
    expect(configBody(SET, 'x', lines, building('200', '15'), DEFAULT_SETTINGS, 'current').total_heated_area).toBe(200);
    const legacy = configBody(methodInfo('set')!, 'x', lines, building('', '15'), DEFAULT_SETTINGS, 'legacy');
    expect(legacy.total_heated_area).toBe(62);
    expect(legacy.settings).toBeUndefined();
    expect((legacy.apartments as Record<string, unknown>[])[1]).toEqual({ apartment_id: '2', set_value: 7, is_connected: false, has_repartitor: false });
  });

  it('renames the configuration only while it carries the previous label', () => {
    const free = methodInfo('suprafata_utila')!;
    expect(nameAfterMethod('', null, free, false)).toBe(free.label);
    expect(nameAfterMethod(SET.label, 'ordin483_set', free, false)).toBe(free.label);
    expect(nameAfterMethod('Bloc A', 'ordin483_set', free, false)).toBe('Bloc A');
    expect(nameAfterMethod('', null, free, true)).toBe('');
  });

  it('refuses unreadable and negative cells with a message instead of keeping the old value silently', () => {
    expect(readCell('1.234,5')).toEqual({ ok: true, value: 1234.5 });
    expect(readCell('12.5')).toEqual({ ok: true, value: 12.5 });
    expect(readCell('')).toEqual({ ok: true, value: null });
    expect(readCell('-2')).toEqual({ ok: false, message: 'Valoarea nu poate fi negativă.' });
    expect(readCell('doi')).toMatchObject({ ok: false });
  });

  it('writes shares and chips with at most three and two decimals', () => {
    expect(shareOf(25.41, 1029)).toBe('2,469');
    expect(shareOf(1, 3)).toBe('33,333');
    expect(shareOf(5, 0)).toBe('0');
    expect(percentChip(0.075 * 100)).toBe('7,5%');
    expect(percentChip(200 / 220 * 100)).toBe('90,91%');
  });

  it('keeps raw database errors out of sight', () => {
    expect(filterError('insert into heat_configs failed', 'Nu am putut salva configurarea.')).toBe('Nu am putut salva configurarea.');
    expect(filterError('Connection: refused', 'x')).toBe('x');
    expect(filterError('Dă un nume configurării.', 'x')).toBe('Dă un nume configurării.');
  });
});
