// Card payments through the card processor: reading the stored configuration, the key checks, what a
// save sends and the stage line.

type Raw = Record<string, unknown>;

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

export type Stage = 'none' | 'configured' | 'verified' | 'active';

export interface Check {
  key: string;
  label: string;
  status: string;
  detail: string;
}

export interface OnlineConfig {
  configured: boolean;
  ownKeys: boolean;
  merchantMasked: string;
  secretMasked: string;
  secretConfigured: boolean;
  mode: 'test' | 'live';
  legacy: boolean;
  verified: boolean | null;
  verifiedAt: string;
  lastResult: string;
  lastMessage: string;
  lastChecks: Check[];
  autoEnable: boolean;
  enabled: boolean;
  enabledAt: string;
  enabledBy: string;
  available: boolean;
  stage: Stage;
  callbackUrl: string;
  warnings: string[];
}

export function readChecks(raw: unknown): Check[] {
  return (Array.isArray(raw) ? raw : [])
    .filter((c): c is Raw => c !== null && typeof c === 'object')
    .map((c) => ({ key: text(c.key), label: text(c.label), status: text(c.status), detail: text(c.detail) }));
}

export function readOnline(raw: unknown): OnlineConfig {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Raw;
  const stage = r.stage === 'configured' || r.stage === 'verified' || r.stage === 'active' ? r.stage : 'none';
  return {
    configured: r.configured === true,
    ownKeys: r.credentials_source === 'tenant',
    merchantMasked: text(r.merchant_id_masked),
    secretMasked: text(r.secret_key_masked),
    secretConfigured: r.secret_configured === true,
    mode: r.mode === 'test' ? 'test' : 'live',
    legacy: r.legacy === true,
    verified: typeof r.verified === 'boolean' ? r.verified : null,
    verifiedAt: text(r.verified_at),
    lastResult: text(r.last_result),
    lastMessage: text(r.last_message),
    lastChecks: readChecks(r.last_checks),
    autoEnable: r.auto_enable !== false,
    enabled: r.enabled === true,
    enabledAt: text(r.enabled_at),
    enabledBy: text(r.enabled_by),
    available: r.available === true,
    stage,
    callbackUrl: text(r.callback_url),
    warnings: (Array.isArray(r.warnings) ? r.warnings : []).map(text).filter((w) => w !== '' && !w.startsWith('Cheile există')),
  };
}

export const STAGES: readonly { key: Stage; label: string }[] = [
  { key: 'none', label: 'Neconfigurat' },
  { key: 'configured', label: 'Configurat' },
  { key: 'verified', label: 'Verificat' },
  { key: 'active', label: 'Activ' },
];

export interface KeyDraft {
  merchantId: string;
  secretKey: string;
  mode: 'test' | 'live';
}

export type KeyErrors = Partial<Record<'merchantId' | 'secretKey', string>>;

export function keyErrors(d: KeyDraft, hasOwnKeys: boolean): KeyErrors {
  const e: KeyErrors = {};
  const id = d.merchantId.trim();
  const key = d.secretKey.trim();
  if (id !== '' && !/^[A-Za-z0-9]{4,32}$/.test(id)) e.merchantId = 'Identificatorul are 4–32 de litere sau cifre, fără spații.';
  if (key !== '' && !(/^[0-9A-Fa-f]+$/.test(key) && key.length % 2 === 0 && key.length >= 32 && key.length <= 128)) {
    e.secretKey = 'Cheia EuPlătesc este un șir hexazecimal (0–9, A–F), de lungime pară, între 32 și 128 de caractere.';
  }
  if (!hasOwnKeys) {
    if (id === '' && !e.merchantId) e.merchantId = 'Introdu identificatorul comerciantului.';
    if (key === '' && !e.secretKey) e.secretKey = 'Introdu cheia secretă.';
  }
  return e;
}

/** Only what was typed or changed. */
export function keyBody(d: KeyDraft, loadedMode: 'test' | 'live') {
  const body: Raw = {};
  if (d.merchantId.trim()) body.merchant_id = d.merchantId.trim();
  if (d.secretKey.trim()) body.secret_key = d.secretKey.trim();
  if (d.mode !== loadedMode) body.mode = d.mode;
  return body;
}

export function keysChanged(d: KeyDraft, loadedMode: 'test' | 'live'): boolean {
  return Object.keys(keyBody(d, loadedMode)).length > 0;
}

export function resultLabel(result: string): string {
  return result === 'success' ? 'Reușită' : result === 'failed' ? 'Eșuată' : 'Neconcludentă';
}

export function checkTone(status: string): 'ok' | 'danger' | 'warn' {
  return status === 'ok' ? 'ok' : status === 'failed' ? 'danger' : 'warn';
}

/** The state line of step 3. */
export function paymentsState(c: OnlineConfig): { label: string; tone: 'ok' | 'warn' | 'neutral' } {
  if (c.available) return { label: 'Active', tone: 'ok' };
  if (c.enabled) return { label: 'Activate, dar cheile nu sunt verificate', tone: 'warn' };
  return { label: 'Oprite', tone: 'neutral' };
}

/** The button offers turning payments off when they run (or are on from the association's own keys). */
export function offersDisable(c: OnlineConfig): boolean {
  return c.available || (c.enabled && !c.legacy);
}

export function canEnable(c: OnlineConfig): boolean {
  return c.configured && c.verified === true;
}

/** "16 mar. 2026, 10:00": Romanian medium date and short time. */
export function mediumDateTime(iso: string): string {
  if (!iso) return '—';
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return iso;
  return new Intl.DateTimeFormat('ro-RO', { dateStyle: 'medium', timeStyle: 'short' }).format(d);
}
