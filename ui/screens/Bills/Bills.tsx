// The bills register (/bills): every bill of the association for the staff,
// the caller's own for residents, read 400 at a time, with figures over the
// loaded rows and a side panel that explains one bill.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ApiError, apiPathOf, apiUrl } from '../../core/api';
import { formatLeiRounded, formatMoney, formatMoneyOrDash, pluralRo, countWithDe } from '../../core/format';
import { externalUrl, openBytes, openExternal } from '../../core/host';
import { can, useAppContext, usePermissions } from '../../core/shell/stores';
import {
  Button,
  DataTable,
  EmptyState,
  ErrorState,
  FilterBar,
  Page,
  PageHeader,
  SearchField,
  Select,
  StatCard,
  StatusPill,
  toast,
  type Column,
  type DataTableHandle,
} from '../../core/toolkit';
import { billStatusInfo } from '../_bills-shared/billStatus';
import { OnlinePaymentDialog } from '../_payments-shared/OnlinePaymentDialog';
import { BillPanel } from './BillPanel';
import { fetchApartmentChoices, fetchBill, fetchBillPdf, fetchBillsPage, fetchOnlineAvailable, type BillsScope } from './bills.data';
import {
  apartmentChoices,
  compareRows,
  countText,
  deriveRow,
  EMPTY_FILTERS,
  figures as figuresOf,
  figuresScope,
  filtersSet,
  hasMore,
  minutesAgoText,
  MONTH_OPTIONS,
  PAGE_SIZE,
  pdfFileName,
  readBill,
  searchRows,
  STATUS_OPTIONS,
  yearOptions,
  type ApartmentChoice,
  type Bill,
  type BillRow,
  type Filters,
  type RawBill,
} from './bills.logic';
import './bills.css';

const POLL_MS = 15_000;
const SEARCH_WAIT_MS = 120;

interface ListState {
  raws: RawBill[];
  page: number;
  lastPage: number | null;
  total: number | null;
  received: number;
  loading: boolean;
  loadingMore: boolean;
  error: unknown;
  moreError: unknown;
  loadedAt: number;
}

const EMPTY_LIST: ListState = {
  raws: [], page: 0, lastPage: null, total: null, received: 0, loading: true, loadingMore: false, error: null, moreError: null, loadedAt: 0,
};

function inTextField(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName) || el.isContentEditable || !!el.closest?.('[role="grid"]');
}

