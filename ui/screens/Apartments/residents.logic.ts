// The people of a unit, without React: reading the service's records, the state of each person on
// a given day, the list order and header, masking identity data, the person form (defaults, checks,
// body) and the ownership forms.
import { pluralRo, countWithDe } from '../../core/format';

export type Quality = 'owner' | 'tenant' | 'family_member' | 'other';
export type ResidentState = 'active' | 'pending' | 'rejected' | 'moved';

export interface Resident {
  id: string;
  firstName: string;
  lastName: string;
  name: string;
  quality: Quality | null;
  isOwner: boolean;
  isPrimaryContact: boolean;
  moveInDate: string;
  moveOutDate: string;
  status: 'pending' | 'rejected' | 'approved';
  cnp: string;
  idSeries: string;
  idNumber: string;
  phone: string;
  phoneSecondary: string;
  contactEmail: string;
  hasAccount: boolean;
}

const QUALITIES: readonly Quality[] = ['owner', 'tenant', 'family_member', 'other'];

export const QUALITY_OPTIONS: { value: Quality; label: string }[] = [
  { value: 'owner', label: 'Proprietar' },
  { value: 'tenant', label: 'Chiriaș' },
  { value: 'family_member', label: 'Membru de familie' },
  { value: 'other', label: 'Altă calitate' },
];

function text(value: unknown): string {
  return typeof value === 'string' ? value : typeof value === 'number' ? String(value) : '';
}

/** One record as the service sent it; a record without an id is no record. */
export function parseResident(raw: unknown): Resident | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  const id = text(r.id);
  if (!id) return null;
  const firstName = text(r.first_name);
  const lastName = text(r.last_name);
  const joined = [firstName, lastName].filter((s) => s.trim() !== '').join(' ');
  const isOwner = r.is_owner === true;
  const quality = QUALITIES.includes(r.quality as Quality) ? (r.quality as Quality) : isOwner ? 'owner' : null;
  const status = r.status === 'pending' || r.status === 'rejected' ? r.status : 'approved';
  return {
    id,
    firstName,
    lastName,
    name: text(r.name).trim() || joined || 'Fără nume',
    quality,
    isOwner,
    isPrimaryContact: r.is_primary_contact === true,
    moveInDate: text(r.move_in_date).slice(0, 10),
    moveOutDate: text(r.move_out_date).slice(0, 10),
    status,
    cnp: text(r.cnp),
    idSeries: text(r.id_series),
    idNumber: text(r.id_number),
    phone: text(r.phone),
    phoneSecondary: text(r.phone_secondary),
    contactEmail: text(r.contact_email),
    hasAccount: r.user_id !== undefined && r.user_id !== null && r.user_id !== '',
  };
}

export function parseResidents(raw: unknown): Resident[] {
  const list = Array.isArray(raw) ? raw : [];
  return list.map(parseResident).filter((r): r is Resident => r !== null);
}

export function qualityLabel(r: Pick<Resident, 'quality' | 'isOwner'>): string {
  const found = QUALITY_OPTIONS.find((q) => q.value === r.quality);
  if (found) return found.label;
  return r.isOwner ? 'Proprietar' : 'Locatar';
}

/** A move-out on or before today (local date) means the person left. */
export function residentState(r: Pick<Resident, 'moveOutDate' | 'status'>, today: string): ResidentState {
  if (r.moveOutDate && r.moveOutDate <= today) return 'moved';
  if (r.status === 'pending') return 'pending';
  if (r.status === 'rejected') return 'rejected';
  return 'active';
}

export const STATE_PILL: Record<ResidentState, { label: string; tone: 'ok' | 'warn' | 'danger' | 'neutral' }> = {
  active: { label: 'Locuiește', tone: 'ok' },
  pending: { label: 'În așteptare', tone: 'warn' },
  rejected: { label: 'Respins', tone: 'danger' },
  moved: { label: 'A plecat', tone: 'neutral' },
};

/** Those who did not leave first, then those who left, each in the service's order. */
export function orderResidents(list: Resident[], today: string): Resident[] {
  const stayed = list.filter((r) => residentState(r, today) !== 'moved');
  const left = list.filter((r) => residentState(r, today) === 'moved');
  return [...stayed, ...left];
}

/** "3 locatari activi · 1 plecat"; the adjective agrees with the count. */
export function residentsHeader(list: Resident[], today: string): string {
  const left = list.filter((r) => residentState(r, today) === 'moved').length;
  const active = list.length - left;
  let header = `${active} ${pluralRo(active, 'locatar activ', 'locatari activi', 'de locatari activi')}`;
  if (left > 0) header += ` · ${left} ${pluralRo(left, 'plecat', 'plecați', 'de plecați')}`;
  return header;
}

/** Every character but the last four becomes "•"; four characters or fewer stay as they are. */
export function maskIdentity(value: string): string {
  const chars = Array.from(value);
  if (chars.length <= 4) return value;
  return '•'.repeat(chars.length - 4) + chars.slice(-4).join('');
}

