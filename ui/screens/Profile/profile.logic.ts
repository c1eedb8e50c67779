// Rules of "Setările mele": password strength and checks, labels, logo addresses, the service's field
// errors, the reminder days, secondary addresses and preference changes with rollback.
import { ApiError } from '../../core/api';
import type { NotificationPreferences } from '../../core/notifications';

export const GENERIC_ERROR = 'Ceva n-a mers. Încearcă din nou.';

export interface Strength {
  score: number;
  label: string;
  tone: 'danger' | 'warn' | 'ok';
}

export function passwordStrength(password: string): Strength {
  let score = 0;
  if (password.length >= 8) score++;
  if (password.length >= 12) score++;
  if (/[a-z]/.test(password) && /[A-Z]/.test(password)) score++;
  if (/\d/.test(password) && /[^\p{L}\p{N}]/u.test(password)) score++;
  const tone = score <= 1 ? 'danger' : score === 2 ? 'warn' : 'ok';
  if (password.length < 8) return { score: Math.min(score, 1), label: 'Prea scurtă', tone: 'danger' };
  const label = score <= 1 ? 'Slabă' : score === 2 ? 'Acceptabilă' : score === 3 ? 'Bună' : 'Foarte bună';
  return { score, label, tone };
}

export interface PasswordForm {
  current: string;
  password: string;
  confirmation: string;
}

export function passwordErrors(f: PasswordForm): Record<string, string> {
  const errors: Record<string, string> = {};
  if (f.current === '') errors.current_password = 'Parola curentă este obligatorie.';
  if (f.password.length < 8) errors.password = 'Parola nouă trebuie să aibă cel puțin 8 caractere.';
  else if (f.confirmation !== f.password) errors.password_confirmation = 'Confirmarea nu corespunde cu parola nouă.';
  return errors;
}

export function logoUrl(logoPath: string | null | undefined, apiBase: string): string | null {
  if (!logoPath) return null;
  if (/^https?:\/\//i.test(logoPath)) return logoPath;
  let origin: string;
  try {
    origin = new URL(apiBase).origin;
  } catch {
    return null;
  }
  return `${origin}/storage/${logoPath.replace(/^\/+/, '')}`;
}

export function initials(name: string | null | undefined): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
  return ((words[0]?.[0] ?? '') + (words.length > 1 ? words[words.length - 1][0] : '')).toUpperCase() || '?';
}

export interface FormFailure {
  fields: Record<string, string>;
  general: string | null;
}

/** The service's field errors (first message of each), else the error's message for the whole form. */
export function formFailure(error: unknown): FormFailure {
  if (!(error instanceof ApiError)) return { fields: {}, general: GENERIC_ERROR };
  const body = error.body as { errors?: Record<string, unknown> } | null | undefined;
  const fields: Record<string, string> = {};
  if (body && typeof body === 'object' && body.errors && typeof body.errors === 'object') {
    for (const [key, value] of Object.entries(body.errors)) {
      const first = Array.isArray(value) ? value[0] : value;
      if (typeof first === 'string') fields[key] = first;
    }
  }
  return Object.keys(fields).length ? { fields, general: null } : { fields, general: error.message || GENERIC_ERROR };
}

export interface ProfileValues {
  name: string;
  phone: string;
  locale: string;
}

export function isDirty(form: ProfileValues, loaded: ProfileValues): boolean {
  return form.name !== loaded.name || form.phone !== loaded.phone || form.locale !== loaded.locale;
}

export function profilePayload(form: ProfileValues): { name: string; phone: string | null; locale: string } {
  const phone = form.phone.trim();
  return { name: form.name.trim(), phone: phone === '' ? null : phone, locale: form.locale };
}

/** The typed reminder days: a whole number 1–30 to send, null when refused. */
export function reminderDays(typed: string): number | null {
  const n = Math.round(Number(typed.replace(',', '.')));
  if (typed.trim() === '' || !Number.isFinite(n) || n < 1 || n > 30) return null;
  return n;
}

/** The list with one more secondary address, or the reason it is refused. */
export function addSecondary(list: readonly string[], typed: string): { list: string[] } | { error: string } {
  const email = typed.trim().toLowerCase();
  if (!email) return { error: 'Adresa nu a fost salvată.' };
  if (list.includes(email)) return { error: 'Adresa e deja în listă.' };
  if (list.length >= 5) return { error: 'Se pot adăuga cel mult 5 adrese secundare.' };
  return { list: [...list, email] };
}

/**
 * Applies a change at once and sends it; when the service refuses, the changed members return to their
 * previous values (unless a newer change replaced them meanwhile). Answers whether it was saved.
 */
export async function changePreferences(
  get: () => NotificationPreferences,
  set: (next: NotificationPreferences) => void,
  change: Partial<NotificationPreferences>,
  send: (change: Partial<NotificationPreferences>) => Promise<unknown>,
): Promise<boolean> {
  const before = get();
  const applied = { ...before, ...change };
  set(applied);
  try {
    await send(change);
    return true;
  } catch {
    const now = get();
    const restored: NotificationPreferences = { ...now };
    for (const key of Object.keys(change) as (keyof NotificationPreferences)[]) {
      if (now[key] === applied[key]) (restored as Record<string, unknown>)[key] = before[key];
    }
    set(restored);
    return false;
  }
}

export const PLATFORM_LABELS: Record<string, string> = {
  desktop: 'Computer',
  web: 'Browser',
  android: 'Android',
  ios: 'iPhone / iPad',
  huawei: 'Huawei',
};

export function twoFactorMethod(method: string | null | undefined): string {
  return !method || method === 'email' ? 'cod pe e-mail' : method;
}
