import { describe, expect, it } from 'vitest';
import {
  apartmentCount,
  checklistSteps,
  checklistSubtitle,
  collectionChange,
  dayCount,
  fundEntries,
  healthScore,
  listCount,
  rateChange,
  rateTone,
  readAction,
  readAdminSummary,
  routeParamsQuery,
  safeRoute,
  sparkTone,
  type ChecklistInput,
  type DashboardAction,
  type Kpis,
} from './dashboard.logic';

const kpis = (over: Partial<Kpis>): Kpis => ({
  billedThisMonth: 0,
  collectedThisMonth: 0,
  collectedLastMonth: 0,
  collectionRateLastMonth: null,
  outstandingTotal: 0,
  debtorApartments: 0,
  cashBalance: null,
  bankBalance: null,
  supplierDebt: 0,
  funds: [],
  apartments: 0,
  ...over,
});

describe('health score', () => {
  it.each([
    // billing 10 000, reserve 45 000 (4,5 months → 100), supplier debt 15 000 (ratio 1,5 → 50), rate 90 → 36 + 30 + 15
    ['worked example', kpis({ billedThisMonth: 10000, bankBalance: 30000, cashBalance: 5000, funds: [{ key: 'rulment', label: '', amount: 10000 }], supplierDebt: 15000, collectionRateLastMonth: 90 }), 81, 'Sănătate bună', false],
    ['no reference: the rate alone', kpis({ collectionRateLastMonth: 72 }), 72, 'Stabilă', true],
    ['collections are the reference without billing', kpis({ collectedThisMonth: 1000, supplierDebt: 3000, collectionRateLastMonth: 50 }), 20, 'Critică', false],
    ['rate above 100 is limited', kpis({ billedThisMonth: 100, bankBalance: 300, collectionRateLastMonth: 130 }), 100, 'Sănătate bună', false],
    ['unknown rate gives no score and no band', kpis({ billedThisMonth: 10000, bankBalance: 45000 }), null, null, false],
    ['fragile', kpis({ billedThisMonth: 1000, bankBalance: 1000, supplierDebt: 1500, collectionRateLastMonth: 60 }), 49, 'Fragilă', false],
  ])('%s', (_name, k, score, band, noReference) => {
    const h = healthScore(k);
    expect(h.score).toBe(score);
    expect(h.band?.label ?? null).toBe(band);
    expect(h.noReference).toBe(noReference);
  });

  it('reserve months of the worked example', () => {
    const h = healthScore(kpis({ billedThisMonth: 10000, bankBalance: 45000, collectionRateLastMonth: 90 }));
    expect(h.reserveMonths).toBe(4.5);
    expect(h.reserve).toBe(100);
  });
});

describe('figures', () => {
  it.each([
    [1200, 1000, '+20%', 'ok'],
    [1000, 1000, '+0%', 'ok'],
    [800, 1000, '-20%', 'danger'],
    [1200, 0, null, null],
  ])('collections %s against %s', (current, last, label, tone) => {
    const c = collectionChange(current, last);
    expect(c?.label ?? null).toBe(label);
    expect(c?.tone ?? null).toBe(tone);
  });

  it.each([
    [84.9, 'warn'],
    [85, 'ok'],
    [60, 'warn'],
    [59, 'danger'],
    [null, 'neutral'],
  ] as const)('rate %s is %s', (rate, tone) => expect(rateTone(rate)).toBe(tone));

  it.each([
    ['up', [70, 80, 95], '+10 p.p.', 'ok'],
    ['down', [90, 84.6, 99], '-5 p.p.', 'danger'],
    ['under half a point', [80, 80.3, 10], '+0 p.p.', 'neutral'],
    ['two months only', [80, 90], null, null],
    ['earlier rate zero', [0, 50, 60], null, null],
    ['unknown earlier rate', [null, 50, 60], null, null],
  ] as const)('p.p. change: %s', (_n, rates, label, tone) => {
    const c = rateChange(rates);
    expect(c?.label ?? null).toBe(label);
    expect(c?.tone ?? null).toBe(tone);
  });

  it.each([
    [0, '0 apartamente', '0 liste', '0 zile'],
    [1, '1 apartament', '1 listă', '1 zi'],
    [19, '19 apartamente', '19 liste', '19 zile'],
    [20, '20 de apartamente', '20 de liste', '20 de zile'],
    [41, '41 de apartamente', '41 de liste', '41 de zile'],
    [100, '100 de apartamente', '100 de liste', '100 de zile'],
    [101, '101 apartamente', '101 liste', '101 zile'],
  ])('count wording %s', (n, apartments, lists, days) => {
    expect(apartmentCount(n)).toBe(apartments);
    expect(listCount(n)).toBe(lists);
    expect(dayCount(n)).toBe(days);
  });

  it('funds: working capital first, then by key, with labels', () => {
    const f = fundEntries({ reparatii: 10, alt_fond: '5', rulment: -3, 'fond-lift': 2 });
    expect(f.map((x) => [x.key, x.label, x.amount])).toEqual([
      ['rulment', 'Fond de rulment', -3],
      ['alt_fond', 'Alt fond', 5],
      ['fond-lift', 'Fond lift', 2],
      ['reparatii', 'Fond de reparații', 10],
    ]);
    expect(fundEntries(null)).toEqual([]);
  });

  it('a missing working-capital fund stays missing rather than zero', () => {
    const s = readAdminSummary({ data: { kpis: { cash_balance: null, fund_balances: {} } } });
    expect(s.kpis.cashBalance).toBeNull();
    expect(s.kpis.funds).toEqual([]);
    expect(s.kpis.collectionRateLastMonth).toBeNull();
  });

  it('spark tone', () => {
    expect(sparkTone([100, 103])).toBe('danger');
    expect(sparkTone([100, 97])).toBe('ok');
    expect(sparkTone([100, 101])).toBe('neutral');
    expect(sparkTone([100])).toBe('neutral');
  });
});

