import { describe, expect, it } from 'vitest';
import {
  acceptedTenantId,
  authErrorMessage,
  checkCode,
  checkEmail,
  checkNewPassword,
  invitationDetail,
  invitationErrorMessage,
  invitationState,
  isDemoAccountEmail,
  isInvitationToken,
  isStaleResetLink,
  isTakenAddress,
  keepCodeDigits,
  readCompletionToken,
  readResetLink,
  type InvitationInputs,
} from './auth.logic';

const FB = 'fallback';

describe('authErrorMessage', () => {
  it.each([
    ['429 wins over a body message', 429, { message: 'x' }, 'Prea multe încercări. Așteaptă un minut și încearcă din nou.'],
    ['status 0', 0, new TypeError('fetch'), 'Nu ne putem conecta la server. Verifică conexiunea și încearcă din nou.'],
    ['500 wins over errors', 503, { errors: { a: ['x'] } }, 'Serverul are o problemă acum. Încearcă din nou peste câteva minute.'],
    ['first field with text, list head, before message', 422, { message: 'general', errors: { name: [], email: ['Adresa e luată.', 'alt'], password: ['p'] } }, 'Adresa e luată.'],
    ['plain text field value', 422, { errors: { code: 'Cod greșit.' } }, 'Cod greșit.'],
    ['empty texts skipped to message', 422, { message: 'general', errors: { a: [''], b: '' } }, 'general'],
    ['message of a 4xx', 401, { message: 'Date greșite.' }, 'Date greșite.'],
    ['empty message → fallback', 400, { message: '' }, FB],
    ['text body → fallback', 404, 'Not found', FB],
    ['no body → fallback', 403, undefined, FB],
  ])('%s', (_name, status, body, want) => {
    expect(authErrorMessage(status, body, FB)).toBe(want);
  });
});

describe('invitationErrorMessage', () => {
  it.each([
    [403, { message: 'x' }, 'Invitația nu este destinată contului cu care ești autentificat. Deconectează-te și intră cu adresa la care a fost trimisă.'],
    [404, undefined, 'Invitația nu a fost găsită sau a fost deja folosită.'],
    [409, undefined, 'Invitația așteaptă confirmarea unui administrator al asociației.'],
    [410, undefined, 'Invitația a expirat. Cere o invitație nouă administratorului.'],
    [422, { errors: { password: ['Parola e prea scurtă.'] } }, 'Parola e prea scurtă.'],
    [500, undefined, 'Serverul are o problemă acum. Încearcă din nou peste câteva minute.'],
    [400, undefined, FB],
  ])('status %i', (status, body, want) => {
    expect(invitationErrorMessage(status, body, FB)).toBe(want);
  });
});

describe('field checks', () => {
  it.each([
    ['   ', 'Introdu adresa de e-mail.'],
    ['ana', 'Adresa de e-mail nu este validă.'],
    ['ana@x', 'Adresa de e-mail nu este validă.'],
    ['a na@x.ro', 'Adresa de e-mail nu este validă.'],
    ['a@b@c.ro', 'Adresa de e-mail nu este validă.'],
    ['  ana@bloc.ro ', null],
  ])('e-mail %j', (value, want) => expect(checkEmail(value)).toBe(want));

  it('checks the confirmation only once the password passed', () => {
    expect(checkNewPassword('', '')).toEqual({ password: 'Parola este obligatorie.' });
    expect(checkNewPassword('1234567', 'zzz')).toEqual({ password: 'Parola trebuie să aibă cel puțin 8 caractere.' });
    expect(checkNewPassword('12345678', '')).toEqual({ confirmation: 'Confirmă parola.' });
    expect(checkNewPassword('12345678', '12345679')).toEqual({ confirmation: 'Parolele nu coincid.' });
    expect(checkNewPassword('12345678', '12345678')).toEqual({});
  });

  it.each([
    ['12 34-56', '123456'],
    ['1a2b3c4d5e6f7g8', '123456'],
    ['abc', ''],
    ['０１２', ''], // full-width digits are not ASCII digits
  ])('code field keeps %j as %j', (typed, kept) => expect(keepCodeDigits(typed)).toBe(kept));

  it.each([
    ['', 'Introdu codul primit pe e-mail.'],
    ['- -', 'Introdu codul primit pe e-mail.'],
    ['12345', 'Codul are 6 cifre.'],
    ['123 456', null],
  ])('code %j', (value, want) => expect(checkCode(value)).toBe(want));
});

