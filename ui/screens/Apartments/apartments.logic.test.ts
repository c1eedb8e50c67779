import { describe, expect, it, vi } from 'vitest';
import {
  activeFilterCount,
  createBody,
  creationMessage,
  deleteConfirmMatches,
  deleteWarnings,
  deriveRow,
  deriveRows,
  deriveStructure,
  EMPTY_FILTERS,
  EMPTY_FORM,
  filterRows,
  formFromRow,
  formWithBuilding,
  formWithStaircase,
  groupRows,
  insertionIndex,
  ledgerView,
  mapServiceErrors,
  newFormDefaults,
  nextSort,
  placeHeader,
  placeShort,
  runCreation,
  sortRows,
  staircaseOptions,
  updateBody,
  validateForm,
  withBuilding,
  type ApartmentForm,
  type ApartmentRecord,
  type CreationCalls,
} from './apartments.logic';

const TODAY = '2025-03-15';

let nextId = 1;
function apt(over: Partial<ApartmentRecord> & { sc?: string | null; bl?: string | null } = {}): ApartmentRecord {
  const { sc = 'A', bl = 'Bloc 1', ...rest } = over;
  const building = bl === null ? null : { id: `b-${bl}`, name: bl };
  return {
    id: String(nextId++),
    number: '1',
    staircase: sc === null ? null : { id: `s-${bl}-${sc}`, name: sc, building },
    building: sc === null ? building : null,
    residents: [],
    ...rest,
  };
}

describe('row derivation', () => {
  it('picks the owner among active residents by the order owner, primary contact, quality, first', () => {
    const cases: [string, ApartmentRecord['residents'], string, number][] = [
      ['owner wins', [{ name: 'Ana' }, { name: 'Ion', is_owner: true }], 'Ion', 1],
      ['moved-out owner is skipped', [{ name: 'Ion', is_owner: true, move_out_date: '2025-03-15' }, { name: 'Ana', is_primary_contact: true }], 'Ana', 0],
      ['future move-out still counts', [{ name: 'Ion', is_owner: true, move_out_date: '2025-03-16' }], 'Ion', 0],
      ['rejected is skipped', [{ name: 'Ion', is_owner: true, status: 'rejected' }, { name: 'Ana', quality: 'owner' }, { name: 'Dan' }], 'Ana', 1],
      ['first as last resort', [{ name: 'Dan' }, { name: 'Eva' }], 'Dan', 1],
      ['nobody', [], '—', 0],
      ['name from parts', [{ first_name: 'Maria', last_name: 'Pop', is_owner: true }], 'Pop Maria', 0],
    ];
    for (const [label, residents, owner, others] of cases) {
      const row = deriveRow(apt({ residents }), TODAY);
      expect([label, row.ownerName, row.others]).toEqual([label, owner, others]);
    }
  });

  it.each([
    [0, 'Parter'],
    [-1, 'Demisol'],
    [-2, 'Subsol 2'],
    [4, '4'],
    [null, '—'],
    ['3', '3'],
  ])('floor %s reads %s', (floor, text) => {
    expect(deriveRow(apt({ floor: floor as number | null }), TODAY).floorText).toBe(text);
  });

  it('decides debt, credit and settled at half a ban and formats the numbers', () => {
    const table: [number | string, string, string][] = [
      [0.004, '—', 'settled'],
      [-0.004, '—', 'settled'],
      [0.006, '0,01', 'debt'],
      ['1234.5', '1.234,50', 'debt'],
      [-20, '-20,00', 'credit'],
    ];
    for (const [balance, text, state] of table) {
      const row = deriveRow(apt({ balance }), TODAY);
      expect([balance, row.balanceText, row.balanceState]).toEqual([balance, text, state]);
    }
    const row = deriveRow(apt({ surface_mp: '0', shares: '2.5', person_count: 3, rooms: null }), TODAY);
    expect([row.surfaceText, row.sharesText, row.personsText, row.roomsText]).toEqual(['—', '2,5%', '3', '—']);
  });

  it('searches the number and every resident name without diacritics', () => {
    const row = deriveRow(apt({ number: '12B', residents: [{ name: 'Ștefănescu Ion' }, { name: 'Gone', status: 'rejected' }] }), TODAY);
    expect(row.searchText).toContain('stefanescu');
    expect(row.searchText).toContain('gone');
    expect(row.searchText).toContain('12b');
  });
});

