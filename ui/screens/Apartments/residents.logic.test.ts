import { describe, expect, it } from 'vitest';
import {
  checkMoveOut,
  maskIdentity,
  moveOutDefault,
  newPersonForm,
  orderResidents,
  ownershipBody,
  ownershipHeader,
  parseOwnership,
  parseResident,
  parseResidents,
  personBody,
  personErrorsFrom,
  qualityLabel,
  residentsHeader,
  residentState,
  rowActions,
  shareText,
  validateOwnership,
  validatePerson,
  withQuality,
  type PersonForm,
  type Resident,
} from './residents.logic';

const TODAY = '2026-12-15';
const person = (over: Record<string, unknown>) => parseResident({ id: 1, first_name: 'Ana', last_name: 'Pop', ...over }) as Resident;

describe('reading residents', () => {
  it('drops records without an id, names the nameless and reads quality defensively', () => {
    const list = parseResidents([{ first_name: 'X' }, { id: 2 }, { id: 3, quality: 'company', is_owner: true }, { id: 4, quality: 'family' }]);
    expect(list.map((r) => r.id)).toEqual(['2', '3', '4']);
    expect(list[0].name).toBe('Fără nume');
    expect(list.map(qualityLabel)).toEqual(['Locatar', 'Proprietar', 'Locatar']);
    expect(qualityLabel(person({ quality: 'family_member' }))).toBe('Membru de familie');
    expect(person({ is_owner: 'true' }).isOwner).toBe(false); // only the literal true counts
  });

  it.each([
    [{ move_out_date: '2026-12-15' }, 'moved'], // leaving today means gone already
    [{ move_out_date: '2026-12-16', status: 'pending' }, 'pending'],
    [{ status: 'rejected' }, 'rejected'],
    [{ status: 'whatever' }, 'active'],
  ])('state of %j is %s', (over, state) => {
    expect(residentState(person(over), TODAY)).toBe(state);
  });

  it('lists those who stayed first, with the header counting both', () => {
    const list = [person({ id: 1, move_out_date: '2020-01-01' }), person({ id: 2 }), person({ id: 3, move_out_date: '2030-01-01' })];
    expect(orderResidents(list, TODAY).map((r) => r.id)).toEqual(['2', '3', '1']);
    expect(residentsHeader(list, TODAY)).toBe('2 locatari activi · 1 plecat');
    expect(residentsHeader([person({})], TODAY)).toBe('1 locatar activ');
    expect(residentsHeader(Array.from({ length: 20 }, (_, i) => person({ id: i + 1 })), TODAY)).toBe('20 de locatari activi');
  });

  it('masks all but the last four characters', () => {
    expect(maskIdentity('1850101400123')).toBe('•••••••••0123');
    expect(maskIdentity('B123')).toBe('B123');
    expect(maskIdentity('')).toBe('');
  });

  it('offers the actions of each state', () => {
    expect(rowActions(person({ status: 'pending' }), 'pending')).toEqual(['approve', 'reject', 'edit', 'moveOut']);
    expect(rowActions(person({ is_primary_contact: true }), 'active')).toEqual(['edit', 'moveOut']);
    expect(rowActions(person({}), 'active')).toEqual(['edit', 'primary', 'moveOut']);
    expect(rowActions(person({}), 'moved')).toEqual(['edit', 'undoMoveOut']);
  });
});

