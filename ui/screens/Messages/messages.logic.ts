// The messages screen's rules: list rows from the service's messages, the filters and counts of the
// announcements, the paged load, the compose form's checks and bodies, and the direct conversations
// (header line, contact labels, the reply's parent, the new message's body).
import { apiPathOf } from '../../core/api';
import { countWithDe, foldText, formatDate, formatInteger, pluralRo } from '../../core/format';
import { externalUrl } from '../../core/host';
import type { Tone } from '../../core/toolkit';
import { collapseSpaces } from '../_communication-shared/communication';

export const PAGE_SIZE = 100;
export const EXCERPT_LENGTH = 140;

// ---------------------------------------------------------------------------
// Messages

export interface RawMessage {
  id?: unknown;
  subject?: unknown;
  body?: unknown;
  type?: unknown;
  priority?: unknown;
  is_read?: unknown;
  sent_by?: unknown;
  sent_by_id?: unknown;
  sent_at?: unknown;
  created_at?: unknown;
  attachment_url?: unknown;
  thread?: unknown;
  conversation?: unknown;
  [key: string]: unknown;
}

export interface ThreadEntry {
  sender: string;
  date: string | null;
  body: string;
}

export interface MessageRow {
  id: string;
  /** Trimmed, else "(fără subiect)". */
  subject: string;
  hasSubject: boolean;
  body: string;
  /** One line, at most 140 characters, "—" when empty. */
  excerpt: string;
  sender: string;
  recipient: string;
  /** `sent_at`, else `created_at`, else null. */
  date: string | null;
  dateText: string;
  isRead: boolean;
  type: string;
  priority: string;
  search: string;
  attachmentUrl: string | null;
  thread: ThreadEntry[];
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : value == null ? '' : String(value);
}

/** `sent_by` is a text or an object with a name. */
export function senderName(value: unknown): string {
  const name = typeof value === 'object' && value !== null ? text((value as { name?: unknown }).name) : text(value);
  return name.trim() === '' ? '—' : name.trim();
}

export function messageDate(raw: Pick<RawMessage, 'sent_at' | 'created_at'>): string | null {
  for (const value of [raw.sent_at, raw.created_at]) {
    const t = text(value).trim();
    if (t !== '') return t;
  }
  return null;
}

export function messageExcerpt(body: string): string {
  const line = collapseSpaces(body);
  if (line === '') return '—';
  return line.length > EXCERPT_LENGTH ? `${line.slice(0, EXCERPT_LENGTH - 1)}…` : line;
}

function readThread(value: unknown): ThreadEntry[] {
  if (!Array.isArray(value)) return [];
  return value
    .filter((m): m is RawMessage => m !== null && typeof m === 'object')
    .map((m) => ({ sender: senderName(m.sent_by), date: messageDate(m), body: text(m.body) }));
}

export function readMessage(raw: RawMessage): MessageRow {
  const subject = text(raw.subject).trim();
  const body = text(raw.body);
  const sender = senderName(raw.sent_by);
  const date = messageDate(raw);
  const attachment = text(raw.attachment_url).trim();
  return {
    id: text(raw.id),
    subject: subject || '(fără subiect)',
    hasSubject: subject !== '',
    body,
    excerpt: messageExcerpt(body),
    sender,
    recipient: 'Destinatari',
    date,
    dateText: date ? formatDate(date) : '—',
    isRead: raw.is_read === true || raw.is_read === 1,
    type: text(raw.type).trim() || 'announcement',
    priority: text(raw.priority).trim() || 'normal',
    search: foldText(`${subject} ${body} ${sender}`),
    attachmentUrl: attachment === '' ? null : attachment,
    thread: readThread(raw.thread ?? raw.conversation),
  };
}

/** The detail's fields over the list record: a message read by opening it shows as read. */
export function mergeDetail(list: RawMessage[], detail: RawMessage): RawMessage[] {
  const id = text(detail.id);
  return list.map((m) => (text(m.id) === id ? { ...m, ...detail } : m));
}

/** The date as a timestamp for sorting; 0 when missing or unreadable (the oldest). */
export function dateSortValue(row: Pick<MessageRow, 'date'>): number {
  const ms = row.date ? Date.parse(row.date) : NaN;
  return Number.isFinite(ms) ? ms : 0;
}