describe('places and headers', () => {
  it.each([
    ['Bloc 3', 'Scara B', '3 · B', 'Bloc 3 · Scara B'],
    ['3', 'B', '3 · B', 'Bloc 3 · Scara B'],
    ['M1', 'M1', 'M1', 'Bloc M1 · Scara M1'],
    ['Bloc A', 'Sc. 2', 'A · 2', 'Bloc A · Scara Sc. 2'],
    ['P2', '—', 'P2', 'Bloc P2'],
    ['—', '—', '—', 'Fără bloc'],
  ])('%s / %s gives %s and %s', (building, staircase, short, header) => {
    expect(placeShort(building, staircase)).toBe(short);
    expect(placeHeader(building, staircase)).toBe(header);
  });
});

describe('order, sort and groups', () => {
  const rows = deriveRows(
    [
      apt({ number: '10', balance: 5 }),
      apt({ number: '2', balance: -3, residents: [{ name: 'Zoe', is_owner: true }] }),
      apt({ number: '1A', balance: 50, residents: [{ name: 'Ana', is_owner: true }] }),
      apt({ number: '1', sc: 'B', balance: 0.004, surface_mp: 0 }),
      apt({ number: '3', sc: null, bl: null }),
      apt({ number: '5', sc: 'Scara 10', bl: 'Bloc 2' }),
      apt({ number: '5', sc: 'Scara 9', bl: 'Bloc 2' }),
    ],
    TODAY,
  );

  it('orders by building, staircase (numeric, missing last) and number, and groups runs', () => {
    const groups = groupRows(sortRows(rows, null));
    expect(groups.map((g) => [g.header, g.rows.map((r) => r.number)])).toEqual([
      ['Bloc 1 · Scara A', ['1A', '2', '10']],
      ['Bloc 1 · Scara B', ['1']],
      ['Bloc 2 · Scara 9', ['5']],
      ['Bloc 2 · Scara 10', ['5']],
      ['Fără bloc', ['3']],
    ]);
    expect(groups[0].balance).toBe(52);
  });

  it('cycles first direction, other direction, none; amounts start descending', () => {
    expect(nextSort(null, 'balance')).toEqual({ key: 'balance', dir: 'desc' });
    expect(nextSort({ key: 'balance', dir: 'desc' }, 'balance')).toEqual({ key: 'balance', dir: 'asc' });
    expect(nextSort({ key: 'balance', dir: 'asc' }, 'balance')).toBeNull();
    expect(nextSort({ key: 'balance', dir: 'asc' }, 'owner')).toEqual({ key: 'owner', dir: 'asc' });
  });

  it('puts empty values last in both directions and breaks ties by the default order', () => {
    const byOwnerAsc = sortRows(rows, { key: 'owner', dir: 'asc' }).map((r) => r.ownerName);
    const byOwnerDesc = sortRows(rows, { key: 'owner', dir: 'desc' }).map((r) => r.ownerName);
    expect(byOwnerAsc.slice(0, 2)).toEqual(['Ana', 'Zoe']);
    expect(byOwnerDesc.slice(0, 2)).toEqual(['Zoe', 'Ana']);
    expect(byOwnerAsc.slice(2)).toEqual(byOwnerDesc.slice(2));
    const byBalance = sortRows(rows, { key: 'balance', dir: 'desc' }).map((r) => r.number);
    expect(byBalance.slice(0, 2)).toEqual(['1A', '10']);
    expect(byBalance[byBalance.length - 1]).toBe('2');
    const byNumber = sortRows(rows, { key: 'number', dir: 'desc' }).map((r) => r.number);
    expect(byNumber).toEqual(['10', '5', '5', '3', '2', '1A', '1']);
  });

  it('filters combine; a balance of 0.004 is not a debt; a building without the staircase clears it', () => {
    expect(filterRows(rows, { ...EMPTY_FILTERS, situation: 'debt' }).map((r) => r.number)).toEqual(['10', '1A']);
    expect(filterRows(rows, { ...EMPTY_FILTERS, situation: 'credit' }).map((r) => r.number)).toEqual(['2']);
    expect(filterRows(rows, { ...EMPTY_FILTERS, situation: 'no_owner' })).toHaveLength(5);
    expect(filterRows(rows, { ...EMPTY_FILTERS, building: 'Bloc 1', staircase: 'A', search: 'zoe' }).map((r) => r.number)).toEqual(['2']);
    expect(staircaseOptions(rows, 'Bloc 2')).toEqual(['Scara 9', 'Scara 10']);
    const f = withBuilding(rows, { ...EMPTY_FILTERS, staircase: 'A' }, 'Bloc 2');
    expect(f.staircase).toBe('');
    expect(withBuilding(rows, { ...EMPTY_FILTERS, staircase: 'A' }, 'Bloc 1').staircase).toBe('A');
    expect(activeFilterCount({ ...EMPTY_FILTERS, search: '  ', type: 'commercial', situation: 'debt' })).toBe(2);
  });
});

