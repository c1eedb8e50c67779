// Pure rules of the account screens: error texts, field checks, token forms and
// the invitation state. No React, no network: every screen calls these.
import { roleLabel } from '../shell/stores/roles';

export const FALLBACK_GENERIC = 'Ceva n-a mers. Încearcă din nou.';

/** The text to show for a failed account call, chosen in a fixed order. */
export function authErrorMessage(status: number, body: unknown, fallback: string): string {
  if (status === 429) return 'Prea multe încercări. Așteaptă un minut și încearcă din nou.';
  if (status === 0) return 'Nu ne putem conecta la server. Verifică conexiunea și încearcă din nou.';
  if (status >= 500) return 'Serverul are o problemă acum. Încearcă din nou peste câteva minute.';
  if (isObject(body)) {
    const errors = body.errors;
    if (isObject(errors)) {
      for (const key of Object.keys(errors)) {
        const value = errors[key];
        const first = Array.isArray(value) ? value[0] : value;
        if (typeof first === 'string' && first !== '') return first;
      }
    }
    if (typeof body.message === 'string' && body.message !== '') return body.message;
  }
  return fallback;
}

export const INVITATION_MESSAGES: Readonly<Record<number, string>> = {
  403: 'Invitația nu este destinată contului cu care ești autentificat. Deconectează-te și intră cu adresa la care a fost trimisă.',
  404: 'Invitația nu a fost găsită sau a fost deja folosită.',
  409: 'Invitația așteaptă confirmarea unui administrator al asociației.',
  410: 'Invitația a expirat. Cere o invitație nouă administratorului.',
};

export function invitationErrorMessage(status: number, body: unknown, fallback: string): string {
  return INVITATION_MESSAGES[status] ?? authErrorMessage(status, body, fallback);
}

// ---- field checks (each answers the message to show under the field, or null)

const EMAIL_FORM = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const MIN_PASSWORD = 8;
export const PASSWORD_HINT = 'Cel puțin 8 caractere.';

export function isValidEmail(value: string): boolean {
  return EMAIL_FORM.test(value.trim());
}

export function checkEmail(value: string): string | null {
  const v = value.trim();
  if (v === '') return 'Introdu adresa de e-mail.';
  if (!EMAIL_FORM.test(v)) return 'Adresa de e-mail nu este validă.';
  return null;
}

/** Sign-in only asks for a password; new passwords also need the minimum length. */
export function checkPassword(value: string, isNew: boolean): string | null {
  if (value === '') return 'Parola este obligatorie.';
  if (isNew && value.length < MIN_PASSWORD) return 'Parola trebuie să aibă cel puțin 8 caractere.';
  return null;
}

/** Tested only when the password itself passed. */
export function checkConfirmation(password: string, confirmation: string): string | null {
  if (confirmation === '') return 'Confirmă parola.';
  if (confirmation !== password) return 'Parolele nu coincid.';
  return null;
}

export function checkName(value: string): string | null {
  return value.trim() === '' ? 'Introdu numele complet.' : null;
}

export function checkPolicy(accepted: boolean): string | null {
  return accepted ? null : 'Trebuie să accepți Politica de confidențialitate și Politica GDPR pentru a crea un cont.';
}

/** The verification-code field keeps only digits, at most six. */
export function keepCodeDigits(value: string): string {
  return value.replace(/\D+/g, '').slice(0, 6);
}

export function checkCode(value: string): string | null {
  const digits = keepCodeDigits(value);
  if (digits === '') return 'Introdu codul primit pe e-mail.';
  if (digits.length < 6) return 'Codul are 6 cifre.';
  return null;
}

export type FieldErrors<K extends string> = Partial<Record<K, string>>;

/** New-password pair: the confirmation is looked at only once the password passed. */
export function checkNewPassword(password: string, confirmation: string): FieldErrors<'password' | 'confirmation'> {
  const out: FieldErrors<'password' | 'confirmation'> = {};
  const p = checkPassword(password, true);
  if (p) out.password = p;
  else {
    const c = checkConfirmation(password, confirmation);
    if (c) out.confirmation = c;
  }
  return out;
}

// ---- token forms: a token that fails its form is treated as missing

const RESET_TOKEN = /^[A-Za-z0-9._~|-]{16,256}$/;
const INVITATION_TOKEN = /^[A-Za-z0-9_-]{16,128}$/;
const FRAGMENT_TOKEN = /^[A-Za-z0-9._~|-]{16,512}$/;

