import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { apartmentOption, fetchAllPages, hasMorePages, loadApartmentOptions, loadPages, PROGRESSIVE_MAX_PAGES, searchApartmentOptions } from './pages';
import { session } from './session';

const json = (value: unknown) => new Response(JSON.stringify(value), { status: 200 });
let urls: URL[];

function serve(answer: (url: URL) => unknown) {
  urls = [];
  vi.stubGlobal('fetch', vi.fn(async (address: string) => {
    const url = new URL(address);
    urls.push(url);
    return json(answer(url));
  }));
}

beforeEach(() => { session.base = 'https://s.test/api/v1'; });
afterEach(() => vi.unstubAllGlobals());

describe('fetchAllPages', () => {
  it('reads every page with 500 rows a page', async () => {
    serve((url) => {
      const page = Number(url.searchParams.get('page'));
      return { data: [page], current_page: page, last_page: 3, total: 1203 };
    });
    const early: unknown[][] = [];
    await expect(fetchAllPages('/receipts', { year: 2025 }, undefined, (rows) => early.push(rows))).resolves.toEqual({ rows: [1, 2, 3], total: 1203, truncated: false });
    expect(early).toEqual([[1]]);
    expect(urls.map((u) => u.search)).toEqual([
      '?year=2025&per_page=500&page=1', '?year=2025&per_page=500&page=2', '?year=2025&per_page=500&page=3',
    ]);
  });

  it('stops after ten pages and says so', async () => {
    serve((url) => ({ data: [url.searchParams.get('page')], meta: { last_page: 12, total: 6000 } }));
    const all = await fetchAllPages('/x');
    expect(all.rows).toHaveLength(10);
    expect(all.truncated).toBe(true);
    expect(all.total).toBe(6000);
  });

  it('counts the rows of a plain list', async () => {
    serve(() => [{ id: 1 }, { id: 2 }]);
    // One page only: nothing to show early.
    await expect(fetchAllPages('/x', {}, undefined, () => { throw new Error('not called'); })).resolves.toEqual({ rows: [{ id: 1 }, { id: 2 }], total: 2, truncated: false });
    expect(urls).toHaveLength(1);
  });
});

describe('apartment options', () => {
  const records = [
    { id: 1, number: '12', staircase: { name: 'A', building: { name: 'Bloc M1' } },
      residents: [{ name: 'Ion Pop', is_owner: true }, { name: 'Ștefan Țugui', is_owner: true, is_primary_contact: true }] },
    { id: 2, number: '1', staircase: null, building: { name: 'Vila' }, residents: [{ name: 'Chiriaș', is_owner: 'true' }] },
    { id: 3, number: '121', staircase: { name: 'B' }, residents: [] },
    { id: 4, number: '3', residents: [{ name: 'Maria', is_owner: false }, { name: 'Ana', is_owner: true }] },
  ];

  it('loads the list with 500 a page and derives owner, label and search text', async () => {
    serve(() => ({ data: records }));
    const options = await loadApartmentOptions();
    expect(urls[0].search).toBe('?per_page=500&page=1');
    expect(options.map((o) => [o.id, o.label, o.owner, o.building])).toEqual([
      ['1', 'Ap. 12 · sc. A', 'Ștefan Țugui', 'Bloc M1'],
      ['2', 'Ap. 1', 'Chiriaș', 'Vila'],
      ['3', 'Ap. 121 · sc. B', null, null],
      ['4', 'Ap. 3', 'Ana', null],
    ]);
    expect(options[0].search).toBe('12 stefan tugui a bloc m1');
  });

  it('orders matches: exact number, then numbers that start with the query, then the rest', () => {
    const options = [
      apartmentOption({ id: 'a', number: '112', residents: [{ name: 'Dan 12' }] }),
      apartmentOption({ id: 'b', number: '121' }),
      apartmentOption({ id: 'c', number: '12' }),
      apartmentOption({ id: 'd', number: '7' }),
    ];
    expect(searchApartmentOptions(options, '12').map((o) => o.id)).toEqual(['c', 'b', 'a']);
    expect(searchApartmentOptions(options, 'DAN').map((o) => o.id)).toEqual(['a']);
    expect(searchApartmentOptions(options, '  ').map((o) => o.id)).toEqual(['a', 'b', 'c', 'd']);
  });
});

describe('loadPages', () => {
  it('follows last_page, at the top or under meta, even when the service caps pages below the size asked', async () => {
    for (const answerOf of [
      (page: number) => ({ data: [page * 10, page * 10 + 1], last_page: 3 }),
      (page: number) => ({ data: [page * 10, page * 10 + 1], meta: { last_page: 3, per_page: 2 } }),
    ]) {
      const seen: [number, boolean][] = [];
      const rows = await loadPages(async (page) => answerOf(page), (r, more) => seen.push([r.length, more]), 200);
      expect(rows).toEqual([10, 11, 20, 21, 30, 31]);
      expect(seen).toEqual([[2, true], [4, true], [6, false]]);
    }
  });

  it('ends on a short page only without last_page, and reads a bare array once', async () => {
    const full = Array.from({ length: 200 }, (_, i) => i);
    expect(await loadPages(async (page) => ({ data: page === 1 ? full : [1] }), () => {}, 200)).toHaveLength(201);
    expect(hasMorePages({ data: [1] }, 1, 100)).toBe(false);
    expect(hasMorePages({ data: [1], meta: { last_page: 2 } }, 1, 100)).toBe(true);
    const bare = vi.fn(async () => [1, 2]);
    await loadPages(bare, () => {}, 200);
    expect(bare).toHaveBeenCalledTimes(1);
  });

  it('stops at 50 pages, and silently when aborted', async () => {
    const endless = vi.fn(async (page: number) => ({ data: [page], last_page: 999 }));
    expect(await loadPages(endless, () => {}, 200)).toHaveLength(PROGRESSIVE_MAX_PAGES);
    const ctrl = new AbortController();
    const onRows = vi.fn();
    const rows = await loadPages(async () => { ctrl.abort(); return { data: [1], last_page: 5 }; }, onRows, 200, ctrl.signal);
    expect(rows).toEqual([]);
    expect(onRows).not.toHaveBeenCalled();
  });
});
