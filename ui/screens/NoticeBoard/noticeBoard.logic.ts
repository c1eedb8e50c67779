// The notice board's rules: reading a notice, its status against now, the excerpt and sort values of
// the table, the form's defaults and checks, the bodies sent to the service, and the order of a save
// (publish the new version first, withdraw the old one second).
import { errorMessage } from '../../core/api';
import { formatDateLong, pluralRo } from '../../core/format';
import { collapseSpaces } from '../_communication-shared/communication';

export const PAGE_SIZE = 100;
export const EXCERPT_LENGTH = 110;

export interface RawNotice {
  id?: unknown;
  title?: unknown;
  content?: unknown;
  published_at?: unknown;
  expires_at?: unknown;
  created_at?: unknown;
  is_pinned?: unknown;
  author?: { name?: unknown } | null;
}

export interface Notice {
  id: string;
  title: string;
  content: string;
  publishedAt: string | null;
  expiresAt: string | null;
  createdAt: string | null;
  pinned: boolean;
  /** The trimmed author name, else "—". */
  author: string;
}

export type NoticeStatus = 'active' | 'scheduled' | 'expired';

function text(value: unknown): string {
  return typeof value === 'string' ? value : value == null ? '' : String(value);
}

function stamp(value: unknown): string | null {
  const t = text(value).trim();
  return t === '' ? null : t;
}

export function readNotice(raw: RawNotice): Notice {
  const author = text(raw.author?.name).trim();
  return {
    id: text(raw.id),
    title: text(raw.title),
    content: text(raw.content),
    publishedAt: stamp(raw.published_at),
    expiresAt: stamp(raw.expires_at),
    createdAt: stamp(raw.created_at),
    pinned: raw.is_pinned === true || raw.is_pinned === 1,
    author: author === '' ? '—' : author,
  };
}

function moment(iso: string | null): number | null {
  if (!iso) return null;
  const ms = Date.parse(iso);
  return Number.isFinite(ms) ? ms : null;
}

/** Expired when the expiry is set and not later than now; else scheduled while the publication is ahead. */
export function noticeStatus(notice: Pick<Notice, 'publishedAt' | 'expiresAt'>, now: number): NoticeStatus {
  const expires = moment(notice.expiresAt);
  if (expires !== null && expires <= now) return 'expired';
  const published = moment(notice.publishedAt);
  if (published !== null && published > now) return 'scheduled';
  return 'active';
}

/** The text on one line, cut at 110 characters (trailing spaces dropped) and ended with "…". */
export function noticeExcerpt(content: string): string {
  const line = collapseSpaces(content);
  if (line.length <= EXCERPT_LENGTH) return line;
  return `${line.slice(0, EXCERPT_LENGTH).trimEnd()}…`;
}

export const sortValues = {
  title: (n: Notice) => n.title.toLocaleLowerCase('ro'),
  published: (n: Notice) => n.publishedAt ?? '',
  /** A notice without expiry sorts after every date. */
  expires: (n: Notice) => n.expiresAt ?? '9999',
  author: (n: Notice) => n.author.toLocaleLowerCase('ro'),
};

export interface Split {
  current: Notice[];
  expired: Notice[];
}

/** The two tabs: active and scheduled notices (pinned ones first, otherwise as the service ordered
 *  them, newest first), and expired ones. */
export function splitNotices(notices: readonly Notice[], now: number): Split {
  const current: Notice[] = [];
  const expired: Notice[] = [];
  for (const n of notices) (noticeStatus(n, now) === 'expired' ? expired : current).push(n);
  const pinnedFirst = (list: Notice[]) => [...list.filter((n) => n.pinned), ...list.filter((n) => !n.pinned)];
  return { current: pinnedFirst(current), expired };
}

/** "Se afișează cele mai recente {shown} din {total} anunțuri." when the service holds more than was read. */
export function truncationLine(shown: number, total: number): string | null {
  if (total <= shown) return null;
  return `Se afișează cele mai recente ${shown} din ${total} ${pluralRo(total, 'anunț', 'anunțuri', 'de anunțuri')}.`;
}

// ---------------------------------------------------------------------------
// The form

export interface NoticeForm {
  /** The notice being replaced, or null for a new one. */
  id: string | null;
  title: string;
  content: string;
  /** Calendar dates, YYYY-MM-DD; an empty expiry means none. */
  publishedDate: string;
  expiresDate: string;
  pinned: boolean;
  notify: boolean;
}

export function newNoticeForm(today: string): NoticeForm {
  return { id: null, title: '', content: '', publishedDate: today, expiresDate: '', pinned: false, notify: true };
}