export const MESSAGE_TYPES: Record<string, { label: string; tone: Tone }> = {
  announcement: { label: 'Anunț', tone: 'brand' },
  notice: { label: 'Notificare', tone: 'info' },
  reminder: { label: 'Memento', tone: 'warn' },
  maintenance: { label: 'Întreținere', tone: 'danger' },
  financial: { label: 'Financiar', tone: 'ok' },
  administrative: { label: 'Administrativ', tone: 'warn' },
};
export const COMPOSE_TYPES = ['announcement', 'notice', 'reminder', 'maintenance'] as const;

export function typeLabel(type: string): { label: string; tone: Tone } {
  return MESSAGE_TYPES[type] ?? { label: type, tone: 'neutral' };
}

export const PRIORITIES: Record<string, string> = { normal: 'Normal', important: 'Important', urgent: 'Urgent' };

export function priorityLabel(priority: string): string {
  return PRIORITIES[priority] ?? priority;
}

export function priorityTone(priority: string): Tone | null {
  return priority === 'urgent' ? 'danger' : priority === 'important' ? 'warn' : null;
}

// ---------------------------------------------------------------------------
// Filters and counts

export type ReadFilter = 'all' | 'unread' | 'read';

export interface Filters {
  search: string;
  read: ReadFilter;
  type: string;
  /** Calendar days, YYYY-MM-DD; empty for none. */
  from: string;
  to: string;
}

export const EMPTY_FILTERS: Filters = { search: '', read: 'all', type: '', from: '', to: '' };

/** The announcements: never a direct message, whatever the filters. */
export function announcementsOf(rows: readonly MessageRow[]): MessageRow[] {
  return rows.filter((r) => r.type !== 'direct');
}

export function filterMessages(rows: readonly MessageRow[], f: Filters): MessageRow[] {
  const q = foldText(f.search.trim());
  return announcementsOf(rows).filter((r) => {
    if (q && !r.search.includes(q)) return false;
    if (f.read === 'unread' && r.isRead) return false;
    if (f.read === 'read' && !r.isRead) return false;
    if (f.type && r.type !== f.type) return false;
    if (f.from || f.to) {
      // Calendar days, both ends included: a message sent late on the last day is in.
      const day = r.date ? r.date.slice(0, 10) : '';
      if (!day) return false;
      if (f.from && day < f.from) return false;
      if (f.to && day > f.to) return false;
    }
    return true;
  });
}

export function activeFilterCount(f: Filters): number {
  return [f.search.trim() !== '', f.read !== 'all', f.type !== '', f.from !== '', f.to !== ''].filter(Boolean).length;
}

export function unreadCount(rows: readonly MessageRow[]): number {
  return announcementsOf(rows).filter((r) => !r.isRead).length;
}

/** "{n} necitite" ("1 necitit"): the unread announcements. */
export function unreadText(n: number): string {
  return `${formatInteger(n)} ${pluralRo(n, 'necitit', 'necitite', 'necitite')}`;
}

export function messagesNoun(n: number): string {
  return pluralRo(n, 'mesaj', 'mesaje', 'de mesaje');
}

export function hiddenByFiltersText(n: number): string {
  return `Sunt ${n} ${messagesNoun(n)} în listă, dar filtrele curente le ascund pe toate.`;
}

// ---------------------------------------------------------------------------
// Attachments

export type AttachmentTarget = { kind: 'service'; path: string; fileName: string } | { kind: 'external'; url: string } | null;

/** A path of the service is downloaded with the session; another web address opens outside the
 *  application; anything else (javascript:, file:, …) is refused. */
export function attachmentTarget(address: string | null): AttachmentTarget {
  if (!address) return null;
  const path = apiPathOf(address);
  if (path) {
    const last = path.split('?')[0].split('/').filter(Boolean).pop() ?? 'atasament';
    return { kind: 'service', path, fileName: decodeURIComponent(last) || 'atasament' };
  }
  const url = externalUrl(address);
  return url ? { kind: 'external', url: url.href } : null;
}

// ---------------------------------------------------------------------------
// Composing

export type RecipientMode = 'all' | 'one' | 'many';

