import { describe, expect, it } from 'vitest';
import {
  activeFilterCount,
  attachmentTarget,
  checkCompose,
  checkNewDirect,
  composeRequest,
  contactLabel,
  conversationCount,
  conversationLine,
  dateSortValue,
  directSectionLabel,
  EMPTY_COMPOSE,
  EMPTY_FILTERS,
  filterMessages,
  hiddenByFiltersText,
  isOwnMessage,
  mergeDetail,
  newDirectBody,
  readApartmentChoice,
  readContact,
  readConversation,
  readMessage,
  replyParentId,
  searchApartments,
  typeLabel,
  unreadCount,
  unreadIds,
  unreadText,
  type Contact,
  type Filters,
  type RawMessage,
} from './messages.logic';

const row = (over: RawMessage = {}) => readMessage({ id: 1, subject: 'S', body: 'B', sent_at: '2026-03-10T10:00:00+02:00', ...over });

describe('message rows', () => {
  it('fills the documented defaults', () => {
    expect(readMessage({ id: 7, subject: '  ', body: '', sent_by: '  ', is_read: 'true' })).toMatchObject({
      id: '7', subject: '(fără subiect)', excerpt: '—', sender: '—', recipient: 'Destinatari', date: null, dateText: '—',
      isRead: false, type: 'announcement', priority: 'normal', attachmentUrl: null, thread: [],
    });
  });

  it.each([
    ['sent_at first', { sent_at: '2026-03-10T23:30:00+02:00', created_at: '2026-03-01T08:00:00+02:00' }, '2026-03-10T23:30:00+02:00', '10.03.2026'],
    ['created_at without sent_at', { sent_at: '', created_at: '2026-03-01T08:00:00+02:00' }, '2026-03-01T08:00:00+02:00', '01.03.2026'],
    ['neither', { sent_at: null }, null, '—'],
  ])('date: %s', (_name, over, date, textDate) => {
    const r = row(over as RawMessage);
    expect(r.date).toBe(date);
    expect(r.dateText).toBe(textDate);
  });

  it('sorts a message without date as the oldest', () => {
    expect(dateSortValue(row({ sent_at: null }))).toBe(0);
    expect(dateSortValue(row({ sent_at: 'ieri' }))).toBe(0);
    expect(dateSortValue(row())).toBeGreaterThan(0);
  });

  it.each([
    ['collapsed', 'Apa\n\n  caldă', 'Apa caldă'],
    ['140 characters stay', 'a'.repeat(140), 'a'.repeat(140)],
    ['141 become 139 and an ellipsis', 'a'.repeat(141), `${'a'.repeat(139)}…`],
  ])('excerpt: %s', (_name, body, excerpt) => {
    expect(row({ body }).excerpt).toBe(excerpt);
  });

  it('reads the sender as text or object, and the search over subject, body and sender', () => {
    expect(row({ sent_by: { name: ' Ana Pop ' } }).sender).toBe('Ana Pop');
    expect(row({ sent_by: 'Administrația' }).sender).toBe('Administrația');
    expect(row({ subject: 'Lift', body: 'Scara B', sent_by: { name: 'Ștefan' } }).search).toBe('lift scara b stefan');
  });

  it('merges the detail into the row it opened, so it shows as read', () => {
    const list: RawMessage[] = [{ id: 1, is_read: false }, { id: 2, is_read: false }];
    const merged = mergeDetail(list, { id: '1', is_read: true, thread: [{ body: 'x' }, { body: 'y' }] });
    expect(readMessage(merged[0]).isRead).toBe(true);
    expect(readMessage(merged[0]).thread).toHaveLength(2);
    expect(readMessage(merged[1]).isRead).toBe(false);
  });

  it('labels unknown types as they come', () => {
    expect(typeLabel('financial')).toEqual({ label: 'Financiar', tone: 'ok' });
    expect(typeLabel('poll')).toEqual({ label: 'poll', tone: 'neutral' });
  });
});

