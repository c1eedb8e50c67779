import { describe, expect, it } from 'vitest';
import {
  advice,
  apartmentKey,
  confirmationText,
  detectHeader,
  detectSeparator,
  endMessage,
  evaluateCounts,
  evaluatePersons,
  importApartments,
  indexApartments,
  maskCnp,
  matchInChunks,
  mergeRows,
  ocrRows,
  parsePhone,
  parseSince,
  personsOfRows,
  placeKey,
  readPersons,
  reportCsv,
  samePerson,
  sendAll,
  templateCsv,
  type ImportRow,
  type SendItem,
  type Sender,
} from './personImport.logic';

const TODAY = '2026-03-16';
const apartments = importApartments(
  [
    { id: 1, number: '7', person_count: 2, building: { name: 'A2' }, staircase: { name: '1' }, residents: [
      { id: 11, first_name: 'Ion', last_name: 'Popescu', name: 'Popescu Ion', is_owner: true, quality: 'owner', status: 'active' },
      { id: 12, first_name: 'Ana', last_name: 'Vasile', name: 'Vasile Ana', is_owner: false, quality: 'tenant', status: 'active', move_out_date: '2025-01-31' },
    ] },
    { id: 2, number: '12', person_count: 3, building: { name: 'A2' }, staircase: { name: '1' }, residents: [] },
    { id: 3, number: '12', person_count: 1, building: { name: 'B' }, staircase: { name: '2' }, residents: [] },
    { id: 4, number: '30', person_count: 4, staircase: { name: 'Unică', building: { name: '=Bloc' } }, residents: [] },
  ],
  TODAY,
);
const index = indexApartments(apartments);

const row = (src: number, apartment: string, persons: string, extra: Partial<ImportRow> = {}): ImportRow => {
  const base: ImportRow = {
    src, apartment, building: '', staircase: '', persons, name: '', firstName: '', quality: '', since: '', phone: '',
    candidates: [], problem: null, ...extra,
  };
  const key = apartmentKey(apartment);
  const same = apartments.filter((a) => apartmentKey(a.number) === key);
  if (!extra.candidates) base.candidates = same.map((a) => a.id);
  return base;
};

describe('reading the file', () => {
  it('finds the title row below a heading, here on row 5', () => {
    const rows = [
      ['Asociația de proprietari'], [''], ['Declarații martie 2026'], ['Întocmit: administrator'],
      ['Nr. ap.', 'Bloc', 'Proprietar', 'Nr. persoane'], ['7', 'A2', 'Popescu', '3'],
    ];
    expect(detectHeader(rows)).toEqual({ row: 4, mapping: { apartment: 0, building: 1, persons: 3 }, score: 7 });
    // A bare "Nr." gives way to a later, more specific apartment column; "Nume locatar" is a name.
    expect(detectHeader([['Nr.', 'Apartament', 'Nume locatar', 'Persoane', 'Scara']]).mapping)
      .toEqual({ apartment: 1, name: 2, persons: 3, staircase: 4 });
  });

  it.each([
    ['ap;pers\n1;2\n', ';'],
    ['ap,pers\n1,2\n"a;b;c",3\n', ','],
    ['ap\tpers\n1\t2\n', '\t'],
    ['doar un cuvânt\n', ';'],
  ])('takes the separator of %j', (text, sep) => expect(detectSeparator(text)).toBe(sep));

  it.each([
    ['Ap. 007', '7'], ['apartamentul nr. 12A', '12a'], ['5,00', '5'], ['Nr 0', '0'], ['  14 ', '14'], ['', ''],
  ])('normalises the apartment %j to %j', (text, key) => expect(apartmentKey(text)).toBe(key));

  it.each([
    ['Bl. A2', 'a2'], ['Blocul 02', '2'], ['Sc. B', 'b'], ['—', ''], ['Scara Unică', 'unica'],
  ])('normalises the place %j to %j', (text, key) => expect(placeKey(text)).toBe(key));

  it('matches in chunks of 400, with the building narrowing a number found twice, and stops when stale', async () => {
    const rows = Array.from({ length: 900 }, (_, i) => ({ src: i + 2, cells: ['Ap. 12', i % 2 ? 'Bl. A2' : '', '3'] }));
    let pauses = 0;
    const out = await matchInChunks(rows, { apartment: 0, building: 1, persons: 2 }, index, () => true, async () => { pauses++; });
    expect(pauses).toBe(2);
    expect(out![0].candidates).toEqual(['2', '3']);
    expect(out![1].candidates).toEqual(['2']);
    let alive = true;
    const stale = await matchInChunks(rows, { apartment: 0 }, index, () => alive, async () => { alive = false; });
    expect(stale).toBeNull();
    const [missing, unknown, elsewhere] = await matchInChunks(
      [{ src: 2, cells: ['', 'A2'] }, { src: 3, cells: ['99', ''] }, { src: 4, cells: ['7', 'B'] }], { apartment: 0, building: 1 }, index, () => true,
    ) as ImportRow[];
    expect([missing.problem, unknown.problem, elsewhere.problem]).toEqual([
      'Lipsește numărul apartamentului.', 'Niciun apartament cu acest număr în asociație.', 'Numărul există, dar nu în blocul sau scara indicate.',
    ]);
  });
});