describe('form', () => {
  const records = [
    apt({ id: 'a1', number: '7', sc: 'A', bl: 'Bloc 1' }),
    apt({ id: 'a2', number: '8', sc: 'B', bl: 'Bloc 1' }),
    apt({ id: 'a3', number: '9', sc: null, bl: 'Bloc 2' }),
  ];
  const rows = deriveRows(records, TODAY);
  const structure = deriveStructure(records, [
    { id: 's-new', name: 'C', building_name: 'Bloc 1' },
    { id: 's-x', name: 'X', building_name: 'Bloc necunoscut' },
  ]);
  const base: ApartmentForm = { ...EMPTY_FORM, number: '1', buildingId: 'b-Bloc 1', staircaseId: 's-Bloc 1-A' };
  const ctx = { rows, adding: true, hasBuildings: true };

  it('shows every message of the form', () => {
    const table: [Partial<ApartmentForm>, string, string | undefined][] = [
      [{ number: ' ' }, 'number', 'Scrie numărul apartamentului.'],
      [{ number: 'x'.repeat(21) }, 'number', 'Numărul nu poate depăși 20 de caractere.'],
      [{ number: ' 7 ' }, 'number', 'Există deja apartamentul 7 pe această scară.'],
      [{ number: '7', staircaseId: 's-Bloc 1-B' }, 'number', undefined],
      [{ number: '9', buildingId: 'b-Bloc 2', staircaseId: '' }, 'number', 'Există deja apartamentul 9 pe această scară.'],
      [{ number: '9', buildingId: 'b-Bloc 1', staircaseId: '' }, 'number', undefined],
      [{ buildingId: '', staircaseId: '' }, 'building', 'Alege blocul.'],
      [{ floor: '1.5' }, 'floor', 'Etajul e un număr întreg (0 = parter, −1 = demisol).'],
      [{ floor: '-6' }, 'floor', 'Etajul trebuie să fie între −5 și 100.'],
      [{ floor: '-5' }, 'floor', undefined],
      [{ rooms: 'doua' }, 'rooms', 'Numărul de camere e un număr întreg.'],
      [{ rooms: '0' }, 'rooms', 'Camerele: între 1 și 20.'],
      [{ surface: '0' }, 'surface', 'Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi).'],
      [{ surface: '10000' }, 'surface', 'Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi).'],
      [{ surface: 'abc' }, 'surface', 'Suprafața trebuie să fie mai mare decât 0 și cel mult 9.999,99 m² (lasă gol dacă nu o știi).'],
      [{ surface: '9.999,99' }, 'surface', undefined],
      [{ share: '12a' }, 'share', 'Cota-parte nu pare un număr.'],
      [{ share: '100,01' }, 'share', 'Cota-parte trebuie să fie între 0 și 100%.'],
      [{ persons: '2.5' }, 'persons', 'Persoanele declarate: un număr întreg.'],
      [{ persons: '51' }, 'persons', 'Persoanele declarate: între 0 și 50.'],
      [{ isExempt: true, exemptReason: 'x'.repeat(501) }, 'reason', 'Motivul nu poate depăși 500 de caractere.'],
      [{ ownerLastName: 'Pop' }, 'ownerFirstName', 'Scrie prenumele proprietarului.'],
      [{ createAccount: true, ownerEmail: 'a@b.ro' }, 'ownerFirstName', 'Contul de acces are nevoie de numele proprietarului.'],
      [{ createAccount: true, ownerFirstName: 'Ion', ownerEmail: 'a b@c.ro' }, 'ownerEmail', 'Adresa de e-mail nu pare corectă.'],
      [{ createAccount: true, ownerFirstName: 'Ion', ownerEmail: 'ion@x.ro' }, 'ownerEmail', undefined],
    ];
    for (const [change, field, message] of table) {
      const errors = validateForm({ ...base, ...change }, ctx) as Record<string, string | undefined>;
      expect([change, field, errors[field]]).toEqual([change, field, message]);
    }
    expect(validateForm(base, ctx)).toEqual({});
  });

  it('does not count the edited unit as its own duplicate and asks for a building only when adding', () => {
    const form = { ...base, number: '7' };
    expect(validateForm(form, { ...ctx, adding: false, selfId: 'a1' })).toEqual({});
    expect(validateForm({ ...base, buildingId: '', staircaseId: '' }, { ...ctx, adding: false })).toEqual({});
    expect(validateForm({ ...base, buildingId: '', staircaseId: '' }, { ...ctx, hasBuildings: false })).toEqual({});
  });

  it('builds bodies: trimmed number, integers or null, share rounded to four decimals', () => {
    expect(createBody({ ...base, number: ' 12 ', floor: '', rooms: '3', surface: '54,5', share: '12,34567' })).toEqual({
      number: '12',
      staircase_id: 's-Bloc 1-A',
      floor: null,
      rooms: 3,
      surface_mp: 54.5,
      shares: 12.3457,
      building_id: 'b-Bloc 1',
    });
    expect(createBody({ ...base, share: '12,3456', buildingId: '' }).shares).toBe(12.3456);
    expect('building_id' in createBody({ ...base, buildingId: '' })).toBe(false);
    expect(updateBody({ ...base, type: 'commercial', isExempt: false, exemptReason: 'x' })).toMatchObject({
      type: 'commercial',
      is_exempt: false,
      exempt_reason: null,
    });
    expect(updateBody({ ...base, isExempt: true, exemptReason: '  Handicap ' }).exempt_reason).toBe('Handicap');
  });

  it('builds the structure with service staircases joining known buildings, and keeps building and staircase consistent', () => {
    expect(structure.map((b) => [b.name, b.staircases.map((s) => s.name)])).toEqual([
      ['Bloc 1', ['A', 'B', 'C']],
      ['Bloc 2', []],
    ]);
    const f1 = formWithBuilding(base, structure, 'b-Bloc 2');
    expect(f1.staircaseId).toBe('');
    const f2 = formWithStaircase({ ...base, buildingId: '', staircaseId: '' }, structure, 's-new');
    expect(f2.buildingId).toBe('b-Bloc 1');
    expect(newFormDefaults(structure, '').buildingId).toBe('');
    expect(newFormDefaults(structure, 'Bloc 2')).toMatchObject({ buildingId: 'b-Bloc 2', staircaseId: '', type: 'apartment' });
    expect(newFormDefaults([structure[0]], '').staircaseId).toBe('');
  });

  it('opens the edit form from a row', () => {
    const row = deriveRow(
      apt({ number: '4', floor: 0, surface_mp: '0', shares: '1.23456', person_count: 2, type: 'office', is_exempt: true, exempt_reason: 'r' }),
      TODAY,
    );
    expect(formFromRow(row, structure)).toMatchObject({
      number: '4',
      buildingId: 'b-Bloc 1',
      floor: '0',
      surface: '',
      share: '1,2346',
      persons: '2',
      type: 'apartment',
      isExempt: true,
      exemptReason: 'r',
    });
  });

  it('maps a 422 onto fields, the first unknown message to the general error, else the message', () => {
    expect(
      mapServiceErrors({ number: ['Deja există.', 'x'], surface_mp: ['Prea mare.'], foo: ['Altceva.'], bar: ['Nu.'] }, 'Date invalide.'),
    ).toEqual({ fields: { number: 'Deja există.', surface: 'Prea mare.' }, general: 'Altceva.' });
    expect(mapServiceErrors({ persons_count: ['Prea multe.'] }, 'Date invalide.')).toEqual({
      fields: { persons: 'Prea multe.' },
      general: null,
    });
    expect(mapServiceErrors(undefined, 'Date invalide.')).toEqual({ fields: {}, general: 'Date invalide.' });
  });
});