export default function Bills() {
  const perms = usePermissions();
  const ctx = useAppContext();
  const staff = can('bills.view');
  const [fellBack, setFellBack] = useState(false);
  const scope: BillsScope = staff && !fellBack ? 'all' : 'own';
  const ready = !perms.loading;

  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [searchInput, setSearchInput] = useState('');
  const [search, setSearch] = useState('');
  const [list, setList] = useState<ListState>(EMPTY_LIST);
  const [attempt, setAttempt] = useState(0);
  const [staffApartments, setStaffApartments] = useState<ApartmentChoice[]>([]);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [full, setFull] = useState<Record<string, Bill>>({});
  const [detailsLoading, setDetailsLoading] = useState(false);
  const [pdfBusy, setPdfBusy] = useState(false);
  const [hidden, setHidden] = useState<string[]>([]);
  const [now, setNow] = useState(() => Date.now());
  const [online, setOnline] = useState(false);
  const [paying, setPaying] = useState(false);
  const ctrl = useRef<AbortController | null>(null);
  const table = useRef<DataTableHandle | null>(null);
  const searchBox = useRef<HTMLDivElement>(null);

  // One page of the register; a newer load cancels the older one.
  const load = useCallback((page: number, keepRows = false) => {
    ctrl.current?.abort();
    const c = new AbortController();
    ctrl.current = c;
    setList((l) => (page === 1
      ? { ...(keepRows ? l : EMPTY_LIST), loading: true, error: null, moreError: null }
      : { ...l, loadingMore: true, moreError: null }));
    fetchBillsPage(scope, page, filters, c.signal).then(
      (answer) => {
        if (c.signal.aborted) return;
        setList((l) => ({
          raws: page === 1 ? answer.rows : [...l.raws, ...answer.rows],
          page,
          lastPage: answer.lastPage,
          total: answer.total,
          received: answer.rows.length,
          loading: false,
          loadingMore: false,
          error: null,
          moreError: null,
          loadedAt: Date.now(),
        }));
      },
      (err) => {
        if (c.signal.aborted) return;
        if (page === 1 && scope === 'all' && err instanceof ApiError && err.status === 403) {
          setFellBack(true);
          return;
        }
        setList((l) => (page === 1 ? { ...l, loading: false, error: err } : { ...l, loadingMore: false, moreError: err }));
      },
    );
  }, [scope, filters]);

  useEffect(() => {
    if (!ready) return;
    table.current?.scrollToTop();
    load(1);
  }, [ready, load, attempt, ctx.tenantId]);
  useEffect(() => () => ctrl.current?.abort(), []);
  // Another association's bills share no ids with this one's details.
  useEffect(() => {
    setFull({});
    setSelectedId(null);
  }, [ctx.tenantId]);

  useEffect(() => {
    const t = window.setTimeout(() => setSearch(searchInput), SEARCH_WAIT_MS);
    return () => window.clearTimeout(t);
  }, [searchInput]);

  useEffect(() => {
    if (!staff) {
      setStaffApartments([]);
      return;
    }
    const c = new AbortController();
    fetchApartmentChoices(c.signal).then((a) => { if (!c.signal.aborted) setStaffApartments(a); }, () => undefined);
    return () => c.abort();
  }, [staff, ctx.tenantId]);

  // Card payments, for whoever has bills of their own; a failed question counts as off.
  const ownApartments = ctx.apartments.length > 0;
  useEffect(() => {
    setOnline(false);
    if (!ownApartments) return undefined;
    const c = new AbortController();
    fetchOnlineAvailable(c.signal).then((on) => { if (!c.signal.aborted) setOnline(on); }, () => undefined);
    return () => c.abort();
  }, [ownApartments, ctx.tenantId]);

  useEffect(() => {
    const t = window.setInterval(() => setNow(Date.now()), 30_000);
    return () => window.clearInterval(t);
  }, []);

  // Derived values.
  const rows = useMemo(() => list.raws.map((r) => deriveRow(readBill(r))), [list.raws]);
  const searching = search.trim() !== '';
  const shown = useMemo(() => searchRows(rows, search), [rows, search]);
  const more = list.page > 0 && hasMore(list.page, list.lastPage, list.received, PAGE_SIZE);
  const allLoaded = !more;
  const total = list.total ?? rows.length;
  const figs = useMemo(() => figuresOf(shown), [shown]);
  // The grid's own order (its sort and the search), for the panel's previous and next.
  const tableRows = table.current?.rows() as BillRow[] | undefined;
  const ordered = tableRows && tableRows.length === shown.length ? tableRows : [...shown].sort(compareRows);
  const processing = rows.some((r) => r.status === 'processing');

  const apartmentList: ApartmentChoice[] = staff
    ? staffApartments
    : ctx.apartments.map((a) => ({ id: a.id, number: a.number, staircase: a.staircase?.name ?? '' }));
  const apartmentOptions = apartmentChoices(apartmentList);
  const years = yearOptions(new Date().getFullYear(), rows.map((r) => r.bill));

  // Polling while an online payment is being processed.
  useEffect(() => {
    if (!processing) return;
    const t = window.setInterval(() => {
      if (list.loading || list.loadingMore || list.page > 1) return;
      load(1, true);
    }, POLL_MS);
    return () => window.clearInterval(t);
  }, [processing, list.loading, list.loadingMore, list.page, load]);

  const loadMore = useCallback(() => {
    if (!more || list.loading || list.loadingMore) return;
    load(list.page + 1, true);
  }, [more, list.loading, list.loadingMore, list.page, load]);

  // The side panel.
  const selectedRow = selectedId ? rows.find((r) => r.id === selectedId) ?? null : null;
  const selectedIndex = selectedRow ? ordered.findIndex((r) => r.id === selectedRow.id) : -1;
  const selectedBill = selectedRow ? full[selectedRow.id] ?? selectedRow.bill : null;

  const open = useCallback((row: BillRow) => setSelectedId(row.id), []);
  useEffect(() => {
    if (!selectedId) return;
    const c = new AbortController();
    setDetailsLoading(true);
    fetchBill(selectedId, c.signal).then(
      (raw) => {
        if (c.signal.aborted) return;
        setFull((f) => ({ ...f, [selectedId]: readBill(raw) }));
        setDetailsLoading(false);
      },
      () => { if (!c.signal.aborted) setDetailsLoading(false); },
    );
    return () => c.abort();
  }, [selectedId]);

  const move = useCallback((delta: number) => {
    const current = (table.current?.rows() as BillRow[] | undefined) ?? ordered;
    const at = current.findIndex((r) => r.id === selectedId);
    const next = at < 0 ? undefined : current[at + delta];
    if (!next) return;
    setSelectedId(next.id);
    table.current?.scrollToIndex(at + delta, 'auto');
  }, [ordered, selectedId]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'f') {
        const input = searchBox.current?.querySelector('input');
        if (input && !selectedId) {
          e.preventDefault();
          input.focus();
          input.select();
        }
        return;
      }
      if (!selectedId || inTextField(e.target)) return;
      if (e.key === 'ArrowUp' || e.key === 'ArrowDown') {
        e.preventDefault();
        move(e.key === 'ArrowUp' ? -1 : 1);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [selectedId, move]);

  const openPdf = async () => {
    if (!selectedBill || pdfBusy) return;
    setPdfBusy(true);
    try {
      const bytes = await fetchBillPdf(selectedBill.id);
      await openBytes(bytes, pdfFileName(selectedBill));
    } catch (err) {
      toast.error(err);
    } finally {
      setPdfBusy(false);
    }
  };

  const openDocument = (address: string) => {
    // Only http and https addresses go to the system browser; service paths resolve against the API base.
    const path = apiPathOf(address);
    const target = path !== null ? apiUrl(path) : externalUrl(address)?.href ?? null;
    if (target && externalUrl(target)) void openExternal(target);
    else toast.warn('Adresa documentului nu poate fi deschisă.');
  };

  const setFilter = (patch: Partial<Filters>) => {
    setSelectedId(null);
    setFilters((f) => ({ ...f, ...patch }));
  };
  const resetAll = () => {
    setFilters(EMPTY_FILTERS);
    setSearchInput('');
    setSearch('');
  };

  const columns: Column<BillRow>[] = useMemo(() => [
    { key: 'period', header: 'Perioadă', identity: true, width: 110, sample: 'sept. 2025', sortValue: (r) => r.periodKey, descFirst: true, cell: (r) => r.periodShort },
    { key: 'number', header: 'Apartament', shortLabel: 'Ap.', width: 100, sample: 'Apartament', sortValue: (r) => r.number, cell: (r) => r.number },
    { key: 'issue', header: 'Emisă', headerTitle: 'Data emiterii listei', width: 100, sample: '00.00.0000', priority: 'low', sortValue: (r) => r.issueKey, cell: (r) => r.issue },
    {
      key: 'due', header: 'Scadență', shortLabel: 'Scad.', width: 100, sample: '00.00.0000', priority: 'high', sortValue: (r) => r.dueKey,
      cell: (r) => r.due, cellTone: (r) => (r.overdue ? 'danger' : null),
    },
    { key: 'amount', header: 'Cheltuieli', shortLabel: 'Chelt.', headerTitle: 'Cheltuielile lunii, fără fonduri și fără restanțe', numeric: true, width: 110, sample: '9.999,99', priority: 'high', sortValue: (r) => r.amount, cell: (r) => formatMoney(r.amount) },
    { key: 'funds', header: 'Fonduri', headerTitle: 'Fond de reparații + fond de rulment', numeric: true, width: 96, sample: '999,99', priority: 'normal', sortValue: (r) => r.funds, cell: (r) => formatMoneyOrDash(r.funds) },
    {
      key: 'brought', header: 'Restanță ant.', shortLabel: 'Restanță', headerTitle: 'Restanță anterioară — sold reportat din luna precedentă', numeric: true, width: 120, sample: '9.999,99', priority: 'normal',
      sortValue: (r) => r.brought, cell: (r) => formatMoneyOrDash(r.brought), cellTone: (r) => (r.brought > 0.005 ? 'warn' : null),
    },
    {
      key: 'penalties', header: 'Penalizări', numeric: true, width: 96, sample: '999,99', priority: 'normal',
      sortValue: (r) => r.penalties, cell: (r) => formatMoneyOrDash(r.penalties), cellTone: (r) => (r.penalties > 0.005 ? 'danger' : null),
    },
    { key: 'total', header: 'Total de plată', shortLabel: 'Total', headerTitle: 'Cheltuieli + fonduri + restanță anterioară + penalizări', numeric: true, width: 120, sample: '99.999,99', sortValue: (r) => r.totalDue, cell: (r) => formatMoney(r.totalDue) },
    {
      key: 'paid', header: 'Încasat', numeric: true, width: 110, sample: '9.999,99', priority: 'normal',
      sortValue: (r) => r.paid, cell: (r) => formatMoneyOrDash(r.paid), cellTone: (r) => (r.paid > 0.005 ? 'ok' : null),
    },
    {
      key: 'rest', header: 'Rest de plată', shortLabel: 'Rest', numeric: true, width: 120, grow: true, sample: '9.999,99',
      sortValue: (r) => r.rest, cell: (r) => r.restText, cellTone: (r) => (r.rest > 0.005 && !r.bill.supersededBy ? 'danger' : null),
    },
    {
      key: 'status', header: 'Stare', width: 150, sample: 'Plată în procesare', priority: 'high', sortValue: (r) => r.statusLabel,
      cell: (r) => <StatusPill label={r.statusLabel} tone={billStatusInfo(r.status).tone} />,
    },
  ], []);

  const anyFilter = filtersSet(filters) || searchInput.trim() !== '';
  const firstLoading = list.loading && rows.length === 0;
  const minutes = list.loadedAt ? Math.max(0, Math.floor((now - list.loadedAt) / 60_000)) : 0;

  let body;
  if (list.error && rows.length === 0) {
    body = <ErrorState title="Nu am putut încărca listele de plată" error={list.error} onRetry={() => setAttempt((n) => n + 1)} />;
  } else if (!firstLoading && shown.length === 0) {
    body = searching ? (
      <EmptyState
        title={`Nimic pentru „${search.trim()}”`}
        description={`Căutarea acoperă cele ${rows.length} liste încărcate până acum. Încarcă mai multe sau schimbă filtrele de pe server.`}
        actions={more ? <Button onClick={loadMore} loading={list.loadingMore}>Încarcă încă 400</Button> : undefined}
      />
    ) : (
      <EmptyState
        title="Nicio listă de plată"
        description={filtersSet(filters)
          ? 'Filtrele alese nu întorc nicio listă. Încearcă o altă perioadă sau o altă stare.'
          : 'Asociația nu are încă liste de plată generate pentru perioadele disponibile.'}
        actions={filtersSet(filters) ? <Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button> : undefined}
      />
    );
  } else {
    body = (
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(r) => r.id}
        defaultSort={{ key: 'period', dir: 'desc' }}
        sortRemovable={false}
        tieBreak={(a, b) => compareRows(a, b)}
        rowHeight={40}
        secondaryRow
        loading={firstLoading}
        activeRowKey={selectedId}
        onRowClick={open}
        onRowOpen={open}
        onCursorChange={(row) => { if (selectedId) setSelectedId(row.id); }}
        onHiddenChange={(cols) => setHidden(cols.map((c) => (typeof c.header === 'string' ? c.header : c.key)))}
        onNearEnd={searching ? undefined : loadMore}
        handle={table}
        ariaLabel="Liste de plată"
        className="bl-grid"
      />
    );
  }

  const scopeText = figuresScope(searching, allLoaded, rows.length, total);

  return (
    <Page className="bl-screen">
      <PageHeader
        title="Liste de plată"
        subtitle="Întreținerea lunară a asociației. Un clic pe rând deschide detalierea pe cheltuieli."
        actions={
          <>
            {online && ownApartments && (
              <Button variant="primary" title="Plătește facturile online cu cardul" onClick={() => setPaying(true)}>Plătește online</Button>
            )}
            <Button title="Reîncarcă de la prima pagină" onClick={() => setAttempt((n) => n + 1)} disabled={list.loading}>
              {list.loading ? 'Se încarcă…' : 'Reîncarcă'}
            </Button>
          </>
        }
      />
      <FilterBar activeCount={anyFilter ? 1 : 0} onReset={anyFilter ? resetAll : undefined}>
        <Select
          aria-label="An"
          value={filters.year}
          placeholder="Toți anii"
          options={years.map((y) => ({ value: String(y), label: String(y) }))}
          onChange={(year) => setFilter({ year })}
          width={120}
        />
        <Select aria-label="Lună" value={filters.month} placeholder="Toate lunile" options={MONTH_OPTIONS} onChange={(month) => setFilter({ month })} width={150} />
        <Select
          aria-label="Apartament"
          value={filters.apartmentId}
          placeholder="Toate apartamentele"
          options={apartmentOptions}
          disabled={apartmentOptions.length === 0}
          onChange={(apartmentId) => setFilter({ apartmentId })}
          width={190}
        />
        <Select aria-label="Stare" value={filters.status} placeholder="Toate stările" options={STATUS_OPTIONS} onChange={(status) => setFilter({ status })} width={170} />
        <div ref={searchBox}>
          <SearchField value={searchInput} onChange={setSearchInput} placeholder="Apartament, perioadă, stare, sumă…  (⌘F)" ariaLabel="Caută" />
        </div>
      </FilterBar>

      {more && !list.loading && !list.error && (
        <div className="bl-partial" role="note">
          <span>
            Totaluri pe primele {rows.length} din {total} liste. Restul nu intră în cifrele de mai jos. Alege un an și o lună pentru totaluri exacte sau încarcă toate listele.
          </span>
          <Button size="sm" onClick={loadMore} loading={list.loadingMore}>Încarcă încă 400</Button>
        </div>
      )}

      <div className="bl-figures">
        <StatCard label="Total facturat" value={formatLeiRounded(figs.billed)} hint={`cheltuieli + fonduri, ${scopeText}`} loading={firstLoading} />
        <StatCard
          label="Total încasat"
          value={formatLeiRounded(figs.collected)}
          hint={
            <span className="bl-ratio">
              <span>{figs.percent}% din ce s-a facturat</span>
              <span className="bl-ratio__bar" aria-hidden="true"><span style={{ width: `${figs.percent}%` }} /></span>
            </span>
          }
          loading={firstLoading}
        />
        <span title="Restul neîncasat din listele de plată (total de plată minus încasat), fără soldurile reportate în lunile următoare.">
          <StatCard label="Restanță" value={formatLeiRounded(figs.outstanding)} hint="rest de plată, fără listele reportate" loading={firstLoading} />
        </span>
        <StatCard
          label="Apartamente restante"
          value={String(figs.debtors)}
          hint={`din ${countWithDe(figs.apartments, 'apartament', 'apartamente')} în listă`}
          loading={firstLoading}
        />
      </div>

      {body}

      {!list.error && rows.length > 0 && (
        <div className="bl-footer">
          <span>
            {countText(shown.length, rows.length, total, searching, allLoaded)}
            {list.loadingMore ? ' · se încarcă…' : ''}
            {more ? ' · sortarea și căutarea lucrează pe listele încărcate; filtrează perioada pentru cifre exacte' : ''}
            {hidden.length > 0 ? ` · încape mai puțin: ${hidden.join(', ')} ${pluralRo(hidden.length, 'a trecut', 'au trecut', 'au trecut')} sub rând` : ''}
            {list.loadedAt ? ` · ${minutesAgoText(minutes)}` : ''}
          </span>
          {list.moreError != null && <span className="bl-danger">Nu am putut aduce restul listelor</span>}
          {more ? (
            <Button size="sm" onClick={loadMore} disabled={list.loadingMore}>{list.loadingMore ? 'Se încarcă…' : 'Încarcă încă 400'}</Button>
          ) : (
            <span className="bl-dim">Tot istoricul e încărcat.</span>
          )}
        </div>
      )}

      {selectedRow && selectedBill && (
        <BillPanel
          row={selectedRow}
          bill={selectedBill}
          detailsLoading={detailsLoading && !full[selectedRow.id]}
          staff={staff}
          position={selectedIndex}
          count={ordered.length}
          pdfBusy={pdfBusy}
          onMove={move}
          onClose={() => setSelectedId(null)}
          onPdf={() => void openPdf()}
          onOpenDocument={openDocument}
        />
      )}
      <OnlinePaymentDialog open={paying} apartmentId={null} onClose={() => setPaying(false)} onPaid={() => setAttempt((n) => n + 1)} />
    </Page>
  );
}
