import { describe, expect, it } from 'vitest';
import {
  chosenApartmentsHint,
  filterMembers,
  inviteBody,
  inviteErrors,
  membersNoun,
  newInvite,
  pendingItems,
  readInvitation,
  readMember,
  readRoleChange,
  roleChangeConfirmation,
  roleChangeOutcome,
  roleLabel,
  type Member,
} from './members.logic';

describe('reading members', () => {
  it.each([
    ['id and trimmed texts', { id: 7, name: ' Ana ', email: ' ana@x.ro ', role: 'admin' }, { id: '7', name: 'Ana', email: 'ana@x.ro', active: true }],
    ['user_id, primary_email, no name', { user_id: '9', primary_email: 'b@x.ro' }, { id: '9', name: 'Fără nume', email: 'b@x.ro' }],
    ['no e-mail at all', { id: 3, name: 'C' }, { email: '—' }],
    ['is_active only when a flag', { id: 1, is_active: false }, { active: false }],
    ['is_active as text counts as active', { id: 1, is_active: 'no' }, { active: true }],
    ['last_login as fallback', { id: 1, last_login: '2026-03-01T10:00:00+02:00' }, { lastLogin: '2026-03-01T10:00:00+02:00' }],
  ])('%s', (_name, raw, expected) => {
    expect(readMember(raw)).toMatchObject(expected);
  });

  it('drops a record without an id and reads apartments under either key', () => {
    expect(readMember({ name: 'Fără id' })).toBeNull();
    expect(readMember({ id: 1, apartments: [{ apartment_id: 5, apartment_number: '5' }, { number: '7' }, { foo: 1 }] })!.apartments).toEqual([
      { id: '5', number: '5' },
      { id: '7', number: '7' },
    ]);
  });
});

describe('the pending panel', () => {
  const change = readRoleChange({ id: 1, name: 'Vlad', email: 'v@x.ro', from_role: 'vice_president', to_role: 'president' })!;
  const awaiting = readInvitation({ id: 2, name: 'Ana', email: 'a@x.ro', role: 'admin', requires_confirmation: true, confirmed: false, expires_at: '2026-03-21T10:00:00+02:00' })!;
  const confirmed = readInvitation({ id: 3, name: 'Paul', email: 'p@x.ro', role: 'treasurer', requires_confirmation: true, confirmed: true })!;

  it('lists role changes first, then invitations, with their wording', () => {
    const items = pendingItems([change], [awaiting, confirmed], true);
    expect(items.map((i) => [i.title, i.detail, i.status, i.actions.join(',')])).toEqual([
      ['Vlad → Președinte', 'v@x.ro · schimbare de rol din Vicepreședinte', 'Așteaptă confirmarea', 'confirm,cancel'],
      ['Ana · Administrator', 'a@x.ro · expiră 21.03.2026', 'Așteaptă confirmarea', 'confirm,resend,cancel'],
      // Confirmed already: waits for the invitee only, nothing to confirm.
      ['Paul · Trezorier', 'p@x.ro', 'Așteaptă acceptarea', 'resend,cancel'],
    ]);
  });

  it('offers no confirmation to the administrator who asked', () => {
    const mine = readRoleChange({ id: 5, name: 'Vlad', to_role: 'president', requested_by: 1 })!;
    const theirs = readInvitation({ id: 6, name: 'Ana', role: 'admin', requires_confirmation: true, invited_by: 2 })!;
    expect(pendingItems([mine], [theirs], true, '1').map((i) => i.actions.join(','))).toEqual(['cancel', 'confirm,resend,cancel']);
    expect(pendingItems([mine], [theirs], true, '2').map((i) => i.actions.join(','))).toEqual(['confirm,cancel', 'resend,cancel']);
  });

  it('offers no confirmation without users.manage', () => {
    const items = pendingItems([change], [awaiting], false);
    expect(items.map((i) => i.actions.join(','))).toEqual(['cancel', 'resend,cancel']);
  });

  it('names an unnamed member of a role change "Membru"', () => {
    expect(readRoleChange({ id: 4, to_role: 'admin' })!.name).toBe('Membru');
  });
});