describe('creation in four steps', () => {
  function calls(fail: Partial<Record<keyof CreationCalls, boolean>> = {}) {
    const log: string[] = [];
    const make = (name: keyof CreationCalls) =>
      vi.fn(async (...args: unknown[]) => {
        log.push(`${name} ${JSON.stringify(args)}`);
        if (fail[name]) throw new Error('nu');
        return { id: 77 };
      });
    const c = { create: make('create'), setType: make('setType'), declarePersons: make('declarePersons'), addOwner: make('addOwner') };
    return { c: c as unknown as CreationCalls, log };
  }
  const form: ApartmentForm = { ...EMPTY_FORM, number: '5', type: 'commercial', persons: '3', ownerLastName: 'Pop', ownerFirstName: 'Ion' };

  it('runs only the steps the form asks for', async () => {
    const { c, log } = calls();
    const result = await runCreation(c, { ...EMPTY_FORM, number: '5' }, TODAY);
    expect(result).toEqual({ id: '77', failed: [] });
    expect(log).toHaveLength(1);
  });

  it('keeps going after a failed step and names each failure', async () => {
    const { c, log } = calls({ setType: true, addOwner: true });
    const result = await runCreation(c, { ...form, createAccount: true, ownerEmail: ' ion@x.ro ' }, TODAY);
    expect(result.failed).toEqual(['tipul', 'proprietarul']);
    expect(log.map((l) => l.split(' ')[0])).toEqual(['create', 'setType', 'declarePersons', 'addOwner']);
    expect(log[2]).toBe('declarePersons ["77",3]');
    expect(JSON.parse(log[3].slice('addOwner '.length))[1]).toEqual({
      first_name: 'Ion',
      last_name: 'Pop',
      is_owner: true,
      is_primary_contact: true,
      quality: 'owner',
      move_in_date: TODAY,
      create_account: true,
      email: 'ion@x.ro',
    });
    expect(creationMessage('5', result.failed)).toEqual({
      tone: 'warn',
      text: 'Apartamentul 5 a fost creat, dar nu s-au salvat: tipul, proprietarul. Completează-le din fișa lui.',
    });
    expect(creationMessage('5', []).text).toBe('Apartamentul 5 a fost adăugat.');
  });

  it('stops everything when the unit itself is refused', async () => {
    const { c, log } = calls({ create: true });
    await expect(runCreation(c, form, TODAY)).rejects.toThrow('nu');
    expect(log).toHaveLength(1);
  });

  it('inserts a new row before the first greater number', () => {
    const rows = deriveRows([apt({ number: '1' }), apt({ number: '3' }), apt({ number: '10' })], TODAY);
    expect(insertionIndex(rows, '2')).toBe(1);
    expect(insertionIndex(rows, '11')).toBe(3);
  });
});