export const isResetToken = (t: string | null | undefined): t is string => !!t && RESET_TOKEN.test(t);
export const isInvitationToken = (t: string | null | undefined): t is string => !!t && INVITATION_TOKEN.test(t);
export const isFragmentToken = (t: string | null | undefined): t is string => !!t && FRAGMENT_TOKEN.test(t);

/** The reset page's token and e-mail: the query token first, else the path token; the e-mail only when valid. */
export function readResetLink(search: string, pathToken: string | undefined): { token: string | null; email: string } {
  const q = new URLSearchParams(search);
  const queryToken = q.get('token');
  const token = isResetToken(queryToken) ? queryToken : isResetToken(pathToken) ? pathToken : null;
  const email = q.get('email') ?? '';
  return { token, email: isValidEmail(email) ? email.trim() : '' };
}

/** The browser sign-in token: the fragment's `token` (checked), else the query's `token`. */
export function readCompletionToken(hash: string, search: string): string | null {
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  const fromFragment = fragment.get('token');
  if (isFragmentToken(fromFragment)) return fromFragment;
  const fromQuery = new URLSearchParams(search).get('token');
  return fromQuery && fromQuery.trim() !== '' ? fromQuery.trim() : null;
}

/** A demonstration account: `demo.<lowercase letters>@<the service's own domain>`. */
export function isDemoAccountEmail(email: string, domain: string): boolean {
  const at = email.lastIndexOf('@');
  if (at < 0) return false;
  return /^demo\.[a-z]+$/.test(email.slice(0, at)) && email.slice(at + 1).toLowerCase() === domain.toLowerCase();
}

/** Registration refused because the address already has an account. */
export function isTakenAddress(status: number, ...messages: (string | undefined)[]): boolean {
  return status === 422 && messages.some((m) => !!m && /[îi]nregistrat/i.test(m));
}

/** A reset refused because the link (or the address it was sent to) no longer matches. */
export function isStaleResetLink(status: number, ...messages: (string | undefined)[]): boolean {
  return status === 422 && messages.some((m) => !!m && /invalid|expirat|expired/i.test(m));
}

// ---- invitation

export interface InvitationSummary {
  association_name?: string | null;
  tenant_name?: string | null;
  role_label?: string | null;
  role?: string | null;
  apartment_number?: string | number | null;
  staircase?: string | null;
  user_exists?: boolean;
  requires_confirmation?: boolean;
  confirmed?: boolean;
}

export type InvitationState = 'loading' | 'accept' | 'login' | 'create' | 'awaiting' | 'expired' | 'gone';

export interface InvitationInputs {
  loading: boolean;
  /** Status of the failed read or accept (0 for failures without one); null when none. */
  errorStatus: number | null;
  data: InvitationSummary | null;
  signedIn: boolean;
  /** A switch made by the page: "Am deja cont", a 401 on create, a 409 on accept. */
  override?: 'login' | 'awaiting' | null;
}

export function invitationState(i: InvitationInputs): InvitationState {
  if (i.loading) return 'loading';
  if (i.errorStatus !== null) return i.errorStatus === 410 ? 'expired' : 'gone';
  if (!i.data) return 'loading';
  if (i.override === 'awaiting') return 'awaiting';
  if (i.data.requires_confirmation === true && i.data.confirmed !== true) return 'awaiting';
  if (i.signedIn) return 'accept';
  if (i.override === 'login') return 'login';
  return i.data.user_exists ? 'login' : 'create';
}

export function invitationAssociation(d: InvitationSummary | null): string {
  return (d?.association_name || d?.tenant_name || 'o asociație') as string;
}

export function invitationDetail(d: InvitationSummary | null): string | null {
  if (!d) return null;
  if (d.role_label || d.role) return `Rol propus: ${roleLabel(d.role, d.role_label)}`;
  if (d.apartment_number !== null && d.apartment_number !== undefined && d.apartment_number !== '') {
    return `Acces la apartamentul ${d.apartment_number}${d.staircase ? `, ${d.staircase}` : ''}`;
  }
  return null;
}

/** `tenant_id` of an acceptance answer, or the same member inside `data`. */
export function acceptedTenantId(answer: unknown): string | null {
  if (!isObject(answer)) return null;
  const direct = answer.tenant_id;
  const nested = isObject(answer.data) ? answer.data.tenant_id : undefined;
  const id = direct ?? nested;
  return id === null || id === undefined || id === '' ? null : String(id);
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}