describe('values and statuses', () => {
  it.each([
    ['3', { kind: 'value', value: 3 }],
    [' 1 2 ', { kind: 'value', value: 12 }],
    ['', { kind: 'blank' }],
    ['2,5', { kind: 'invalid', reason: 'Numărul de persoane trebuie să fie întreg.' }],
    ['51', { kind: 'invalid', reason: 'Numărul de persoane nu poate depăși 50.' }],
    ['-1', { kind: 'invalid', reason: 'Numărul de persoane nu poate fi negativ.' }],
    ['trei', { kind: 'invalid', reason: '„trei" nu este un număr.' }],
    ['0x10', { kind: 'invalid', reason: '„0x10" nu este un număr.' }],
  ])('reads the persons value %j', (text, reading) => expect(readPersons(text)).toEqual(reading));

  it('gives every status in its order, and duplicates for an apartment reached twice', () => {
    const ocrLow = { confidence: 0.6, page: 1, snippet: '', low: true, names: [] };
    const rows = [
      row(2, '7', '5', { building: 'Bl. A2' }),      // ready
      row(3, '12', '4'),                              // ambiguous (two apartments 12)
      row(4, '99', '1', { problem: 'Niciun apartament cu acest număr în asociație.' }),
      row(5, '30', '2,5'),                            // invalid
      row(6, '30', ''),                               // blank (but 30 also on row 5: duplicate)
      row(7, '12', '3', { candidates: ['2'] }),       // unchanged in the current month
      row(8, '12', '2', { candidates: ['3'], ocr: ocrLow }),  // confirm
      row(9, '12', '2', { candidates: ['3'], ocr: ocrLow }),  // excluded below
    ];
    const overrides = new Map([[9, { excluded: true }]]);
    const statuses = (current: boolean) => evaluateCounts(rows, overrides, index, current).map((c) => c.status);
    expect(statuses(true)).toEqual(['ready', 'ambiguous', 'notfound', 'duplicate', 'duplicate', 'unchanged', 'confirm', 'excluded']);
    // For a past month the same value as today's is sent.
    expect(statuses(false)[5]).toBe('ready');
    const evaluated = evaluateCounts(rows, new Map([[8, { confirmed: true }], [9, { excluded: true }]]), index, true);
    expect(evaluated[6].status).toBe('ready');
    expect(evaluated[3].message).toBe('Apare și pe rândul 6. Păstrează un singur rând.');
    // A value typed for a low-confidence row counts as looked at; choosing the apartment settles an ambiguous row.
    expect(evaluateCounts([rows[6]], new Map([[8, { persons: '2' }]]), index, true)[0].status).toBe('ready');
    expect(evaluateCounts([rows[1]], new Map([[3, { apartmentId: '3' }]]), index, false)[0].status).toBe('ready');
  });

  it('merges rows of one apartment read from a scan: 3 and 3 become one, 3 and 4 stay two duplicates', () => {
    const scan = (src: number, persons: string, page: number) =>
      row(src, '12', persons, { building: 'A2', candidates: ['2'], ocr: { confidence: 0.9 + src / 100, page, snippet: `r${src}`, low: false, names: [] } });
    const same = mergeRows([scan(1, '3', 1), scan(2, '3', 2)]);
    expect(same).toHaveLength(1);
    expect(same[0]).toMatchObject({ persons: '3', ocr: { confidence: 0.91, page: 1, snippet: 'r1 · r2' } });
    expect(same[0].parts!.map((p) => p.src)).toEqual([1, 2]);
    const differ = mergeRows([scan(1, '3', 1), scan(2, '4', 1)]);
    expect(differ).toHaveLength(2);
    expect(evaluateCounts(differ, new Map(), index, false).map((c) => c.status)).toEqual(['duplicate', 'duplicate']);
    // Without values, the count is the number of distinct people named.
    const named = mergeRows([row(1, '12', '', { candidates: ['2'], name: 'Pop Ana; Pop Dan' }), row(2, '12', '', { candidates: ['2'], name: 'pop ana' })]);
    expect(named[0].persons).toBe('2');
  });

  it('keeps only the association\'s candidates of a scan, masks what it read and explains a miss', () => {
    const rows = ocrRows([
      { apartment: '7', persons_count: 3, candidates: [1, 999], confidence: 0.97, page: 2, snippet: 'Ap 7 1850101123456', names: ['Pop Ion'], role: 'family_member', low_confidence: false },
      { apartment: '77', persons_count: null, candidates: [], match: 'notfound', confidence: 0.5, page: 1, low_confidence: true },
      { apartment: '8', candidates: [], match: 'ambiguous' },
    ], index);
    expect(rows[0]).toMatchObject({ candidates: ['1'], persons: '3', ocr: { page: 2, snippet: 'Ap 7 *************', names: ['Pop Ion'] } });
    expect(personsOfRows([rows[0]], 'last-first', 'owner')[0]).toMatchObject({ lastName: 'Pop', firstName: 'Ion', quality: 'family_member', qualityGiven: true });
    expect(rows[1].problem).toBe('Niciun apartament cu acest număr (și bloc/scară) în asociație.');
    expect(rows[2].problem).toBe('Apartamentul nu a fost identificat.');
  });
});

