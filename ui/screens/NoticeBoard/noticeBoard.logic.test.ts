import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import {
  checkNoticeForm,
  halfPinnedMessage,
  halfSavedMessage,
  newNoticeForm,
  noticeBody,
  noticeExcerpt,
  noticeFormFrom,
  noticeStatus,
  pinToggleBody,
  previewLine,
  publishVersion,
  readNotice,
  sortValues,
  splitNotices,
  truncationLine,
  type Notice,
} from './noticeBoard.logic';

const NOW = Date.parse('2026-03-16T10:00:00+02:00');
const TODAY = '2026-03-16';

const notice = (over: Partial<Notice> = {}): Notice => ({
  id: '1', title: 'T', content: 'C', publishedAt: '2026-03-10T09:00:00+02:00', expiresAt: null,
  createdAt: '2026-03-10T09:00:00+02:00', pinned: false, author: 'Ana', ...over,
});

describe('status against now', () => {
  it.each([
    ['published earlier, no expiry', '2026-03-10T09:00:00+02:00', null, 'active'],
    ['published this very moment', '2026-03-16T10:00:00+02:00', null, 'active'],
    ['published a second later', '2026-03-16T10:00:01+02:00', null, 'scheduled'],
    ['expiring exactly now', '2026-03-10T09:00:00+02:00', '2026-03-16T10:00:00+02:00', 'expired'],
    ['expiring a second later', '2026-03-10T09:00:00+02:00', '2026-03-16T10:00:01+02:00', 'active'],
    ['scheduled but already expired', '2026-03-20T00:00:00+02:00', '2026-03-12T23:59:59+02:00', 'expired'],
    ['no publication time', null, null, 'active'],
  ])('%s', (_name, publishedAt, expiresAt, status) => {
    expect(noticeStatus({ publishedAt, expiresAt }, NOW)).toBe(status);
  });
});

describe('reading and listing', () => {
  it('reads the author trimmed, else a dash, and the pin flag strictly', () => {
    expect(readNotice({ id: 4, title: 'A', author: { name: '  Ana Pop ' }, is_pinned: true })).toMatchObject({ id: '4', author: 'Ana Pop', pinned: true });
    expect(readNotice({ id: 5, author: { name: '   ' }, is_pinned: 'true' })).toMatchObject({ author: '—', pinned: false, publishedAt: null });
    expect(readNotice({ id: 6, author: null }).author).toBe('—');
  });

  it.each([
    ['short text stays whole', 'Apa  caldă\nse oprește', 'Apa caldă se oprește'],
    ['exactly 110 characters', 'a'.repeat(110), 'a'.repeat(110)],
    ['longer text is cut at 110 with an ellipsis', 'a'.repeat(111), `${'a'.repeat(110)}…`],
    ['a space at the cut is dropped', `${'a'.repeat(109)} bbbb`, `${'a'.repeat(109)}…`],
    ['empty', '', ''],
  ])('excerpt: %s', (_name, content, excerpt) => {
    expect(noticeExcerpt(content)).toBe(excerpt);
  });

  it('sorts a missing expiry after every date and titles without case', () => {
    const later = notice({ expiresAt: '2099-12-31T23:59:59+02:00' });
    expect(sortValues.expires(notice()) > sortValues.expires(later)).toBe(true);
    expect(sortValues.title(notice({ title: 'Ăla' }))).toBe('ăla');
  });

  it('splits the tabs with pinned notices first and keeps the service order otherwise', () => {
    const list = [
      notice({ id: 'a' }),
      notice({ id: 'b', pinned: true }),
      notice({ id: 'c', expiresAt: '2026-03-16T10:00:00+02:00', pinned: true }),
      notice({ id: 'd', publishedAt: '2026-03-20T00:00:00+02:00' }),
    ];
    const { current, expired } = splitNotices(list, NOW);
    expect(current.map((n) => n.id)).toEqual(['b', 'a', 'd']);
    expect(expired.map((n) => n.id)).toEqual(['c']);
  });

  it.each([
    [100, 100, null],
    [100, 101, 'Se afișează cele mai recente 100 din 101 anunțuri.'],
    [100, 120, 'Se afișează cele mai recente 100 din 120 de anunțuri.'],
  ])('the line for %i of %i', (shown, total, line) => {
    expect(truncationLine(shown, total)).toBe(line);
  });
});

