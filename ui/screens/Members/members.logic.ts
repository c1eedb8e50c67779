// The members screen's decisions: reading the service's members and pending items, the filters, the
// wording of the pending panel, the role change's confirmation, the invitation's checks and body.
import { foldText, pluralRo } from '../../core/format/text';
import { formatDate } from '../../core/format/dates';

/** The roles in the order the screen offers them; the role texts carry no permissions. */
export const ROLE_OPTIONS: readonly { value: string; label: string; permissions: readonly string[] }[] = [
  { value: 'admin', label: 'Administrator', permissions: [] },
  { value: 'president', label: 'Președinte', permissions: [] },
  { value: 'vice_president', label: 'Vicepreședinte', permissions: [] },
  { value: 'secretary', label: 'Secretar', permissions: [] },
  { value: 'treasurer', label: 'Trezorier', permissions: [] },
  { value: 'accountant', label: 'Contabil', permissions: [] },
  { value: 'censor', label: 'Cenzor', permissions: [] },
  { value: 'committee_member', label: 'Membru comitet', permissions: [] },
  { value: 'resident', label: 'Locatar', permissions: [] },
];

export function roleLabel(role: string | null | undefined): string {
  const code = (role ?? '').trim();
  if (code === '') return '—';
  return ROLE_OPTIONS.find((r) => r.value === code)?.label ?? code;
}

/** Administrator and president: full control of accounting, payments and members. */
export function isFullControl(role: string | null | undefined): boolean {
  return role === 'admin' || role === 'president';
}

export interface MemberApartment {
  id: string;
  number: string;
}

export interface Member {
  id: string;
  name: string;
  email: string;
  role: string;
  active: boolean;
  joinedAt: string | null;
  lastLogin: string | null;
  apartments: MemberApartment[];
  search: string;
}

type Raw = Record<string, unknown>;