describe('residents in the list', () => {
  it.each([
    ['Popescu Ion', 'Popescu Ionel', false],
    ['Popescu Ion', 'Ion Popescu', true],
    ['Pop Ion Vasile', 'Ion Pop', true],
    ['Pop', 'Pop', false],
  ])('%j and %j are the same person: %s', (a, b, same) => expect(samePerson(a, b)).toBe(same));

  it.each([
    ['2021-05-03T00:00', '2021-05-03'], ['3.5.21', '2021-05-03'], ['03/05/2021', '2021-05-03'], ['31.02.2021', null], ['ieri', null], ['', ''],
  ])('reads the move-in date %j', (text, date) => expect(parseSince(text)).toBe(date));

  it.each([
    ['0722 123 456', '0722123456'], ['+40 (722) 123-456', '+40722123456'], ['1850101123456', null], ['123', null], ['sună-l', null],
  ])('keeps the phone %j as %j', (text, phone) => expect(parsePhone(text)).toBe(phone));

  it('names, qualities and every person status', () => {
    const rows = [
      row(2, '7', '3', { building: 'A2', name: 'Dl. Popescu Ion (titular); Vasile Ana', quality: 'chiriaș' }),
      row(3, '12', '2', { candidates: ['2'], name: 'Ionescu Maria și Ionescu Dan', since: '1.2.2024', phone: '0722 123 456' }),
      row(4, '12', '', { candidates: ['3'], name: 'Marin', firstName: 'Elena' }),
      row(5, '99', '1', { problem: 'x', name: 'Stan Vlad' }),
      row(6, '30', '1', { name: 'Neagu', since: 'mâine' }),
    ];
    const counts = evaluateCounts(rows, new Map(), index, false);
    const people = personsOfRows(rows, 'last-first', 'family_member');
    people.push({ ...people[2], key: 'dup' });
    const result = evaluatePersons(people, counts, new Map([['4-0', { excluded: true }]]));
    expect(result.map((p) => [p.person.full, p.status])).toEqual([
      ['Popescu Ion', 'update'],
      ['Vasile Ana', 'add'],
      ['Ionescu Maria', 'add'],
      ['Ionescu Dan', 'add'],
      ['Marin Elena', 'excluded'],
      ['Stan Vlad', 'noapartment'],
      ['Neagu', 'invalid'],
      ['Ionescu Maria', 'duplicate'],
    ]);
    expect(result[0]).toMatchObject({ residentId: '11', body: { is_owner: false, quality: 'tenant' }, message: 'Există deja; calitatea devine chiriaș.' });
    expect(result[1].message).toBe('Figura ca plecat(ă); se adaugă din nou ca locatar nou.');
    // The first new person of an apartment without residents becomes its primary contact, only the first.
    expect(result[2].body).toEqual({
      first_name: 'Maria', last_name: 'Ionescu', quality: 'family_member', is_owner: false, is_primary_contact: true,
      move_in_date: '2024-02-01', phone: '0722123456',
    });
    expect(result[3].body!.is_primary_contact).toBe(false);
    expect(result[6].message).toBe('Scrie numele și prenumele (cel puțin două cuvinte).');
  });
});