describe('the form', () => {
  it('starts a new notice today, notifying, and an edit from the notice without notifying', () => {
    expect(newNoticeForm(TODAY)).toEqual({ id: null, title: '', content: '', publishedDate: TODAY, expiresDate: '', pinned: false, notify: true });
    expect(noticeFormFrom(notice({ id: '9', expiresAt: '2026-03-20T23:59:59+02:00', pinned: true }), TODAY)).toEqual({
      id: '9', title: 'T', content: 'C', publishedDate: '2026-03-10', expiresDate: '2026-03-20', pinned: true, notify: false,
    });
    expect(noticeFormFrom(notice({ publishedAt: null, createdAt: '2026-02-01T08:00:00+02:00' }), TODAY).publishedDate).toBe('2026-02-01');
    expect(noticeFormFrom(notice({ publishedAt: null, createdAt: null }), TODAY).publishedDate).toBe(TODAY);
  });

  it.each([
    ['everything filled', { title: 'T', content: 'C' }, {}],
    ['blank title and content', { title: '  ', content: '\n' }, { title: 'Scrie un titlu.', content: 'Scrie textul anunțului.' }],
    ['a title over 255 characters', { title: 'ș'.repeat(256), content: 'C' }, { title: 'Titlul poate avea cel mult 255 de caractere.' }],
    ['expiry on the publication day', { title: 'T', content: 'C', publishedDate: '2026-03-18', expiresDate: '2026-03-18' }, { expiresDate: 'Data expirării trebuie să fie după data publicării.' }],
    ['expiry before publication', { title: 'T', content: 'C', publishedDate: '2026-03-18', expiresDate: '2026-03-17' }, { expiresDate: 'Data expirării trebuie să fie după data publicării.' }],
    ['expiry today with the publication left empty', { title: 'T', content: 'C', publishedDate: '', expiresDate: TODAY }, { expiresDate: 'Data expirării trebuie să fie după data publicării.' }],
    ['expiry the next day', { title: 'T', content: 'C', publishedDate: '2026-03-18', expiresDate: '2026-03-19' }, {}],
  ])('checks: %s', (_name, over, errors) => {
    expect(checkNoticeForm({ ...newNoticeForm(TODAY), ...over }, TODAY)).toEqual(errors);
  });

  it.each([
    ['a new notice today goes without a date', { title: ' T ', content: ' C ' }, { title: 'T', content: 'C', is_pinned: false, notify: true }],
    ['tomorrow carries the date', { title: 'T', content: 'C', publishedDate: '2026-03-17' }, { title: 'T', content: 'C', is_pinned: false, notify: true, published_at: '2026-03-17' }],
    ['an expiry lasts to the end of its day', { title: 'T', content: 'C', expiresDate: '2026-03-20', notify: false }, { title: 'T', content: 'C', is_pinned: false, notify: false, expires_at: '2026-03-20T23:59:59' }],
    ['an edit keeps its date, even today, and never notifies', { id: '7', title: 'T', content: 'C', pinned: true, notify: true }, { title: 'T', content: 'C', is_pinned: true, notify: false, published_at: TODAY }],
  ])('body: %s', (_name, over, body) => {
    expect(noticeBody({ ...newNoticeForm(TODAY), ...over }, TODAY)).toEqual(body);
  });

  it('the pin toggle sends the notice as stored with the pin inverted', () => {
    const stored = notice({ pinned: true, expiresAt: '2026-03-20T23:59:59+02:00' });
    expect(pinToggleBody(stored)).toEqual({
      title: 'T', content: 'C', is_pinned: false, notify: false,
      published_at: '2026-03-10T09:00:00+02:00', expires_at: '2026-03-20T23:59:59+02:00',
    });
    expect(pinToggleBody(notice({ publishedAt: null }))).toEqual({ title: 'T', content: 'C', is_pinned: true, notify: false });
  });

  it('previews the author, the date and the validity', () => {
    expect(previewLine('  ', '', '', TODAY)).toBe('Administrația · 16 martie 2026');
    expect(previewLine('Ana Pop', '2026-03-17', '2026-04-01', TODAY)).toBe('Ana Pop · 17 martie 2026 · valabil până la 1 aprilie 2026');
  });
});

describe('saving a version', () => {
  it('publishes first and withdraws the old version second', async () => {
    const calls: string[] = [];
    const outcome = await publishVersion(async () => { calls.push('post'); return 'new'; }, async () => { calls.push('delete'); });
    expect(calls).toEqual(['post', 'delete']);
    expect(outcome).toEqual({ status: 'saved', created: 'new' });
  });

  it('withdraws nothing when the publication fails', async () => {
    const withdraw = vi.fn();
    await expect(publishVersion(() => Promise.reject(new ApiError('Refuzat.', 422)), withdraw)).rejects.toThrow('Refuzat.');
    expect(withdraw).not.toHaveBeenCalled();
  });

  it('says so when the old version stays', async () => {
    const outcome = await publishVersion(async () => 'new', () => Promise.reject(new ApiError('Serverul nu răspunde.', 0)));
    expect(outcome.status).toBe('half');
    expect(outcome.status === 'half' && halfSavedMessage(outcome.error)).toBe(
      'Varianta nouă a fost salvată, dar cea veche n-a putut fi retrasă: Serverul nu răspunde. Retrage-o manual din listă.',
    );
    // A pin change that stops half-way says the same, never that nothing changed.
    expect(halfPinnedMessage(true, new ApiError('Serverul nu răspunde.', 0))).toBe(
      'Varianta fixată a fost publicată, dar cea veche n-a putut fi retrasă: Serverul nu răspunde. Retrage-o manual din listă.',
    );
  });
});