describe('filters and counts', () => {
  const rows = [
    row({ id: 1, subject: 'Ședință', is_read: false, type: 'announcement', sent_at: '2026-03-10T23:59:00+02:00' }),
    row({ id: 2, subject: 'Apă', is_read: true, type: 'maintenance', sent_at: '2026-03-11T00:00:00+02:00' }),
    row({ id: 3, subject: 'Direct', is_read: false, type: 'direct', sent_at: '2026-03-10T12:00:00+02:00' }),
    row({ id: 4, subject: 'Fără dată', is_read: false, sent_at: null }),
  ];
  const ids = (list: { id: string }[]) => list.map((r) => r.id);

  it.each([
    ['nothing: every announcement, never a direct one', {}, ['1', '2', '4']],
    ['search folds accents', { search: 'SEDINTA' }, ['1']],
    ['unread', { read: 'unread' }, ['1', '4']],
    ['read', { read: 'read' }, ['2']],
    ['type', { type: 'maintenance' }, ['2']],
    ['to the day includes its late evening', { to: '2026-03-10' }, ['1']],
    ['from the day', { from: '2026-03-11' }, ['2']],
    ['one day both ends', { from: '2026-03-10', to: '2026-03-10' }, ['1']],
  ])('%s', (_name, over, expected) => {
    expect(ids(filterMessages(rows, { ...EMPTY_FILTERS, ...over } as Filters))).toEqual(expected);
  });

  it('counts unread announcements only and the active filters', () => {
    expect(unreadCount(rows)).toBe(2);
    expect([0, 1, 1234].map(unreadText)).toEqual(['0 necitite', '1 necitit', '1.234 necitite']);
    expect(activeFilterCount(EMPTY_FILTERS)).toBe(0);
    expect(activeFilterCount({ ...EMPTY_FILTERS, search: ' x ', read: 'read', to: '2026-03-01' })).toBe(3);
  });

  it.each([
    [1, 'Sunt 1 mesaj în listă, dar filtrele curente le ascund pe toate.'],
    [5, 'Sunt 5 mesaje în listă, dar filtrele curente le ascund pe toate.'],
    [20, 'Sunt 20 de mesaje în listă, dar filtrele curente le ascund pe toate.'],
  ])('hidden text for %i', (n, expected) => {
    expect(hiddenByFiltersText(n)).toBe(expected);
  });
});

describe('attachments', () => {
  it.each([
    ['a service path', '/documents/5/file.pdf', { kind: 'service', path: '/documents/5/file.pdf', fileName: 'file.pdf' }],
    ['a web address', 'https://example.org/a.pdf', { kind: 'external', url: 'https://example.org/a.pdf' }],
    ['a script', 'javascript:alert(1)', null],
    ['nothing', null, null],
  ])('%s', (_name, address, target) => {
    expect(attachmentTarget(address)).toEqual(target);
  });
});

describe('composing', () => {
  it.each([
    ['no subject', {}, 'Subiectul este obligatoriu.'],
    ['no body', { subject: 'S' }, 'Conținutul mesajului este obligatoriu.'],
    ['one apartment, none chosen', { subject: 'S', body: 'B', mode: 'one' }, 'Alege apartamentul destinatar.'],
    ['several, none chosen', { subject: 'S', body: 'B', mode: 'many' }, 'Alege cel puțin un apartament.'],
    ['ready', { subject: 'S', body: 'B' }, null],
  ])('check: %s', (_name, over, message) => {
    expect(checkCompose({ ...EMPTY_COMPOSE, ...over } as typeof EMPTY_COMPOSE)).toBe(message);
  });

  it.each([
    ['everyone, with the priority', { mode: 'all', priority: 'urgent', type: 'maintenance' },
      { path: '/messages', body: { type: 'maintenance', subject: 'S', body: 'B', priority: 'urgent', target_type: 'all', target_id: null } }],
    ['one apartment', { mode: 'one', apartmentId: '12' },
      { path: '/messages', body: { type: 'announcement', subject: 'S', body: 'B', priority: 'normal', target_type: 'apartment', target_id: '12' } }],
    ['several through the broadcast', { mode: 'many', apartmentIds: ['3', '4'], priority: 'important' },
      { path: '/messages/broadcast', body: { subject: 'S', body: 'B', target_type: 'apartments', apartment_ids: ['3', '4'], priority: 'important', send_notification: true } }],
  ])('request: %s', (_name, over, request) => {
    expect(composeRequest({ ...EMPTY_COMPOSE, subject: ' S ', body: ' B ', ...over } as typeof EMPTY_COMPOSE)).toEqual(request);
  });

  it('labels and searches apartments by number and staircase', () => {
    const list = [readApartmentChoice({ id: 1, number: '12', staircase_name: 'A' }), readApartmentChoice({ id: 2, number: 'S1', staircase_name: null })];
    expect(list.map((a) => a.label)).toEqual(['Ap. 12 · Scara A', 'Ap. S1']);
    expect(searchApartments(list, 'a').map((a) => a.id)).toEqual(['1']);
    expect(searchApartments(list, 's1').map((a) => a.id)).toEqual(['2']);
  });
});