describe('sending', () => {
  const items: SendItem[] = Array.from({ length: 120 }, (_, i) => ({
    id: `c${i}`, kind: 'count', src: i + 2, apartmentId: String(i + 1), apartment: String(i + 1), building: '', staircase: '', value: '2', persons: 2,
  }));

  const fake = (bulk: (n: number) => Promise<unknown>) => {
    const calls = { bulk: 0, single: [] as string[], waits: [] as number[] };
    const sender: Sender = {
      bulk: (list) => bulk(calls.bulk++).then((a) => a ?? { results: list.map((x) => ({ apartment_id: x.apartment_id, ok: true })) }),
      single: async (id) => { calls.single.push(id); },
      addResident: async () => undefined,
      updateResident: async () => undefined,
      wait: async (ms) => { calls.waits.push(ms); },
    };
    return { sender, calls };
  };
  const error = (status: number, body: unknown = {}) => Object.assign(new Error(`HTTP ${status}`), { status, body });

  it('goes item by item for the rest of the run once the bulk call is missing', async () => {
    const { sender, calls } = fake(async () => { throw error(404); });
    const results = new Map<string, string>();
    await sendAll(items, sender, () => false, (id, r) => results.set(id, r.state));
    expect(calls.bulk).toBeLessThanOrEqual(3);  // only the batches already under way asked
    expect(calls.single).toHaveLength(120);
    expect([...results.values()].every((s) => s === 'done')).toBe(true);
  });

  it('retries 429 three times, reads each item of the answer, and cancels what has not started', async () => {
    let n = 0;
    const { sender, calls } = fake(async () => {
      if (n++ < 2) throw error(429);
      return { results: [{ apartment_id: '1', ok: false, error: 'CNP 1850101123456 greșit' }] };
    });
    const results = new Map<string, { state: string; error?: string }>();
    await sendAll(items.slice(0, 2), sender, () => false, (id, r) => results.set(id, r));
    expect(calls.waits).toEqual([1500, 3000]);
    expect(results.get('c0')).toEqual({ state: 'failed', error: 'CNP ************* greșit' });
    expect(results.get('c1')).toEqual({ state: 'failed', error: 'Serverul nu a confirmat acest apartament.' });

    const refused = fake(async () => { throw error(422, { errors: { items: ['Trimite cel puțin o declarație.'] } }); });
    const r2 = new Map<string, { state: string; error?: string }>();
    await sendAll(items.slice(0, 1), refused.sender, () => false, (id, r) => r2.set(id, r));
    expect(r2.get('c0')).toEqual({ state: 'failed', error: 'Trimite cel puțin o declarație.' });

    const r3 = new Map<string, string>();
    await sendAll(items, fake(async () => undefined).sender, () => true, (id, r) => r3.set(id, r.state));
    expect([...r3.values()].every((s) => s === 'cancelled')).toBe(true);
  });

  it('words the end and the confirmation by count', () => {
    expect(endMessage(1, 0, 0, 2026, 3)).toBe('Operația a fost aplicată pentru Martie 2026. Lista din ecran a fost reîncărcată.');
    expect(endMessage(20, 0, 0, 2026, 3)).toBe('Toate cele 20 de operații au fost aplicate pentru Martie 2026. Lista din ecran a fost reîncărcată.');
    expect(endMessage(3, 2, 0, 2026, 3)).toMatch(/^2 operații nu au reușit\./);
    expect(endMessage(3, 0, 4, 2026, 3)).toBe('Trimiterea a fost oprită: 3 aplicate, 4 netrimise. Le poți trimite acum din butonul „Trimite restul".');
    const f = { rows: 9, ready: 1, unchanged: 2, excluded: 1, problems: 3, toConfirm: 1, add: 2, update: 0, personsUnchanged: 0 };
    expect(confirmationText(f, 2026, 3, true)).toBe(
      'Vei modifica 1 apartament pentru Martie 2026 și vei adăuga/actualiza 2 locatari. Celelalte rânduri (3 cu probleme sau neconfirmate, 2 neschimbate sau necompletate, 1 excluse) nu se trimit. Declarațiile existente pentru această lună se suprascriu.',
    );
  });
});

