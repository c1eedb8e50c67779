// Whole lists read page by page, and the apartment picker's options.
import { foldText } from '../format/text';
import { api, type Query } from './client';

export const ALL_PAGES_PER_PAGE = 500;
export const ALL_PAGES_MAX = 10;

export interface AllPages<T> {
  rows: T[];
  /** The total the service reports, else the number of rows read. */
  total: number;
  /** The service had more than ten pages; only the first ten were read. */
  truncated: boolean;
}

/** Pages read at the same time after the first one has said how many there are. */
export const ALL_PAGES_PARALLEL = 4;

/**
 * Reads a paged list with 500 rows a page, from page 1 to the last, at most ten pages. The first page
 * says how many there are; the others are then read four at a time and kept in page order. When more
 * pages follow, `onFirstPage` gets the first page's rows at once, so a screen can show them meanwhile.
 */
export async function fetchAllPages<T = unknown>(
  path: string,
  query: Query = {},
  signal?: AbortSignal,
  onFirstPage?: (rows: T[]) => void,
): Promise<AllPages<T>> {
  const first = await api.paged<T>(path, { ...query, per_page: ALL_PAGES_PER_PAGE, page: 1 }, signal);
  const totalOf = (answer: typeof first): number | null => {
    const total = Number(answer.meta?.total);
    return answer.meta?.total != null && Number.isFinite(total) ? total : null;
  };
  let reportedTotal = totalOf(first);
  const lastPage = Number(first.meta?.last_page);
  const last = Number.isFinite(lastPage) && lastPage >= 1 ? lastPage : 1;
  const pages: T[][] = [first.data];
  const wanted = Math.min(last, ALL_PAGES_MAX);
  if (wanted > 1 && onFirstPage) onFirstPage(first.data);
  let next = 2;
  const worker = async () => {
    while (next <= wanted) {
      const page = next++;
      const answer = await api.paged<T>(path, { ...query, per_page: ALL_PAGES_PER_PAGE, page }, signal);
      pages[page - 1] = answer.data;
      reportedTotal = totalOf(answer) ?? reportedTotal;
    }
  };
  await Promise.all(Array.from({ length: Math.min(ALL_PAGES_PARALLEL, Math.max(wanted - 1, 0)) }, worker));
  const rows = pages.flat();
  return { rows, total: reportedTotal ?? rows.length, truncated: last > ALL_PAGES_MAX };
}

export interface ApartmentOption {
  id: string;
  number: string;
  staircase: string | null;
  building: string | null;
  owner: string | null;
  /** "Ap. 12 · sc. A" or "Ap. 12". */
  label: string;
  /** Folded number, owner, staircase and building. */
  search: string;
  /** The record as the service sent it, for screens that need more members. */
  record: Record<string, unknown>;
}

type Named = { name?: unknown } | null | undefined;

function nameOf(value: unknown): string | null {
  const name = (value as Named)?.name;
  return typeof name === 'string' && name.trim() !== '' ? name : null;
}

interface ResidentLike {
  name?: unknown;
  is_owner?: unknown;
  is_primary_contact?: unknown;
}

/** The owner shown for an apartment: owner and primary contact, else owner, else the first resident. */
export function apartmentOwner(residents: unknown): string | null {
  if (!Array.isArray(residents)) return null;
  const list = residents.filter((r): r is ResidentLike => r !== null && typeof r === 'object');
  const chosen =
    list.find((r) => r.is_owner === true && r.is_primary_contact === true) ??
    list.find((r) => r.is_owner === true) ??
    list[0];
  return chosen ? nameOf(chosen) : null;
}

export function apartmentLabel(number: string, staircase: string | null): string {
  return staircase ? `Ap. ${number} · sc. ${staircase}` : `Ap. ${number}`;
}

/** One picker option from an apartment record. */
export function apartmentOption(record: Record<string, unknown>): ApartmentOption {
  const number = record.number == null ? '' : String(record.number);
  const staircaseRecord = record.staircase as { name?: unknown; building?: unknown } | null | undefined;
  const staircase = nameOf(staircaseRecord);
  const building = nameOf(record.building) ?? nameOf(staircaseRecord?.building);
  const owner = apartmentOwner(record.residents);
  return {
    id: String(record.id ?? ''),
    number,
    staircase,
    building,
    owner,
    label: apartmentLabel(number, staircase),
    search: foldText([number, owner, staircase, building].filter(Boolean).join(' ')),
    record,
  };
}

/** Every page of GET /apartments as picker options, in the service's order. */
export async function loadApartmentOptions(signal?: AbortSignal): Promise<ApartmentOption[]> {
  const { rows } = await fetchAllPages<unknown>('/apartments', {}, signal);
  return rows
    .filter((r): r is Record<string, unknown> => r !== null && typeof r === 'object' && !Array.isArray(r))
    .map(apartmentOption);
}

/** Options whose search text holds the folded query: exact number first, then numbers starting with it, then the rest. */
export function searchApartmentOptions<T extends Pick<ApartmentOption, 'number' | 'search'>>(options: readonly T[], query: string): T[] {
  const q = foldText(query.trim());
  if (q === '') return [...options];
  const exact: T[] = [];
  const prefix: T[] = [];
  const rest: T[] = [];
  for (const option of options) {
    if (!option.search.includes(q)) continue;
    const number = foldText(option.number);
    if (number === q) exact.push(option);
    else if (number.startsWith(q)) prefix.push(option);
    else rest.push(option);
  }
  return [...exact, ...prefix, ...rest];
}

// ---------------------------------------------------------------------------
// Lists shown while they load: page after page, each page shown as it arrives

export const PROGRESSIVE_MAX_PAGES = 50;

/** A page as the service answers it: `last_page` at the top or under `meta`; an older answer may be a bare array. */
export interface PageAnswer<T> {
  data: T[];
  last_page?: number;
  meta?: { last_page?: unknown } & Record<string, unknown>;
}

/** Whether another page follows: the service's `last_page` decides; only without it does a page shorter
 *  than asked end the list. A bare array is the whole list. */
export function hasMorePages(answer: PageAnswer<unknown> | unknown[], page: number, pageSize: number): boolean {
  if (Array.isArray(answer)) return false;
  const reported = answer.last_page ?? answer.meta?.last_page;
  const last = Number(reported);
  if (reported != null && Number.isFinite(last)) return page < last;
  return (answer.data ?? []).length >= pageSize;
}

/**
 * Reads pages 1, 2, … (at most 50), reporting the rows read so far after each page. Stops on the last
 * page; an aborted signal stops it silently, without reporting.
 */
export async function loadPages<T>(
  fetchPage: (page: number, signal?: AbortSignal) => Promise<PageAnswer<T> | T[]>,
  onRows: (rows: T[], more: boolean) => void,
  pageSize: number,
  signal?: AbortSignal,
): Promise<T[]> {
  const rows: T[] = [];
  for (let page = 1; page <= PROGRESSIVE_MAX_PAGES; page++) {
    const answer = await fetchPage(page, signal);
    if (signal?.aborted) return rows;
    rows.push(...(Array.isArray(answer) ? answer : answer.data ?? []));
    const more = page < PROGRESSIVE_MAX_PAGES && hasMorePages(answer, page, pageSize);
    onRows([...rows], more);
    if (!more) break;
  }
  return rows;
}