describe('token forms', () => {
  const t16 = 'abcdefghij012345';
  it.each([
    ['query token wins', `?token=${t16}&email=ana@bloc.ro`, 'other_path_token_1', t16, 'ana@bloc.ro'],
    ['15-character query token falls to the path token', '?token=abcdefghij01234', 'path.token~|-_0123', 'path.token~|-_0123', ''],
    ['15-character path token is missing', '', 'abcdefghij01234', null, ''],
    ['forbidden characters', '?token=abcdefghij01234%2F', undefined, null, ''],
    ['257 characters', `?token=${'a'.repeat(257)}`, undefined, null, ''],
    ['256 characters', `?token=${'a'.repeat(256)}`, undefined, 'a'.repeat(256), ''],
    ['invalid e-mail dropped', `?token=${t16}&email=ana`, undefined, t16, ''],
  ])('reset link: %s', (_n, search, path, token, email) => {
    expect(readResetLink(search, path)).toEqual({ token, email });
  });

  it.each([
    ['abcdefghij012345', true],
    ['abcdefghij01234', false],
    ['abcdefghij.012345', false],
    ['a'.repeat(128), true],
    ['a'.repeat(129), false],
  ])('invitation token %j → %s', (t, ok) => expect(isInvitationToken(t)).toBe(ok));

  it.each([
    ['fragment token', '#token=frag.token_0123456', '?token=queryqueryquery1', 'frag.token_0123456'],
    ['bad fragment falls back to the query', '#token=short', '?token=q1', 'q1'],
    ['neither', '#x=1', '', null],
  ])('completion: %s', (_n, hash, search, want) => expect(readCompletionToken(hash, search)).toBe(want));
});

describe('message matchers', () => {
  it.each([
    [422, 'Adresa este deja înregistrată.', true],
    [422, 'EMAIL INREGISTRAT', true],
    [400, 'deja înregistrat', false],
    [422, 'Parola e prea scurtă.', false],
  ])('taken address %i %j', (s, m, want) => expect(isTakenAddress(s, m)).toBe(want));

  it.each([
    [422, 'Token invalid.', true],
    [422, 'Linkul a EXPIRAT', true],
    [422, 'This link has expired', true],
    [500, 'invalid', false],
    [422, 'Parolele nu coincid.', false],
  ])('stale reset link %i %j', (s, m, want) => expect(isStaleResetLink(s, m)).toBe(want));

  it.each([
    ['demo.admin@domusvera.test', true],
    ['demo.Admin@domusvera.test', false],
    ['demo.admin2@domusvera.test', false],
    ['demo.@domusvera.test', false],
    ['x.demo.admin@domusvera.test', false],
    ['demo.admin@evil.test', false],
  ])('demo account %j', (email, want) => expect(isDemoAccountEmail(email, 'domusvera.test')).toBe(want));
});

describe('invitationState', () => {
  const base: InvitationInputs = { loading: false, errorStatus: null, data: { user_exists: false }, signedIn: false };
  it.each<[string, Partial<InvitationInputs>, string]>([
    ['loading', { loading: true }, 'loading'],
    ['410 expired', { errorStatus: 410, data: null }, 'expired'],
    ['404 gone', { errorStatus: 404, data: null }, 'gone'],
    ['500 gone', { errorStatus: 500, data: null }, 'gone'],
    ['network failure gone', { errorStatus: 0, data: null }, 'gone'],
    ['awaiting before accept', { signedIn: true, data: { requires_confirmation: true, confirmed: false } }, 'awaiting'],
    ['confirmed and signed in → accept', { signedIn: true, data: { requires_confirmation: true, confirmed: true } }, 'accept'],
    ['existing account → login', { data: { user_exists: true } }, 'login'],
    ['new account → create', {}, 'create'],
    ['"Am deja cont" → login', { override: 'login' }, 'login'],
    ['login switch ignored once signed in', { override: 'login', signedIn: true }, 'accept'],
    ['409 on accept → awaiting', { override: 'awaiting', signedIn: true }, 'awaiting'],
  ])('%s', (_n, patch, want) => expect(invitationState({ ...base, ...patch })).toBe(want));

  it('summarises the proposal', () => {
    expect(invitationDetail({ role_label: 'Trezorier', role: 'treasurer' })).toBe('Rol propus: Trezorier');
    expect(invitationDetail({ role: 'vice_president' })).toBe('Rol propus: Vicepreședinte');
    expect(invitationDetail({ apartment_number: '12', staircase: 'Scara A' })).toBe('Acces la apartamentul 12, Scara A');
    expect(invitationDetail({ apartment_number: 7 })).toBe('Acces la apartamentul 7');
    expect(invitationDetail({})).toBeNull();
    expect(acceptedTenantId({ data: { tenant_id: 4 } })).toBe('4');
    expect(acceptedTenantId({ tenant_id: 'x', data: { tenant_id: 'y' } })).toBe('x');
    expect(acceptedTenantId({ awaiting_confirmation: true })).toBeNull();
  });
});
