// Pure rules of the self-update: the error message for a failure, the progress percentage, the snooze
// record and how a check answer is read.

export const SNOOZE_KEY = 'domusvera.updater.snooze';
export const SNOOZE_MS = 86_400_000;
export const FIRST_CHECK_MS = 8_000;
export const CHECK_INTERVAL_MS = 21_600_000;
export const FOCUS_CHECK_AFTER_MS = 3_600_000;
export const CHECK_TIMEOUT_MS = 20_000;

export const UPDATE_MESSAGES = {
  signature: 'Semnătură invalidă: actualizarea nu a fost instalată, aplicația rămâne neschimbată. Dacă se repetă, contactează suportul.',
  network: 'Nu am putut descărca actualizarea. Verifică conexiunea la internet și încearcă din nou.',
  other: 'Actualizarea nu a putut fi instalată. Încearcă din nou mai târziu; aplicația funcționează normal.',
} as const;

const NETWORK_WORDS = ['network', 'connect', 'timeout', 'timed out', 'dns', 'offline', 'request', 'http', 'error sending'];

export function updateErrorMessage(error: unknown): string {
  const text = (error instanceof Error ? error.message : typeof error === 'string' ? error : String(error ?? '')).toLowerCase();
  if (text.includes('signature')) return UPDATE_MESSAGES.signature;
  if (NETWORK_WORDS.some((w) => text.includes(w))) return UPDATE_MESSAGES.network;
  return UPDATE_MESSAGES.other;
}

/** Rounded percentage, or null when the size is not known. */
export function progressPercent(downloaded: number, total: number | null): number | null {
  if (total === null || !Number.isFinite(total) || total <= 0) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}

export interface Snooze {
  version: string;
  until: number;
}

export function readSnooze(raw: string | null): Snooze | null {
  if (!raw) return null;
  try {
    const v = JSON.parse(raw) as Partial<Snooze>;
    return typeof v.version === 'string' && typeof v.until === 'number' ? { version: v.version, until: v.until } : null;
  } catch {
    return null;
  }
}

export function isSnoozed(snooze: Snooze | null, version: string, now: number): boolean {
  return !!snooze && snooze.version === version && snooze.until > now;
}

export interface UpdateHandle {
  id: number | string;
  version: string;
  notes: string;
  required: boolean;
}

/** Reads the host's check answer; null for "no update" (no version or id, or not available). */
export function readCheckAnswer(answer: unknown): UpdateHandle | null {
  if (!answer || typeof answer !== 'object') return null;
  const a = answer as Record<string, unknown>;
  if (a.available === false) return null;
  if (typeof a.version !== 'string' || a.version === '' || a.id === undefined || a.id === null) return null;
  let raw: unknown = a.rawJson ?? a.raw_json ?? a.raw;
  if (typeof raw === 'string') {
    try {
      raw = JSON.parse(raw);
    } catch {
      raw = null;
    }
  }
  const required = !!raw && typeof raw === 'object' && (raw as Record<string, unknown>).required === true;
  return { id: a.id as number | string, version: a.version, notes: typeof a.body === 'string' ? a.body.trim() : '', required };
}