/** The row actions a writer gets for a person in a given state. */
export function rowActions(r: Resident, state: ResidentState): string[] {
  const actions: string[] = [];
  if (state === 'pending') actions.push('approve', 'reject');
  actions.push('edit');
  if (state === 'active' && !r.isPrimaryContact) actions.push('primary');
  if (state === 'active' || state === 'pending') actions.push('moveOut');
  if (state === 'moved') actions.push('undoMoveOut');
  return actions;
}

// ---------------------------------------------------------------------------
// The person form

export interface PersonForm {
  lastName: string;
  firstName: string;
  quality: Quality;
  isOwner: boolean;
  isPrimaryContact: boolean;
  cnp: string;
  idSeries: string;
  idNumber: string;
  phone: string;
  phoneSecondary: string;
  contactEmail: string;
  moveInDate: string;
  moveOutDate: string;
  createAccount: boolean;
  accountEmail: string;
}

export type PersonErrors = Partial<Record<keyof PersonForm | 'general', string>>;

/** A new person: a tenant moving in today, or the owner and primary contact of an empty unit. */
export function newPersonForm(list: Resident[], today: string): PersonForm {
  const empty = list.every((r) => residentState(r, today) === 'moved');
  return {
    lastName: '', firstName: '', quality: empty ? 'owner' : 'tenant', isOwner: empty, isPrimaryContact: empty,
    cnp: '', idSeries: '', idNumber: '', phone: '', phoneSecondary: '', contactEmail: '',
    moveInDate: today, moveOutDate: '', createAccount: false, accountEmail: '',
  };
}

export function formFromResident(r: Resident): PersonForm {
  return {
    lastName: r.lastName, firstName: r.firstName, quality: r.quality ?? (r.isOwner ? 'owner' : 'other'), isOwner: r.isOwner,
    isPrimaryContact: r.isPrimaryContact, cnp: r.cnp, idSeries: r.idSeries, idNumber: r.idNumber, phone: r.phone,
    phoneSecondary: r.phoneSecondary, contactEmail: r.contactEmail, moveInDate: r.moveInDate, moveOutDate: r.moveOutDate,
    createAccount: false, accountEmail: '',
  };
}

/** Choosing a quality sets the owner flag; the check box can still be changed afterwards. */
export function withQuality(form: PersonForm, quality: Quality): PersonForm {
  return { ...form, quality, isOwner: quality === 'owner' };
}

export function personFormsEqual(a: PersonForm, b: PersonForm): boolean {
  return (Object.keys(a) as (keyof PersonForm)[]).every((k) => a[k] === b[k]);
}

const EMAIL_SHAPE = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
export const EMAIL_MESSAGE = 'Adresa de e-mail nu pare corectă.';
export const MOVE_OUT_ORDER = 'Data plecării trebuie să fie după data mutării.';

export function looksLikeEmail(value: string): boolean {
  return EMAIL_SHAPE.test(value.trim());
}

export function validatePerson(form: PersonForm, adding: boolean): PersonErrors {
  const errors: PersonErrors = {};
  const first = form.firstName.trim();
  const last = form.lastName.trim();
  if (!first) errors.firstName = 'Scrie prenumele.';
  else if (Array.from(first).length > 100) errors.firstName = 'Prenumele nu poate depăși 100 de caractere.';
  if (!last) errors.lastName = 'Scrie numele de familie.';
  else if (Array.from(last).length > 100) errors.lastName = 'Numele nu poate depăși 100 de caractere.';
  const cnp = form.cnp.trim();
  if (cnp && !/^[1-9]\d{12}$/.test(cnp)) errors.cnp = 'CNP-ul are 13 cifre și nu începe cu 0.';
  if (!adding && form.moveOutDate && form.moveInDate && form.moveOutDate <= form.moveInDate) errors.moveOutDate = MOVE_OUT_ORDER;
  if (form.contactEmail.trim() && !looksLikeEmail(form.contactEmail)) errors.contactEmail = EMAIL_MESSAGE;
  if (adding && form.createAccount && !looksLikeEmail(form.accountEmail)) errors.accountEmail = EMAIL_MESSAGE;
  return errors;
}

const orNull = (value: string): string | null => (value.trim() === '' ? null : value.trim());

export function personBody(form: PersonForm, adding: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    first_name: form.firstName.trim(),
    last_name: form.lastName.trim(),
    quality: form.quality,
    is_owner: form.isOwner,
    is_primary_contact: form.isPrimaryContact,
    cnp: orNull(form.cnp),
    id_series: orNull(form.idSeries),
    id_number: orNull(form.idNumber),
    phone: orNull(form.phone),
    phone_secondary: orNull(form.phoneSecondary),
    contact_email: orNull(form.contactEmail),
    move_in_date: orNull(form.moveInDate),
  };
  if (adding && form.createAccount) {
    body.create_account = true;
    body.email = form.accountEmail.trim();
  }
  if (!adding) body.move_out_date = orNull(form.moveOutDate);
  return body;
}

const SERVICE_FIELDS: Record<string, keyof PersonForm> = {
  first_name: 'firstName', last_name: 'lastName', cnp: 'cnp', id_series: 'idSeries', id_number: 'idNumber',
  phone: 'phone', phone_secondary: 'phoneSecondary', contact_email: 'contactEmail', move_in_date: 'moveInDate',
  move_out_date: 'moveOutDate', quality: 'quality', email: 'accountEmail',
};

