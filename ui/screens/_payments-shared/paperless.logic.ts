// The paperless-slip choice: reading the service's entries, which apartment a card or note talks
// about, and the 45-day dismissal of the home screen's invitation.
import { countWithDe } from '../../core/format';

export const PROMO_KEY = 'domusvera.paperlessPromo.dismissed';
/** The invitation stays hidden this long after "Nu acum": 1080 hours. */
export const PROMO_QUIET_MS = 1080 * 3600 * 1000;

export interface PaperlessEntry {
  apartmentId: string;
  number: string;
  paperless: boolean;
}

type Raw = Record<string, unknown>;

function isObject(v: unknown): v is Raw {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function readPaperless(answer: unknown): PaperlessEntry[] {
  const rows = Array.isArray(answer) ? answer : isObject(answer) && Array.isArray(answer.data) ? answer.data : [];
  const out: PaperlessEntry[] = [];
  for (const r of rows) {
    if (!isObject(r) || r.apartment_id == null) continue;
    out.push({ apartmentId: String(r.apartment_id), number: String(r.number ?? ''), paperless: r.paperless_slips === true });
  }
  return out;
}

/**
 * The entry a card or note talks about: the one with the given number; else the session's current
 * apartment; else the only entry when there is exactly one.
 */
export function chooseEntry(
  entries: readonly PaperlessEntry[],
  number: string | null | undefined,
  currentApartmentId: string | null | undefined,
): PaperlessEntry | null {
  if (number) {
    const byNumber = entries.find((e) => e.number === number);
    if (byNumber) return byNumber;
  }
  if (currentApartmentId) {
    const current = entries.find((e) => e.apartmentId === currentApartmentId);
    if (current) return current;
  }
  return entries.length === 1 ? entries[0] : null;
}

/** The stored dismissals: association id (or "_") → time in milliseconds. Anything unreadable is none. */
export function readDismissals(text: string | null): Record<string, number> {
  if (!text) return {};
  try {
    const parsed: unknown = JSON.parse(text);
    if (!isObject(parsed)) return {};
    const out: Record<string, number> = {};
    for (const [k, v] of Object.entries(parsed)) if (typeof v === 'number' && Number.isFinite(v)) out[k] = v;
    return out;
  } catch {
    return {};
  }
}

export function dismissalKey(tenantId: string | null | undefined): string {
  return tenantId ? String(tenantId) : '_';
}

/** Whether the invitation was put off less than 45 days ago in this association. */
export function promoDismissed(dismissals: Record<string, number>, tenantId: string | null | undefined, nowMs: number): boolean {
  const at = dismissals[dismissalKey(tenantId)];
  return at !== undefined && nowMs - at < PROMO_QUIET_MS && nowMs >= at;
}

export function withDismissal(dismissals: Record<string, number>, tenantId: string | null | undefined, nowMs: number): Record<string, number> {
  return { ...dismissals, [dismissalKey(tenantId)]: nowMs };
}

/** The settings row for all apartments: "{k} din {n} fără fluturaș tipărit". */
export function allRowHint(entries: readonly PaperlessEntry[]): string {
  return `${entries.filter((e) => e.paperless).length} din ${entries.length} fără fluturaș tipărit`;
}

/** The apartments a switch of the all-apartments row changes: only those whose flag differs. */
export function idsToChange(entries: readonly PaperlessEntry[], paperless: boolean): string[] {
  return entries.filter((e) => e.paperless !== paperless).map((e) => e.apartmentId);
}

export function bulkToast(paperless: boolean, count: number): { title: string; description: string } {
  return {
    title: paperless ? 'Fluturașii rămân doar online' : 'Fluturașii tipăriți sunt reactivați',
    description: countWithDe(count, 'apartament', 'apartamente'),
  };
}