export interface ComposeForm {
  mode: RecipientMode;
  apartmentId: string;
  apartmentIds: string[];
  type: string;
  priority: string;
  subject: string;
  body: string;
}

export const EMPTY_COMPOSE: ComposeForm = { mode: 'all', apartmentId: '', apartmentIds: [], type: 'announcement', priority: 'normal', subject: '', body: '' };

/** The first failing check, or null. */
export function checkCompose(form: ComposeForm): string | null {
  if (form.subject.trim() === '') return 'Subiectul este obligatoriu.';
  if (form.body.trim() === '') return 'Conținutul mesajului este obligatoriu.';
  if (form.mode === 'one' && !form.apartmentId) return 'Alege apartamentul destinatar.';
  if (form.mode === 'many' && form.apartmentIds.length === 0) return 'Alege cel puțin un apartament.';
  return null;
}

export interface ComposeRequest {
  path: '/messages' | '/messages/broadcast';
  body: Record<string, unknown>;
}

/** Several apartments go through the broadcast; the rest through POST /messages. The chosen priority
 *  travels in every mode, so "Urgent" for the whole association is not lost. */
export function composeRequest(form: ComposeForm): ComposeRequest {
  const subject = form.subject.trim();
  const body = form.body.trim();
  if (form.mode === 'many') {
    return {
      path: '/messages/broadcast',
      body: { subject, body, target_type: 'apartments', apartment_ids: form.apartmentIds, priority: form.priority, send_notification: true },
    };
  }
  const target = form.mode === 'one' ? { target_type: 'apartment', target_id: form.apartmentId } : { target_type: 'all', target_id: null };
  return { path: '/messages', body: { type: form.type, subject, body, priority: form.priority, ...target } };
}

export interface RawApartmentChoice {
  id?: unknown;
  number?: unknown;
  staircase_name?: unknown;
}

export interface ApartmentChoice {
  id: string;
  number: string;
  staircase: string | null;
  /** "Ap. 12 · Scara A" or "Ap. 12". */
  label: string;
  search: string;
}

export function readApartmentChoice(raw: RawApartmentChoice): ApartmentChoice {
  const number = text(raw.number);
  const staircase = text(raw.staircase_name).trim() || null;
  return {
    id: text(raw.id),
    number,
    staircase,
    label: staircase ? `Ap. ${number} · Scara ${staircase}` : `Ap. ${number}`,
    search: foldText(`${number} ${staircase ?? ''}`),
  };
}

export function searchApartments(list: readonly ApartmentChoice[], query: string): ApartmentChoice[] {
  const q = foldText(query.trim());
  return q ? list.filter((a) => a.search.includes(q)) : [...list];
}

export function selectedText(n: number): string {
  return `${n} ${pluralRo(n, 'selectat', 'selectate', 'selectate')}`;
}

// ---------------------------------------------------------------------------
// Direct messages

const ROLE_LABELS: Record<string, string> = {
  admin: 'Administrator',
  president: 'Președinte',
  accountant: 'Contabil',
  censor: 'Cenzor',
  cenzor: 'Cenzor',
  committee_member: 'Membru comitet',
  resident: 'Locatar',
  apartment: 'Apartament',
  association: 'Asociație',
};

export function roleLabel(role: string): string {
  return ROLE_LABELS[role] ?? role;
}

export interface DirectMessage {
  id: string;
  isRead: boolean;
  sentById: string | null;
  sender: string;
  date: string | null;
  body: string;
}

export interface Peer {
  name: string;
  role: string;
  apartments: string[];
}

export interface Conversation {
  key: string;
  kind: string;
  peer: Peer;
  lastAt: string | null;
  lastPreview: string;
  unreadCount: number;
  messages: DirectMessage[];
}

function readPeer(value: unknown): Peer {
  const p = (value ?? {}) as { name?: unknown; role?: unknown; apartments?: unknown };
  const apartments = Array.isArray(p.apartments) ? p.apartments.map(text).filter((a) => a.trim() !== '') : [];
  return { name: text(p.name).trim() || '—', role: text(p.role).trim(), apartments };
}