/** The service's field errors onto the form (first message per field); the first unmapped message, or
 *  the error's own, above the fields. */
export function personErrorsFrom(errors: unknown, message: string): PersonErrors {
  const out: PersonErrors = {};
  let general: string | null = null;
  if (errors && typeof errors === 'object') {
    for (const [key, value] of Object.entries(errors as Record<string, unknown>)) {
      const first = Array.isArray(value) ? value.find((v) => typeof v === 'string') : typeof value === 'string' ? value : undefined;
      if (typeof first !== 'string') continue;
      const field = SERVICE_FIELDS[key];
      if (field && !out[field]) out[field] = first;
      else if (!field && general === null) general = first;
    }
  }
  if (general !== null) out.general = general;
  else if (Object.keys(out).length === 0) out.general = message;
  return out;
}

// ---------------------------------------------------------------------------
// Moving out

function nextDay(iso: string): string {
  const [y, m, d] = iso.split('-').map(Number);
  const date = new Date(y, m - 1, d + 1);
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Today, or the day after the move-in when the move-in is today or later. */
export function moveOutDefault(moveInDate: string, today: string): string {
  return moveInDate && moveInDate >= today ? nextDay(moveInDate) : today;
}

export function checkMoveOut(date: string, moveInDate: string): string | null {
  if (!date) return 'Alege data plecării.';
  if (moveInDate && date <= moveInDate) return MOVE_OUT_ORDER;
  return null;
}

// ---------------------------------------------------------------------------
// Owners and tenants

export interface OwnershipPerson {
  name: string;
  share: number | null;
  phone: string;
  isPrimaryContact: boolean;
}

export interface Ownership {
  owners: OwnershipPerson[];
  tenants: OwnershipPerson[];
}

function parsePeople(raw: unknown): OwnershipPerson[] {
  if (!Array.isArray(raw)) return [];
  return raw
    .filter((p): p is Record<string, unknown> => !!p && typeof p === 'object')
    .map((p) => {
      const share = typeof p.ownership_share === 'number' ? p.ownership_share : Number.parseFloat(text(p.ownership_share));
      return {
        name: text(p.name).trim() || 'Fără nume',
        share: Number.isFinite(share) ? share : null,
        phone: text(p.phone),
        isPrimaryContact: p.is_primary_contact === true,
      };
    });
}

/** A missing or malformed answer is two empty lists. */
export function parseOwnership(raw: unknown): Ownership {
  const o = raw && typeof raw === 'object' ? (raw as Record<string, unknown>) : {};
  return { owners: parsePeople(o.owners), tenants: parsePeople(o.tenants) };
}

export function ownershipHeader(o: Ownership): string {
  return `${countWithDe(o.owners.length, 'coproprietar', 'coproprietari')} · ${countWithDe(o.tenants.length, 'chiriaș', 'chiriași')}`;
}

/** "33,5%", or "—" when the share is 0 or unknown. */
export function shareText(share: number | null): string {
  if (share === null || share === 0) return '—';
  return `${String(Math.round(share * 100) / 100).replace('.', ',')}%`;
}

export interface OwnershipForm {
  lastName: string;
  firstName: string;
  share: string;
  phone: string;
}

export type OwnershipErrors = Partial<Record<keyof OwnershipForm | 'general', string>>;

export const EMPTY_OWNERSHIP_FORM: OwnershipForm = { lastName: '', firstName: '', share: '', phone: '' };

/** The share as typed ("33,5" reads as 33.5): a number, null when empty, undefined when unreadable. */
export function readShare(value: string): number | null | undefined {
  const v = value.trim().replace(',', '.');
  if (!v) return null;
  if (!/^[-+]?(\d+\.?\d*|\.\d+)$/.test(v)) return undefined;
  return Number(v);
}

export function validateOwnership(form: OwnershipForm, withShare: boolean): OwnershipErrors {
  const errors: OwnershipErrors = {};
  const first = form.firstName.trim();
  const last = form.lastName.trim();
  if (!first) errors.firstName = 'Scrie prenumele.';
  else if (Array.from(first).length > 100) errors.firstName = 'Prenumele nu poate depăși 100 de caractere.';
  if (!last) errors.lastName = 'Scrie numele de familie.';
  else if (Array.from(last).length > 100) errors.lastName = 'Numele nu poate depăși 100 de caractere.';
  if (withShare) {
    const share = readShare(form.share);
    if (share === undefined) errors.share = 'Scrie cota-parte ca număr, de exemplu 33,5.';
    else if (share !== null && (share < 0 || share > 100)) errors.share = 'Cota-parte trebuie să fie între 0 și 100%.';
  }
  return errors;
}

export function ownershipBody(form: OwnershipForm, withShare: boolean): Record<string, unknown> {
  const body: Record<string, unknown> = {
    first_name: form.firstName.trim(),
    last_name: form.lastName.trim(),
    phone: orNull(form.phone),
  };
  if (withShare) body.ownership_share = readShare(form.share) ?? null;
  return body;
}