describe('actions and routes', () => {
  it.each([
    ['/reports-debtors', '/reports-debtors'],
    ['  /accounting/periods ', '/accounting/periods'],
    ['https://evil.example/x', '/dashboard'],
    ['//evil.example', '/dashboard'],
    ['/a\\b', '/dashboard'],
    ['javascript:alert(1)', '/dashboard'],
    [42, '/dashboard'],
  ])('safe route %s', (route, expected) => expect(safeRoute(route)).toBe(expected));

  it.each([
    [{ year: 2026, month: 2 }, '?year=2026&month=2'],
    [{ q: 'a b', empty: '', nested: { x: 1 }, list: [1], flag: true, n: NaN }, '?q=a+b'],
    [null, ''],
  ])('route_params %j', (params, query) => expect(routeParamsQuery(params)).toBe(query));

  it('reads an action with defaults', () => {
    expect(readAction({ severity: 'weird', count: -2.4, route: 'http://x' })).toEqual({
      key: 'actiune', severity: 'info', tone: 'info', title: 'Acțiune necesară', detail: '', count: 0, route: '/dashboard', query: '',
    });
    expect(readAction({ severity: 'warning', count: 2.6 }).count).toBe(3);
  });
});

describe('checklist', () => {
  const closed: DashboardAction = readAction({ key: 'period_not_closed', severity: 'info', title: 'Luna nu e închisă' });
  const unreconciled: DashboardAction = readAction({ key: 'unreconciled_transactions', title: '3 încasări nepotrivite' });
  const base: ChecklistInput = {
    readings: { status: 'ok', data: { submitted: 30, total: 41 } },
    distribution: { status: 'ok', data: [0, 12.5] },
    bills: { status: 'ok', data: { count: 41, sent: 41 } },
    actions: { status: 'ok', data: [closed] },
  };
  const view = (input: ChecklistInput) => checklistSteps(input).map((s) => [s.title, s.detail, s.done]);

  it('every read answered', () => {
    expect(view(base)).toEqual([
      ['Indexuri', '30 din 41', false],
      ['Facturi introduse', '2 facturi', true],
      ['Toate repartizate', '1 cu diferență', false],
      ['Liste generate', '41 de liste', true],
      ['Locatari anunțați', '41 din 41 trimise', true],
      ['Încasări potrivite cu banca', 'Nicio încasare bancară nepotrivită', true],
      ['Lună închisă', 'Perioada e deschisă', false],
    ]);
    expect(checklistSubtitle(checklistSteps(base))).toBe('4 din 7 pași gata');
  });

  it('empty answers', () => {
    const steps = view({
      readings: { status: 'ok', data: { submitted: 0, total: 0 } },
      distribution: { status: 'ok', data: [] },
      bills: { status: 'ok', data: { count: 0, sent: 0 } },
      actions: { status: 'ok', data: [unreconciled] },
    });
    expect(steps).toEqual([
      ['Indexuri', 'Niciun contor de citit', true],
      ['Facturi introduse', 'Nicio factură pe luna asta', false],
      ['Toate repartizate', 'Nicio sumă rămasă', false],
      ['Liste generate', 'Încă negenerate', false],
      ['Locatari anunțați', 'După generarea listelor', false],
      ['Încasări potrivite cu banca', '3 încasări nepotrivite', false],
      ['Lună închisă', 'Nu mai așteaptă închidere', true],
    ]);
  });

  it('failed and loading reads are never counted as done', () => {
    const steps = checklistSteps({ ...base, readings: { status: 'failed' }, bills: { status: 'failed' }, distribution: { status: 'loading' } });
    expect(steps.map((s) => s.detail)).toEqual(['Nu am putut verifica', '…', '…', 'Nu am putut verifica', 'Nu am putut verifica', 'Nicio încasare bancară nepotrivită', 'Perioada e deschisă']);
    expect(steps.filter((s) => s.done)).toHaveLength(1);
    expect(checklistSubtitle(steps)).toBe('Se verifică pașii…');
    expect(checklistSubtitle(checklistSteps({ ...base, bills: { status: 'failed' } }))).toBe('2 din 7 pași gata');
  });
});