/** The calendar day of a timestamp the service sent (Romanian local time, so the first ten characters). */
function dayOf(iso: string | null): string | null {
  return iso && /^\d{4}-\d{2}-\d{2}/.test(iso) ? iso.slice(0, 10) : null;
}

/** Editing starts from the notice, with notify off so residents are not told again. */
export function noticeFormFrom(notice: Notice, today: string): NoticeForm {
  return {
    id: notice.id,
    title: notice.title,
    content: notice.content,
    publishedDate: dayOf(notice.publishedAt) ?? dayOf(notice.createdAt) ?? today,
    expiresDate: dayOf(notice.expiresAt) ?? '',
    pinned: notice.pinned,
    notify: false,
  };
}

export type FormErrors = Partial<Record<'title' | 'content' | 'expiresDate', string>>;

export const MAX_TITLE = 255;

export function checkNoticeForm(form: NoticeForm, today: string): FormErrors {
  const errors: FormErrors = {};
  if (form.title.trim() === '') errors.title = 'Scrie un titlu.';
  else if ([...form.title.trim()].length > MAX_TITLE) errors.title = `Titlul poate avea cel mult ${MAX_TITLE} de caractere.`;
  if (form.content.trim() === '') errors.content = 'Scrie textul anunțului.';
  const published = form.publishedDate || today;
  if (form.expiresDate && form.expiresDate <= published) errors.expiresDate = 'Data expirării trebuie să fie după data publicării.';
  return errors;
}

export interface NoticeBody {
  title: string;
  content: string;
  is_pinned: boolean;
  published_at?: string;
  expires_at?: string;
  notify: boolean;
}

/** A new notice dated today goes without `published_at` (the service publishes it now); the expiry
 *  lasts to the end of its day; an edit never notifies again. */
export function noticeBody(form: NoticeForm, today: string): NoticeBody {
  const editing = form.id !== null;
  const body: NoticeBody = { title: form.title.trim(), content: form.content.trim(), is_pinned: form.pinned, notify: editing ? false : form.notify };
  if (form.publishedDate && !(form.publishedDate === today && !editing)) body.published_at = form.publishedDate;
  if (form.expiresDate) body.expires_at = `${form.expiresDate}T23:59:59`;
  return body;
}

/** The pin toggle republishes the notice as stored, pin inverted, without notifying. */
export function pinToggleBody(notice: Notice): NoticeBody {
  const body: NoticeBody = { title: notice.title, content: notice.content, is_pinned: !notice.pinned, notify: false };
  if (notice.publishedAt) body.published_at = notice.publishedAt;
  if (notice.expiresAt) body.expires_at = notice.expiresAt;
  return body;
}

export type SaveOutcome<T> = { status: 'saved'; created: T } | { status: 'half'; created: T; error: unknown };

/**
 * Publishes the new version, then withdraws the old one when there is one. A failed publication
 * throws (nothing changed); a failed withdrawal answers "half": two versions now exist.
 */
export async function publishVersion<T>(publish: () => Promise<T>, withdrawOld: (() => Promise<unknown>) | null): Promise<SaveOutcome<T>> {
  const created = await publish();
  if (!withdrawOld) return { status: 'saved', created };
  try {
    await withdrawOld();
    return { status: 'saved', created };
  } catch (error) {
    return { status: 'half', created, error };
  }
}

export function halfSavedMessage(error: unknown): string {
  return `Varianta nouă a fost salvată, dar cea veche n-a putut fi retrasă: ${errorMessage(error)} Retrage-o manual din listă.`;
}

export function halfPinnedMessage(pinned: boolean, error: unknown): string {
  const what = pinned ? 'Varianta fixată a fost publicată' : 'Varianta nefixată a fost publicată';
  return `${what}, dar cea veche n-a putut fi retrasă: ${errorMessage(error)} Retrage-o manual din listă.`;
}

/** The preview's last line: author, publication date and, when set, the expiry. */
export function previewLine(author: string | null | undefined, publishedDate: string, expiresDate: string, today: string): string {
  const who = author && author.trim() !== '' ? author.trim() : 'Administrația';
  const line = `${who} · ${formatDateLong(publishedDate || today)}`;
  return expiresDate ? `${line} · valabil până la ${formatDateLong(expiresDate)}` : line;
}

/** The id of the notice a POST answered, for a sheet that stays open after a half-way save. */
export function createdId(answer: unknown): string | null {
  const record = answer as { id?: unknown } | null;
  return record && record.id != null ? String(record.id) : null;
}