describe('the person form', () => {
  const valid: PersonForm = { ...newPersonForm([], TODAY), firstName: 'Ana', lastName: 'Pop' };

  it('makes the first person of an empty unit its owner and primary contact; quality sets the owner flag', () => {
    expect(newPersonForm([person({ move_out_date: '2020-01-01' })], TODAY)).toMatchObject({ quality: 'owner', isOwner: true, isPrimaryContact: true, moveInDate: TODAY });
    expect(newPersonForm([person({})], TODAY)).toMatchObject({ quality: 'tenant', isOwner: false, isPrimaryContact: false });
    expect(withQuality(valid, 'tenant').isOwner).toBe(false);
    expect(withQuality({ ...valid, isOwner: false }, 'owner').isOwner).toBe(true);
  });

  it.each([
    [{ firstName: ' ' }, 'firstName', 'Scrie prenumele.'],
    [{ lastName: '' }, 'lastName', 'Scrie numele de familie.'],
    [{ firstName: 'x'.repeat(101) }, 'firstName', 'Prenumele nu poate depăși 100 de caractere.'],
    [{ cnp: '0850101400123' }, 'cnp', 'CNP-ul are 13 cifre și nu începe cu 0.'],
    [{ cnp: '185010140012' }, 'cnp', 'CNP-ul are 13 cifre și nu începe cu 0.'],
    [{ contactEmail: 'ana pop@x.ro' }, 'contactEmail', 'Adresa de e-mail nu pare corectă.'],
    [{ createAccount: true, accountEmail: 'ana@x' }, 'accountEmail', 'Adresa de e-mail nu pare corectă.'],
  ])('refuses %j', (over, field, message) => {
    expect(validatePerson({ ...valid, ...over }, true)).toEqual({ [field]: message });
  });

  it('checks the move-out only when editing, and sends blanks as null', () => {
    const leaving = { ...valid, moveInDate: '2026-05-10', moveOutDate: '2026-05-10' };
    expect(validatePerson(leaving, false)).toEqual({ moveOutDate: 'Data plecării trebuie să fie după data mutării.' });
    expect(validatePerson({ ...valid, cnp: '' }, true)).toEqual({});
    const body = personBody({ ...valid, cnp: ' ', phone: ' 0722 ', createAccount: true, accountEmail: ' a@b.ro ' }, true);
    expect(body).toMatchObject({ cnp: null, phone: '0722', create_account: true, email: 'a@b.ro' });
    expect(body).not.toHaveProperty('move_out_date');
    expect(personBody({ ...valid, moveOutDate: '' }, false)).toMatchObject({ move_out_date: null });
  });

  it('maps the service errors onto the fields and keeps the first unmapped one above', () => {
    expect(personErrorsFrom({ cnp: ['x'], email: ['y', 'z'], other: ['sus'] }, 'general')).toEqual({ cnp: 'x', accountEmail: 'y', general: 'sus' });
    expect(personErrorsFrom(null, 'Eroare.')).toEqual({ general: 'Eroare.' });
  });

  it('proposes a move-out date after a future move-in', () => {
    expect(moveOutDefault('2027-01-10', TODAY)).toBe('2027-01-11');
    expect(moveOutDefault(TODAY, TODAY)).toBe('2026-12-16');
    expect(moveOutDefault('2020-01-01', TODAY)).toBe(TODAY);
    expect(moveOutDefault('2026-12-31', TODAY)).toBe('2027-01-01');
    expect(checkMoveOut('', '')).toBe('Alege data plecării.');
    expect(checkMoveOut('2020-01-01', '2020-01-01')).toBe('Data plecării trebuie să fie după data mutării.');
    expect(checkMoveOut('2020-01-02', '2020-01-01')).toBeNull();
  });
});

describe('owners and tenants', () => {
  it('reads a malformed answer as two empty lists, and counts with the right wording', () => {
    expect(parseOwnership(null)).toEqual({ owners: [], tenants: [] });
    const one = parseOwnership({ owners: [{ name: 'A', ownership_share: 50 }], tenants: [] });
    expect(ownershipHeader(one)).toBe('1 coproprietar · 0 chiriași');
    expect(ownershipHeader({ owners: Array(20).fill(one.owners[0]), tenants: Array(2).fill(one.owners[0]) })).toBe('20 de coproprietari · 2 chiriași');
  });

  it.each([
    [33.5, '33,5%'],
    [0, '—'],
    [null, '—'],
    [100, '100%'],
  ])('shows a share of %s as %s', (share, shown) => {
    expect(shareText(share)).toBe(shown);
  });

  it.each([
    ['', {}],
    ['33,5', {}],
    ['120', { share: 'Cota-parte trebuie să fie între 0 și 100%.' }],
    ['abc', { share: 'Scrie cota-parte ca număr, de exemplu 33,5.' }],
  ])('checks the share %j', (share, errors) => {
    expect(validateOwnership({ firstName: 'A', lastName: 'B', share, phone: '' }, true)).toEqual(errors);
  });

  it('sends the share as a number or null, and no share for a tenant', () => {
    expect(ownershipBody({ firstName: ' A ', lastName: 'B', share: '33,5', phone: '' }, true)).toEqual({ first_name: 'A', last_name: 'B', phone: null, ownership_share: 33.5 });
    expect(ownershipBody({ firstName: 'A', lastName: 'B', share: '5', phone: '07' }, false)).toEqual({ first_name: 'A', last_name: 'B', phone: '07' });
  });
});