describe('deactivation', () => {
  it('enables the button only for the exact number, surrounding spaces aside', () => {
    expect(deleteConfirmMatches(' 12A ', '12A')).toBe(true);
    expect(deleteConfirmMatches('12a', '12A')).toBe(false);
    expect(deleteConfirmMatches('12 A', '12A')).toBe(false);
  });

  it('warns about the balance and the residents left behind', () => {
    const residents = Array.from({ length: 21 }, (_, i) => ({ name: `P${i}` }));
    expect(deleteWarnings(deriveRow(apt({ balance: 120.5, residents }), TODAY))).toEqual([
      'Are o restanță de 120,50 lei care rămâne neîncasată.',
      '21 de locatari activi rămân fără apartament vizibil.',
    ]);
    expect(deleteWarnings(deriveRow(apt({ balance: -3, residents: [{ name: 'A' }] }), TODAY))).toEqual([
      'Are un credit de 3,00 lei care rămâne nerestituit.',
      '1 locatar activ rămâne fără apartament vizibil.',
    ]);
    expect(deleteWarnings(deriveRow(apt({ balance: 0.001 }), TODAY))).toEqual([]);
  });
});

describe('account sheet', () => {
  it('shows the last 40, then 40 more, with the count wording', () => {
    const entries = Array.from({ length: 101 }, (_, i) => ({ description: `e${i}` }));
    const first = ledgerView(entries, 40);
    expect(first.visible[0].description).toBe('e61');
    expect(first.moreLabel).toBe('Arată încă 40 din 61 de intrări mai vechi');
    expect(ledgerView(entries, 80).moreLabel).toBe('Arată încă 21 din 21 de intrări mai vechi');
    expect(ledgerView(entries, 100).moreLabel).toBe('Arată încă 1 din 1 intrare mai veche');
    expect(ledgerView(entries.slice(0, 45), 40).moreLabel).toBe('Arată încă 5 din 5 intrări mai vechi');
    expect(ledgerView(entries, 120)).toMatchObject({ rest: 0, moreLabel: null });
  });
});