describe('files written', () => {
  it.each([
    ['Apartament negăsit', 'Niciun apartament cu acest număr în asociație.', 'Verifică numărul, blocul și scara în fișier sau alege apartamentul în tabel.'],
    ['Ambiguu', '2 apartamente cu acest număr.', 'Adaugă blocul/scara în fișier sau alege apartamentul în tabel.'],
    ['Duplicat în fișier', 'Apare și pe rândul 4.', 'Lasă un singur rând pentru acest apartament.'],
    ['De confirmat', 'Încredere mică (60%).', 'Deschide „Verifică sursa”, compară cu documentul și confirmă sau corectează valoarea.'],
    ['Eșuat la trimitere', 'Prea multe cereri. Încearcă din nou peste un minut.', 'Serverul a limitat cererile. Așteaptă un minut și apasă „Reîncearcă cele eșuate”.'],
    ['Eșuat la trimitere', 'Nu ai dreptul să modifici acest apartament.', 'Contul tău nu poate modifica acest apartament. Cere unui administrator.'],
    ['Valoare invalidă', 'Numărul de persoane nu poate depăși 50.', 'Corectează valoarea în fișier (sau în tabel) și încearcă din nou.'],
    ['Eșuat la trimitere', 'Eroare necunoscută', 'Reîncearcă. Dacă se repetă, trimite raportul administratorului aplicației.'],
  ])('advises on %s: %s', (category, reason, text) => expect(advice(category, reason)).toBe(text));

  it('masks identity codes and neutralises formulas in the report and the template', () => {
    const csv = reportCsv([{ src: 4, kind: 'Locatar', apartment: '7', building: '=HYPERLINK("x")', staircase: '', value: 'Pop Ion 2850101123456', category: 'Eșuat la trimitere', reason: 'CNP 2850101123456' }]);
    expect(csv).not.toContain('2850101123456');
    expect(csv.split('\r\n')[1]).toContain(`'=HYPERLINK`);
    expect(maskCnp('a 1234567890123 b 01234567890123 c 12345678901234')).toBe('a ************* b 01234567890123 c 12345678901234');
    const template = templateCsv(apartments).split('\r\n');
    expect(template[0]).toBe('Apartament;Bloc;Scară;Proprietar;Nr. persoane;Nume locatar nou;Calitate;Telefon');
    expect(template.slice(1)).toEqual([`30;'=Bloc;Unică;;4;;;`, '7;A2;1;Popescu Ion;2;;;', '12;A2;1;;3;;;', '12;B;2;;1;;;']);
  });
});
