import { describe, expect, it } from 'vitest';
import {
  badgeValue, browserDeviceName, enabledProviders, inQuietHours, isSafePath, itemsToRaise, phoneRegistrationAction,
  phoneRetryDelay, toDisplayRecord, unreadLabel, type PhoneRegistration,
} from './notifications.logic';

const at = (h: number, m: number) => h * 60 + m;

describe('quiet hours', () => {
  const night = { enabled: true, start: '22:00', end: '07:00' };
  it.each([
    ['23:30 inside a wrapping interval', night, at(23, 30), true],
    ['06:59 inside a wrapping interval', night, at(6, 59), true],
    ['07:00 is the end, outside', night, at(7, 0), false],
    ['22:00 is the start, inside', night, at(22, 0), true],
    ['12:00 outside', night, at(12, 0), false],
    ['equal start and end never suppress', { enabled: true, start: '08:00', end: '08:00' }, at(8, 0), false],
    ['disabled', { ...night, enabled: false }, at(23, 30), false],
    ['daytime interval [start, end)', { enabled: true, start: '13:00', end: '15:00' }, at(14, 59), true],
    ['unreadable times', { enabled: true, start: '25:00', end: '07:00' }, at(23, 0), false],
  ])('%s', (_name, quiet, minutes, expected) => {
    expect(inQuietHours(quiet, minutes)).toBe(expected);
  });
});

describe('display record', () => {
  const item = (data: Record<string, unknown>, type = 'bill_issued') => ({ id: 7, read_at: null, created_at: '2026-03-16T10:00:00+02:00', type, data });
  it.each([
    ['two leading slashes', '//evil.example/x', '/bills'],
    ['a scheme', 'https://evil.example', '/bills'],
    ['a backslash', '/bills\\..', '/bills'],
    ['too long', '/' + 'a'.repeat(512), '/bills'],
    ['a safe path, trimmed', '  /bills?month=3 ', '/bills?month=3'],
  ])('deep link with %s', (_name, deepLink, link) => {
    expect(toDisplayRecord(item({ deep_link: deepLink })).link).toBe(link);
  });
  it('falls back through title, subject and body rules', () => {
    expect(toDisplayRecord(item({ type: 'meeting_reminder', subject: 'Subiect', body: 'Text' }, 'x'))).toMatchObject({
      type: 'meeting_reminder', title: 'Subiect', body: 'Text', link: '/meetings',
    });
    expect(toDisplayRecord(item({}, 'unknown_type'))).toMatchObject({ title: 'DomusVera', body: '', link: '/profile?tab=notifications' });
    expect(toDisplayRecord(item({ priority: 'urgent', tenant_id: '4' })).urgent).toBe(true);
    expect(toDisplayRecord(item({ urgent: true, tenant_id: 4 }))).toMatchObject({ urgent: true, association: null });
  });
  it('safe path rule', () => {
    expect(isSafePath('/')).toBe(true);
    expect(isSafePath('bills')).toBe(false);
    expect(isSafePath('   ')).toBe(false);
  });
});

describe('raising', () => {
  it('raises the last three of ten new items, none on the first poll', () => {
    const ten = Array.from({ length: 10 }, (_, i) => i + 1);
    expect(itemsToRaise(ten, false)).toEqual([8, 9, 10]);
    expect(itemsToRaise(ten, true)).toEqual([]);
  });
  it('badge values', () => {
    expect([badgeValue(100000), badgeValue(-1), badgeValue('12'), badgeValue(0), badgeValue(7.9), badgeValue('x'), badgeValue(null)]).toEqual([
      null, null, 12, 0, 7, null, null,
    ]);
    expect(unreadLabel(100)).toBe('99+');
    expect(unreadLabel(99)).toBe('99');
  });
});

describe('device names and phone rules', () => {
  it.each([
    ['Mozilla/5.0 (Windows NT 10.0) Chrome/120.0 Safari/537.36 Edg/120.0', 'Edge pe Windows'],
    ['Mozilla/5.0 (X11; Linux x86_64; rv:128.0) Gecko/20100101 Firefox/128.0', 'Firefox pe Linux'],
    ['Mozilla/5.0 (iPhone; CPU iPhone OS 17_0 like Mac OS X) Safari/604.1', 'Safari pe iOS'],
    ['Mozilla/5.0 (Linux; Android 14) Chrome/120.0 Mobile', 'Chrome pe Android'],
    ['curl/8', 'Browser'],
  ])('%s', (ua, name) => expect(browserDeviceName(ua)).toBe(name));

  it('retries on the schedule, never after refusals', () => {
    expect([0, 1, 2, 3, 4, 5].map((n) => phoneRetryDelay(n, 500))).toEqual([5000, 30000, 120000, 600000, 1800000, null]);
    expect([401, 403, 404, 405].map((s) => phoneRetryDelay(0, s))).toEqual([null, null, null, null]);
    expect(phoneRetryDelay(0, null)).toBe(5000);
  });

  it('decides between create, update and nothing', () => {
    const stored: PhoneRegistration = { id: '1', token: 't', provider: 'fcm', appVersion: '1', tenantId: '2', locale: 'ro-RO', userId: 'u', syncedAt: 0 };
    const next = { token: 't', provider: 'fcm', appVersion: '1', tenantId: '2', locale: 'ro-RO', userId: 'u' };
    expect(phoneRegistrationAction(null, next, 1)).toBe('create');
    expect(phoneRegistrationAction(stored, { ...next, userId: 'v' }, 1)).toBe('create');
    expect(phoneRegistrationAction(stored, { ...next, token: 'n' }, 1)).toBe('update');
    expect(phoneRegistrationAction(stored, next, 168 * 3_600_000 + 1)).toBe('update');
    expect(phoneRegistrationAction(stored, next, 1)).toBe('none');
  });

  it('reads the enabled providers in every form', () => {
    expect([...enabledProviders({ providers: ['fcm'], enabled_providers: { apns: { enabled: true }, hms: false }, hms: true })].sort()).toEqual(['apns', 'fcm', 'hms']);
    expect(enabledProviders({ providers: { webpush: false } }).size).toBe(0);
  });
});