describe('access and layout', () => {
  it('lets only the writing roles change the register', async () => {
    const { canWriteApartments } = await import('./apartments.logic');
    expect(['admin', 'president', 'administrator', 'committee_member', 'treasurer', null].map((r) => canWriteApartments(r, false))).toEqual([
      true, true, true, false, false, false,
    ]);
    expect(canWriteApartments('resident', true)).toBe(true);
  });

  it('drops the lowest priority first, rightmost among equals, never an essential column', async () => {
    const { fitColumns } = await import('./apartments.logic');
    const cols = [
      { key: 'number', width: 84, priority: 'essential' as const },
      { key: 'floor', width: 84, priority: 'low' as const },
      { key: 'rooms', width: 88, priority: 'low' as const },
      { key: 'surface', width: 116, priority: 'high' as const },
      { key: 'shares', width: 124, priority: 'normal' as const },
      { key: 'balance', width: 124, priority: 'essential' as const },
    ];
    expect([...fitColumns(cols, 1000)]).toHaveLength(6);
    expect([...fitColumns(cols, 540)]).toEqual(['number', 'floor', 'surface', 'shares', 'balance']);
    expect([...fitColumns(cols, 450)]).toEqual(['number', 'surface', 'shares', 'balance']);
    expect([...fitColumns(cols, 330)]).toEqual(['number', 'surface', 'balance']);
    expect([...fitColumns(cols, 10)]).toEqual(['number', 'balance']);
  });

  it('narrows the essential columns toward their minimums before the balance would leave the view', async () => {
    const { squeezeWidths } = await import('./apartments.logic');
    const cols = [
      { key: 'number', width: 84, priority: 'essential' as const, min: 64 },
      { key: 'place', width: 132, priority: 'essential' as const, min: 72 },
      { key: 'balance', width: 124, priority: 'essential' as const },
    ];
    const widths = (available: number) => cols.map((c) => squeezeWidths(cols, available).get(c.key));
    // Room enough: the widths as given.
    expect(widths(400)).toEqual([84, 132, 124]);
    // 40 px short: taken 1 : 3 from the 20 and 60 px the two columns can spare; the balance keeps its width.
    expect(widths(300)).toEqual([74, 102, 124]);
    expect(widths(300).reduce((a, b) => a! + b!, 0)).toBeLessThanOrEqual(300);
    // Below the minimums the columns stop at them and the table scrolls.
    expect(widths(100)).toEqual([64, 72, 124]);
  });

  it('moves the cursor by keys and pages, clamped to the ends', async () => {
    const { moveCursor } = await import('./apartments.logic');
    expect([
      moveCursor('ArrowDown', -1, 10, 5),
      moveCursor('ArrowUp', -1, 10, 5),
      moveCursor('ArrowDown', 9, 10, 5),
      moveCursor('PageDown', 3, 10, 5),
      moveCursor('PageDown', 8, 10, 5),
      moveCursor('PageUp', 2, 10, 0),
      moveCursor('End', 0, 10, 5),
      moveCursor('x', 0, 10, 5),
      moveCursor('Home', 0, 0, 5),
    ]).toEqual([0, 0, 9, 8, 9, 1, 9, null, null]);
  });
});