describe('direct messages', () => {
  const conversation = readConversation({
    key: 'apartment:5', kind: 'apartment', peer: { name: 'Munteanu Gabriel', role: 'apartment', apartments: ['5'] },
    last_at: '2026-03-15T10:00:00+02:00', last_preview: '', unread_count: 2,
    messages: [
      { id: 10, is_read: true, sent_by_id: 9, sent_by: { name: 'Gabriel' }, body: 'Prima' },
      { id: 11, is_read: false, sent_by_id: 1, sent_by: { name: 'Andrei' }, body: 'A doua' },
      { id: 12, is_read: false, sent_by_id: 9, sent_by: { name: 'Gabriel' }, body: '' },
    ],
  });

  it('reads the conversation, its unread messages and the parent of a reply', () => {
    expect(conversation.lastPreview).toBe('—');
    expect(unreadIds(conversation)).toEqual(['11', '12']);
    expect(replyParentId(conversation)).toBe('12');
    expect(replyParentId({ ...conversation, messages: [] })).toBeNull();
    expect(isOwnMessage(conversation.messages[1], 1)).toBe(true);
    expect(isOwnMessage(conversation.messages[0], 1)).toBe(false);
    expect(isOwnMessage(conversation.messages[0], undefined)).toBe(false);
  });

  it.each([
    ['the association', { kind: 'tenant', peer: { name: 'A', role: 'association', apartments: ['5'] } }, 'Asociația'],
    ['role and apartments', { kind: 'user', peer: { name: 'A', role: 'president', apartments: ['3', '4'] } }, 'Președinte · Ap. 3, 4'],
    ['an apartment', { kind: 'apartment', peer: { name: 'A', role: 'apartment', apartments: ['5'] } }, 'Apartament · Ap. 5'],
    ['unknown role as it comes', { kind: 'user', peer: { name: 'A', role: 'treasurer', apartments: [] } }, 'treasurer'],
    ['neither', { kind: 'user', peer: { name: 'A', role: '', apartments: [] } }, 'Membru'],
  ])('header line: %s', (_name, c, line) => {
    expect(conversationLine(c)).toBe(line);
  });

  it('words the counts', () => {
    expect([1, 3, 20, 101].map(conversationCount)).toEqual(['1 mesaj', '3 mesaje', '20 de mesaje', '101 mesaje']);
    expect(directSectionLabel(0)).toBe('Mesaje directe');
    expect(directSectionLabel(4)).toBe('Mesaje directe (4)');
  });

  const contacts: Contact[] = [
    readContact({ id: 4, kind: 'user', name: 'Maria Ionescu', role: 'president', apartments: [] }),
    readContact({ id: 9, kind: 'user', name: 'Gabriel', role: '', apartments: ['5'] }),
    readContact({ id: 17, kind: 'apartment', name: 'Ap. 7', role: 'apartment', apartments: ['7'] }),
  ];

  it.each([
    [0, 'Maria Ionescu · Președinte'],
    [1, 'Gabriel · Ap. 5'],
    [2, 'Ap. 7 · Apartament · Ap. 7'],
  ])('contact label %i', (i, label) => {
    expect(contactLabel(contacts[i])).toBe(label);
  });

  it('checks and builds a new direct message for each kind of recipient', () => {
    expect(checkNewDirect({ recipient: '', subject: '', message: ' ' }, contacts)).toBe('Scrie conținutul mesajului.');
    expect(checkNewDirect({ recipient: '', subject: '', message: 'x' }, contacts)).toBe('Alege destinatarul.');
    expect(newDirectBody({ recipient: 'user:4', subject: ' ', message: ' Salut ' }, contacts)).toEqual({ message: 'Salut', to_user_id: '4' });
    expect(newDirectBody({ recipient: 'apartment:17', subject: 'S', message: 'x' }, contacts)).toEqual({ message: 'x', subject: 'S', to_apartment_id: '17' });
    const tenantOnly = [readContact({ id: null, kind: 'tenant', name: 'Asociația X', role: 'association', apartments: ['5'] })];
    expect(checkNewDirect({ recipient: '', subject: '', message: 'x' }, tenantOnly)).toBeNull();
    expect(newDirectBody({ recipient: '', subject: '', message: 'x' }, tenantOnly)).toEqual({ message: 'x' });
    expect(contactLabel(tenantOnly[0])).toBe('Asociația X');
  });
});
