// Service calls behind the print dialog: the month's bills (every page), the apartments, the
// association's header and logo, and the official PDFs.
import { api, ApiError, apiUrl } from '../../core/api';
import { appContext } from '../../core/shell/stores';
import { buildDataset, buildHeader, type AssociationHeader, type BillsDataset, type OfficialKind } from './billsDataset';

const BILLS_PER_PAGE = 500;
const MAX_PAGES = 20;

type PageReader = (path: string, query: Record<string, string | number>, signal?: AbortSignal) => Promise<{ data: unknown[]; meta?: Record<string, unknown> }>;

const pageReader: PageReader = (path, query, signal) =>
  api.paged<unknown>(path, query, signal) as Promise<{ data: unknown[]; meta?: Record<string, unknown> }>;

function lastPageOf(meta: Record<string, unknown> | undefined): number {
  const n = Number(meta?.last_page);
  return Number.isFinite(n) && n >= 1 ? Math.floor(n) : 1;
}

/** Every bill of the month from the staff register, else (403) from the caller's own; to `last_page`. */
export async function readMonthBills(year: number, month: number, signal?: AbortSignal, read: PageReader = pageReader): Promise<unknown[]> {
  const query = (page: number) => ({ year, month, per_page: BILLS_PER_PAGE, page });
  let path = '/bills/all';
  let first;
  try {
    first = await read(path, query(1), signal);
  } catch (error) {
    if (!(error instanceof ApiError && error.status === 403)) throw error;
    path = '/bills';
    first = await read(path, query(1), signal);
  }
  const bills = [...first.data];
  const last = Math.min(lastPageOf(first.meta), MAX_PAGES);
  for (let page = 2; page <= last; page += 1) bills.push(...(await read(path, query(page), signal)).data);
  return bills;
}

/** Every apartment, page by page to `last_page`; a failure gives none (the records then go without owners). */
export async function readApartments(signal?: AbortSignal, read: PageReader = pageReader): Promise<unknown[]> {
  try {
    const first = await read('/apartments', { per_page: 999, page: 1 }, signal);
    const out = [...first.data];
    const last = lastPageOf(first.meta);
    for (let page = 2; page <= last; page += 1) out.push(...(await read('/apartments', { per_page: 999, page }, signal)).data);
    return out;
  } catch (error) {
    if (signal?.aborted) throw error;
    return [];
  }
}

export async function loadDataset(year: number, month: number, signal?: AbortSignal): Promise<BillsDataset> {
  const [bills, apartments] = await Promise.all([readMonthBills(year, month, signal), readApartments(signal)]);
  return buildDataset(year, month, bills, apartments);
}

export async function loadHeader(tenantId: string | null, signal?: AbortSignal): Promise<AssociationHeader> {
  const fallback = appContext.get().tenant?.name ?? '';
  if (!tenantId) return buildHeader(null, null, fallback);
  let tenant: unknown = null;
  try {
    tenant = await api.get<unknown>(`/tenants/${tenantId}`, undefined, signal);
  } catch (error) {
    if (signal?.aborted) throw error;
    return buildHeader(null, null, fallback);
  }
  let accounts: unknown[] | null = null;
  if (!(tenant as { iban?: unknown })?.iban) {
    try {
      const answer = await api.get<unknown>('/bank-accounts', undefined, signal);
      accounts = Array.isArray(answer) ? answer : [];
    } catch {
      accounts = null;
    }
  }
  return buildHeader(tenant, accounts, fallback);
}

/** The logo's address when it is one the interface may load: http(s), service paths against the API base. */
export function logoAddress(address: string): string | null {
  const text = address.trim();
  if (!text) return null;
  try {
    const base = new URL(apiUrl('/'));
    const url = text.startsWith('/') && !text.startsWith('//') ? new URL(text, base.origin) : new URL(text);
    return url.protocol === 'http:' || url.protocol === 'https:' ? url.href : null;
  } catch {
    return null;
  }
}

/** The logo as PNG bytes, its longer side at most 480 px (never enlarged); none on any failure. */
export async function loadLogo(address: string): Promise<Uint8Array | null> {
  const url = logoAddress(address);
  if (!url) return null;
  try {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.src = url;
    await image.decode();
    const scale = Math.min(1, 480 / Math.max(image.naturalWidth, image.naturalHeight));
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(image.naturalWidth * scale));
    canvas.height = Math.max(1, Math.round(image.naturalHeight * scale));
    canvas.getContext('2d')?.drawImage(image, 0, 0, canvas.width, canvas.height);
    const blob = await new Promise<Blob | null>((resolve) => canvas.toBlob(resolve, 'image/png'));
    return blob ? new Uint8Array(await blob.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

export function fetchOfficialPdf(kind: OfficialKind, year: number, month: number, draft: boolean, signal?: AbortSignal): Promise<Uint8Array> {
  return api.bytes(`/bills/${kind}-pdf`, { year, month, draft: draft ? 1 : 0 }, signal);
}
