import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../core/api';
import { addSecondary, changePreferences, formFailure, logoUrl, passwordErrors, passwordStrength, profilePayload, reminderDays } from './profile.logic';
import type { NotificationPreferences } from '../../core/notifications';

describe('password strength', () => {
  it.each([
    ['abcdefgh', 1, 'Slabă'],
    ['abcdEFGH', 2, 'Acceptabilă'],
    ['abcdEFGH1!', 3, 'Bună'],
    ['abcdEFGH12#$', 4, 'Foarte bună'],
    ['aB1!', 1, 'Prea scurtă'],
    ['', 0, 'Prea scurtă'],
    ['abcdefghijkl', 2, 'Acceptabilă'],
  ])('%s', (password, score, label) => {
    expect(passwordStrength(password)).toMatchObject({ score, label });
  });

  it('checks the change form in order', () => {
    expect(passwordErrors({ current: '', password: 'short', confirmation: '' })).toEqual({
      current_password: 'Parola curentă este obligatorie.',
      password: 'Parola nouă trebuie să aibă cel puțin 8 caractere.',
    });
    expect(passwordErrors({ current: 'x', password: 'longenough', confirmation: 'other' })).toEqual({
      password_confirmation: 'Confirmarea nu corespunde cu parola nouă.',
    });
  });
});

describe('profile rules', () => {
  it('sends a blank phone as null and trims', () => {
    expect(profilePayload({ name: ' Ana ', phone: '   ', locale: 'ro' })).toEqual({ name: 'Ana', phone: null, locale: 'ro' });
  });
  it('resolves logo addresses', () => {
    expect(logoUrl('//logos/a.png', 'https://app.example.ro/api/v1')).toBe('https://app.example.ro/storage/logos/a.png');
    expect(logoUrl('https://cdn.example/x.png', 'https://app.example.ro/api/v1')).toBe('https://cdn.example/x.png');
    expect(logoUrl(null, 'https://app.example.ro/api/v1')).toBeNull();
  });
  it('reads field errors, else the message', () => {
    expect(formFailure(new ApiError('Date invalide', 422, { errors: { phone: ['Prea lung.', 'x'] } }))).toEqual({ fields: { phone: 'Prea lung.' }, general: null });
    expect(formFailure(new ApiError('Serverul nu răspunde', 0, null))).toEqual({ fields: {}, general: 'Serverul nu răspunde' });
    expect(formFailure(new TypeError('x')).general).toBe('Ceva n-a mers. Încearcă din nou.');
  });
  it('reminder days and secondary addresses', () => {
    expect([reminderDays('45'), reminderDays('7.4'), reminderDays('0'), reminderDays(''), reminderDays('30')]).toEqual([null, 7, null, null, 30]);
    const five = ['a@x.ro', 'b@x.ro', 'c@x.ro', 'd@x.ro', 'e@x.ro'];
    expect(addSecondary(five, 'f@x.ro')).toEqual({ error: 'Se pot adăuga cel mult 5 adrese secundare.' });
    expect(addSecondary(['a@x.ro'], ' A@X.ro ')).toEqual({ error: 'Adresa e deja în listă.' });
    expect(addSecondary([], ' New@X.ro')).toEqual({ list: ['new@x.ro'] });
  });
});

describe('preference changes', () => {
  it('applies at once and rolls back only the refused members', async () => {
    let prefs: NotificationPreferences = { channel_email: true, channel_push: true };
    const get = () => prefs;
    const set = (p: NotificationPreferences) => (prefs = p);
    let reject: (e: unknown) => void = () => undefined;
    const send = vi.fn(() => new Promise((_, r) => (reject = r)));
    const pending = changePreferences(get, set, { channel_push: false }, send);
    expect(prefs.channel_push).toBe(false);
    prefs = { ...prefs, channel_email: false }; // another change lands meanwhile
    reject(new Error('422'));
    expect(await pending).toBe(false);
    expect(prefs).toEqual({ channel_email: false, channel_push: true });
    expect(await changePreferences(get, set, { channel_email: true }, async () => ({}))).toBe(true);
    expect(prefs.channel_email).toBe(true);
  });
});