export function readConversation(raw: Record<string, unknown>): Conversation {
  const messages = Array.isArray(raw.messages) ? raw.messages.filter((m): m is RawMessage => m !== null && typeof m === 'object') : [];
  const unread = Number(raw.unread_count);
  const preview = text(raw.last_preview).trim();
  return {
    key: text(raw.key),
    kind: text(raw.kind),
    peer: readPeer(raw.peer),
    lastAt: text(raw.last_at).trim() || null,
    lastPreview: preview || '—',
    unreadCount: Number.isFinite(unread) && unread > 0 ? unread : 0,
    messages: messages.map((m) => ({
      id: text(m.id),
      isRead: m.is_read === true || m.is_read === 1,
      sentById: m.sent_by_id == null ? null : text(m.sent_by_id),
      sender: senderName(m.sent_by),
      date: messageDate(m),
      body: text(m.body),
    })),
  };
}

export function directUnreadTotal(list: readonly Conversation[]): number {
  return list.reduce((sum, c) => sum + c.unreadCount, 0);
}

export function directSectionLabel(unread: number): string {
  return unread > 0 ? `Mesaje directe (${unread})` : 'Mesaje directe';
}

/** "Asociația" for the association; else the role and the apartments, or "Membru". */
export function conversationLine(c: Pick<Conversation, 'kind' | 'peer'>): string {
  if (c.kind === 'tenant') return 'Asociația';
  const parts: string[] = [];
  if (c.peer.role) parts.push(roleLabel(c.peer.role));
  if (c.peer.apartments.length > 0) parts.push(`Ap. ${c.peer.apartments.join(', ')}`);
  return parts.length > 0 ? parts.join(' · ') : 'Membru';
}

export function conversationCount(n: number): string {
  return countWithDe(n, 'mesaj', 'mesaje');
}

export function unreadIds(c: Conversation): string[] {
  return c.messages.filter((m) => !m.isRead).map((m) => m.id);
}

/** A reply answers the conversation's last message. */
export function replyParentId(c: Conversation): string | null {
  return c.messages.length > 0 ? c.messages[c.messages.length - 1].id : null;
}

export function isOwnMessage(m: DirectMessage, userId: unknown): boolean {
  return userId != null && m.sentById !== null && m.sentById === String(userId);
}

export interface Contact {
  id: string | null;
  kind: string;
  name: string;
  role: string;
  apartments: string[];
}

export function readContact(raw: Record<string, unknown>): Contact {
  const peer = readPeer(raw);
  return { id: raw.id == null ? null : text(raw.id), kind: text(raw.kind), ...peer };
}

export function contactLabel(c: Contact): string {
  if (c.kind === 'tenant') return c.name;
  const label = c.role ? `${c.name} · ${roleLabel(c.role)}` : c.name;
  return c.apartments.length > 0 ? `${label} · Ap. ${c.apartments.join(', ')}` : label;
}

/** A resident writes only to the association: the recipient is fixed and no id is sent. */
export function onlyTenantContact(contacts: readonly Contact[]): boolean {
  return contacts.length === 1 && contacts[0].kind === 'tenant';
}

export function contactValue(c: Contact): string {
  return `${c.kind}:${c.id ?? ''}`;
}

export interface NewDirectForm {
  recipient: string;
  subject: string;
  message: string;
}

export const EMPTY_DIRECT: NewDirectForm = { recipient: '', subject: '', message: '' };

export function checkNewDirect(form: NewDirectForm, contacts: readonly Contact[]): string | null {
  if (form.message.trim() === '') return 'Scrie conținutul mesajului.';
  if (!onlyTenantContact(contacts) && !contacts.some((c) => contactValue(c) === form.recipient)) return 'Alege destinatarul.';
  return null;
}

export function newDirectBody(form: NewDirectForm, contacts: readonly Contact[]): Record<string, unknown> {
  const body: Record<string, unknown> = { message: form.message.trim() };
  const subject = form.subject.trim();
  if (subject) body.subject = subject;
  if (onlyTenantContact(contacts)) return body;
  const contact = contacts.find((c) => contactValue(c) === form.recipient);
  if (contact?.kind === 'user') body.to_user_id = contact.id;
  else if (contact?.kind === 'apartment') body.to_apartment_id = contact.id;
  return body;
}