function isRecord(value: unknown): value is Raw {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** The first of the keys whose trimmed text is not empty, else ''. */
function firstText(r: Raw, ...keys: string[]): string {
  for (const key of keys) {
    const v = r[key];
    if (v === null || v === undefined) continue;
    const t = String(v).trim();
    if (t !== '') return t;
  }
  return '';
}

function readApartment(raw: unknown): MemberApartment | null {
  if (!isRecord(raw)) return null;
  const id = firstText(raw, 'id', 'apartment_id');
  const number = firstText(raw, 'number', 'apartment_number');
  if (!id && !number) return null;
  return { id: id || number, number: number || id };
}

/** A member of GET /tenant-users; null when it has no id. */
export function readMember(raw: unknown): Member | null {
  if (!isRecord(raw)) return null;
  const id = firstText(raw, 'id', 'user_id');
  if (!id) return null;
  const name = firstText(raw, 'name') || 'Fără nume';
  const email = firstText(raw, 'email', 'primary_email') || '—';
  const apartments = Array.isArray(raw.apartments)
    ? raw.apartments.map(readApartment).filter((a): a is MemberApartment => a !== null)
    : [];
  return {
    id,
    name,
    email,
    role: firstText(raw, 'role'),
    active: typeof raw.is_active === 'boolean' ? raw.is_active : true,
    joinedAt: firstText(raw, 'joined_at') || null,
    lastLogin: firstText(raw, 'last_login_at', 'last_login') || null,
    apartments,
    search: foldText(`${name} ${email}`),
  };
}

export interface Invitation {
  id: string;
  name: string;
  email: string;
  role: string;
  expiresAt: string | null;
  needsConfirmation: boolean;
  /** Who sent it: the second administrator who confirms must be someone else. */
  invitedBy: string;
}

export function readInvitation(raw: unknown): Invitation | null {
  if (!isRecord(raw)) return null;
  const id = firstText(raw, 'id');
  if (!id) return null;
  return {
    id,
    name: firstText(raw, 'name'),
    email: firstText(raw, 'email') || '—',
    role: firstText(raw, 'role'),
    expiresAt: firstText(raw, 'expires_at') || null,
    needsConfirmation: raw.requires_confirmation === true && raw.confirmed !== true,
    invitedBy: firstText(raw, 'invited_by'),
  };
}

export interface RoleChange {
  id: string;
  name: string;
  email: string;
  fromRole: string;
  toRole: string;
  requestedBy: string;
}

export function readRoleChange(raw: unknown): RoleChange | null {
  if (!isRecord(raw)) return null;
  const id = firstText(raw, 'id');
  if (!id) return null;
  return {
    id,
    name: firstText(raw, 'name') || 'Membru',
    email: firstText(raw, 'email'),
    fromRole: firstText(raw, 'from_role'),
    toRole: firstText(raw, 'to_role'),
    requestedBy: firstText(raw, 'requested_by'),
  };
}

export type PendingAction = 'confirm' | 'resend' | 'cancel';

export interface PendingItem {
  kind: 'role' | 'invitation';
  id: string;
  title: string;
  detail: string;
  status: string;
  actions: PendingAction[];
}

/**
 * Role changes first, then invitations, as the pending panel lists them. A raise is confirmed by a second
 * administrator, so the one who asked (`selfId`) is not offered "Confirmă"; the service refuses it too.
 */
export function pendingItems(changes: readonly RoleChange[], invitations: readonly Invitation[], canManage: boolean, selfId = ''): PendingItem[] {
  const mayConfirm = (askedBy: string) => canManage && (selfId === '' || askedBy !== selfId);
  const items: PendingItem[] = [];
  for (const c of changes) {
    items.push({
      kind: 'role',
      id: c.id,
      title: `${c.name} → ${roleLabel(c.toRole)}`,
      detail: `${c.email} · schimbare de rol din ${roleLabel(c.fromRole)}`,
      status: 'Așteaptă confirmarea',
      actions: mayConfirm(c.requestedBy) ? ['confirm', 'cancel'] : ['cancel'],
    });
  }
  for (const i of invitations) {
    items.push({
      kind: 'invitation',
      id: i.id,
      title: `${i.name} · ${roleLabel(i.role)}`,
      detail: i.expiresAt ? `${i.email} · expiră ${formatDate(i.expiresAt)}` : i.email,
      status: i.needsConfirmation ? 'Așteaptă confirmarea' : 'Așteaptă acceptarea',
      actions: [...(i.needsConfirmation && mayConfirm(i.invitedBy) ? (['confirm'] as const) : []), 'resend', 'cancel'],
    });
  }
  return items;
}

export type StateFilter = '' | 'active' | 'inactive';

export interface Filters {
  search: string;
  role: string;
  state: StateFilter;
}

export const EMPTY_FILTERS: Filters = { search: '', role: '', state: '' };

export function activeFilterCount(f: Filters): number {
  return (f.search.trim() !== '' ? 1 : 0) + (f.role !== '' ? 1 : 0) + (f.state !== '' ? 1 : 0);
}

export function filterMembers(list: readonly Member[], f: Filters): Member[] {
  const q = foldText(f.search.trim());
  return list.filter(
    (m) =>
      (q === '' || m.search.includes(q)) &&
      (f.role === '' || m.role === f.role) &&
      (f.state === '' || (f.state === 'active') === m.active),
  );
}

export function membersNoun(n: number): string {
  return pluralRo(n, 'membru', 'membri', 'de membri');
}

export interface Confirmation {
  title: string;
  message: string;
  /** A raise to full control: the service keeps it pending for a second administrator. */
  raise: boolean;
}

/** The question before a role change: the full-control one only for a raise from outside full control. */
export function roleChangeConfirmation(member: Pick<Member, 'name' | 'role'>, role: string): Confirmation {
  const label = roleLabel(role);
  if (isFullControl(role) && !isFullControl(member.role)) {
    return {
      raise: true,
      title: 'Acorzi un rol cu control complet?',
      message: `${member.name} ar primi rolul ${label}: acces complet la contabilitate, plăți și membri. Schimbarea nu se aplică imediat — cere confirmarea unui alt administrator (aceeași regulă ca la invitații).`,
    };
  }
  return { raise: false, title: 'Schimbi rolul membrului?', message: `${member.name} va primi rolul ${label}.` };
}

/** The toast after the service accepted the change: information for a pending raise, success otherwise. */
export function roleChangeOutcome(raise: boolean, role: string): { tone: 'info' | 'ok'; title: string } {
  const label = roleLabel(role);
  return raise
    ? { tone: 'info', title: `Cererea pentru rolul ${label} așteaptă confirmarea unui alt administrator.` }
    : { tone: 'ok', title: `Rolul a fost schimbat în ${label}.` };
}

export interface InviteDraft {
  name: string;
  email: string;
  role: string;
  apartmentIds: string[];
}

export function newInvite(): InviteDraft {
  return { name: '', email: '', role: ROLE_OPTIONS[0].value, apartmentIds: [] };
}

/** Text, an at sign, text, a dot, text, and no blanks. */
export function looksLikeEmail(text: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(text.trim());
}

export type InviteErrors = Partial<Record<'name' | 'email' | 'role' | 'apartments', string>>;

export function inviteErrors(d: InviteDraft): InviteErrors {
  const errors: InviteErrors = {};
  if (d.name.trim() === '') errors.name = 'Scrie numele complet.';
  if (!looksLikeEmail(d.email)) errors.email = 'Scrie o adresă de email validă.';
  if (d.role === '') errors.role = 'Alege rolul trimis de server.';
  else if (d.role === 'resident' && d.apartmentIds.length === 0)
    errors.apartments = 'Alege cel puțin un apartament: un locatar fără apartament nu vede nimic.';
  return errors;
}

export interface InviteBody {
  name: string;
  email: string;
  role: string;
  apartment_ids?: string[];
}

/** No `apartment_ids` at all when none was chosen. */
export function inviteBody(d: InviteDraft): InviteBody {
  const body: InviteBody = { name: d.name.trim(), email: d.email.trim(), role: d.role };
  if (d.apartmentIds.length > 0) body.apartment_ids = [...d.apartmentIds];
  return body;
}

export function chosenApartmentsHint(n: number): string {
  if (n === 0) return 'Apartamentele la care are acces.';
  return `${n} ${pluralRo(n, 'apartament ales', 'apartamente alese', 'de apartamente alese')}`;
}