describe('changing a role', () => {
  it.each([
    ['committee member to president', 'committee_member', 'president', true, 'Acorzi un rol cu control complet?'],
    ['resident to admin', 'resident', 'admin', true, 'Acorzi un rol cu control complet?'],
    ['president to admin', 'president', 'admin', false, 'Schimbi rolul membrului?'],
    ['admin to accountant', 'admin', 'accountant', false, 'Schimbi rolul membrului?'],
  ])('%s', (_n, from, to, raise, title) => {
    const q = roleChangeConfirmation({ name: 'Mihai', role: from }, to);
    expect(q.raise).toBe(raise);
    expect(q.title).toBe(title);
  });

  it('words the full-control question and the two outcomes', () => {
    expect(roleChangeConfirmation({ name: 'Mihai', role: 'committee_member' }, 'president').message).toBe(
      'Mihai ar primi rolul Președinte: acces complet la contabilitate, plăți și membri. Schimbarea nu se aplică imediat — cere confirmarea unui alt administrator (aceeași regulă ca la invitații).',
    );
    expect(roleChangeConfirmation({ name: 'Mihai', role: 'president' }, 'admin').message).toBe('Mihai va primi rolul Administrator.');
    expect(roleChangeOutcome(true, 'president')).toEqual({ tone: 'info', title: 'Cererea pentru rolul Președinte așteaptă confirmarea unui alt administrator.' });
    expect(roleChangeOutcome(false, 'accountant')).toEqual({ tone: 'ok', title: 'Rolul a fost schimbat în Contabil.' });
  });

  it('labels unknown and empty roles', () => {
    expect(roleLabel('owner')).toBe('owner');
    expect(roleLabel('')).toBe('—');
    expect(roleLabel('committee_member')).toBe('Membru comitet');
  });
});

describe('inviting', () => {
  const draft = { ...newInvite(), name: 'Dana Ilie', email: 'dana@x.ro' };
  it.each([
    ['no name', { name: '  ' }, { name: 'Scrie numele complet.' }],
    ['e-mail without a dot after the at sign', { email: 'dana@x' }, { email: 'Scrie o adresă de email validă.' }],
    ['e-mail with a blank', { email: 'da na@x.ro' }, { email: 'Scrie o adresă de email validă.' }],
    ['no role', { role: '' }, { role: 'Alege rolul trimis de server.' }],
    ['resident without apartments', { role: 'resident' }, { apartments: 'Alege cel puțin un apartament: un locatar fără apartament nu vede nimic.' }],
    ['resident with one', { role: 'resident', apartmentIds: ['5'] }, {}],
    ['accountant without apartments', { role: 'accountant' }, {}],
  ])('%s', (_n, patch, errors) => {
    expect(inviteErrors({ ...draft, ...patch })).toEqual(errors);
  });

  it('starts with the first role and sends apartment_ids only when chosen', () => {
    expect(newInvite().role).toBe('admin');
    expect(inviteBody({ ...draft, role: 'accountant' })).toEqual({ name: 'Dana Ilie', email: 'dana@x.ro', role: 'accountant' });
    expect('apartment_ids' in inviteBody({ ...draft, role: 'accountant' })).toBe(false);
    expect(inviteBody({ ...draft, role: 'resident', apartmentIds: ['5', '7'] }).apartment_ids).toEqual(['5', '7']);
  });

  it.each([
    [0, 'Apartamentele la care are acces.'],
    [1, '1 apartament ales'],
    [3, '3 apartamente alese'],
    [20, '20 de apartamente alese'],
  ])('hint for %i chosen', (n, text) => expect(chosenApartmentsHint(n)).toBe(text));
});

describe('filters and counts', () => {
  const list = [
    readMember({ id: 1, name: 'Ștefan Ionescu', email: 'stefan@x.ro', role: 'admin' }),
    readMember({ id: 2, name: 'Ana Pop', email: 'ana@x.ro', role: 'resident', is_active: false }),
  ] as Member[];
  it('matches folded name and e-mail, role and state', () => {
    expect(filterMembers(list, { search: 'stefan', role: '', state: '' }).map((m) => m.id)).toEqual(['1']);
    expect(filterMembers(list, { search: 'ANA@', role: '', state: '' }).map((m) => m.id)).toEqual(['2']);
    expect(filterMembers(list, { search: '', role: 'admin', state: 'inactive' })).toEqual([]);
    expect(filterMembers(list, { search: '', role: '', state: 'inactive' }).map((m) => m.id)).toEqual(['2']);
  });
  it.each([[1, 'membru'], [2, 'membri'], [20, 'de membri'], [101, 'membri']])('%i %s', (n, noun) => expect(membersNoun(n)).toBe(noun));
});
