// The persisted session. Every property reads and writes local storage on
// each access, so every part of the interface sees the same values.
import { builtInApiBase } from './config';
import { readStored, writeStored } from './storage';

export const SESSION_KEYS = {
  base: 'domusvera.apiBase',
  token: 'domusvera.token',
  tenantId: 'domusvera.tenantId',
  apartmentId: 'domusvera.apartmentId',
  user: 'domusvera.user',
  storageVersion: 'domusvera.storageVersion',
} as const;

export const STORAGE_VERSION = '3';

export type SessionUser = Record<string, unknown>;

function readText(key: string): string | null {
  return readStored('local', key);
}

function writeText(key: string, value: string | null | undefined): void {
  writeStored('local', key, value == null ? null : String(value));
}

export const session = {
  /** The service's API base: the stored one, else the built-in one. */
  get base(): string {
    return readText(SESSION_KEYS.base) || builtInApiBase();
  },
  set base(value: string | null) {
    writeText(SESSION_KEYS.base, value);
  },

  get token(): string | null {
    return readText(SESSION_KEYS.token);
  },
  set token(value: string | null) {
    writeText(SESSION_KEYS.token, value);
  },

  get tenantId(): string | null {
    return readText(SESSION_KEYS.tenantId);
  },
  set tenantId(value: string | number | null) {
    writeText(SESSION_KEYS.tenantId, value == null ? null : String(value));
  },

  get apartmentId(): string | null {
    return readText(SESSION_KEYS.apartmentId);
  },
  set apartmentId(value: string | number | null) {
    writeText(SESSION_KEYS.apartmentId, value == null ? null : String(value));
  },

  /** The signed-in user record; stored text that does not parse reads as null. */
  get user(): SessionUser | null {
    const text = readText(SESSION_KEYS.user);
    if (text == null) return null;
    try {
      const value: unknown = JSON.parse(text);
      return value !== null && typeof value === 'object' && !Array.isArray(value) ? (value as SessionUser) : null;
    } catch {
      return null;
    }
  },
  set user(value: SessionUser | null) {
    let text: string | null = null;
    if (value != null) {
      try {
        text = JSON.stringify(value);
      } catch {
        text = null;
      }
    }
    writeText(SESSION_KEYS.user, text);
  },

  /** Ends the session; the API base stays. */
  clear(): void {
    writeText(SESSION_KEYS.token, null);
    writeText(SESSION_KEYS.tenantId, null);
    writeText(SESSION_KEYS.apartmentId, null);
    writeText(SESSION_KEYS.user, null);
  },
};

/**
 * Drops a base URL stored by an older client, once: when the stored storage
 * version is not "3", the stored base is removed and "3" is written.
 */
export function migrateStorage(): void {
  if (readText(SESSION_KEYS.storageVersion) === STORAGE_VERSION) return;
  writeText(SESSION_KEYS.base, null);
  writeText(SESSION_KEYS.storageVersion, STORAGE_VERSION);
}

migrateStorage();
