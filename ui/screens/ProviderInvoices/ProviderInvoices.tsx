// "Facturi furnizori" (/admin/providers): the register of provider invoices by consumption month, with
// paging by 100, the payments sent and not yet confirmed, the figures, filters, the grid, the detail
// panel and the entry form with its distribution options.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ApiError, apiPathOf, apiUrl } from '../../core/api';
import { countWithDe, formatDate, formatLei, formatLeiRounded, formatMoney, formatMoneyOrDash, shortcutAllowed, todayIso } from '../../core/format';
import { externalUrl, openExternal } from '../../core/host/external';
import { can, usePermissions, workPeriod } from '../../core/shell/stores';
import {
  Badge,
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Icon,
  IconButton,
  Kbd,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Select,
  StatCard,
  toast,
  type Column,
} from '../../core/toolkit';
import { useCatalogue } from '../_distribution-shared/useCatalogue';
import { InvoiceDetail } from './InvoiceDetail';
import { InvoiceForm } from './InvoiceForm';
import {
  cancelSentPayment,
  deleteInvoice,
  fetchCatalogue,
  fetchColumns,
  fetchCounters,
  fetchInvoice,
  fetchInvoices,
  fetchProviders,
  fetchUnconfirmed,
  fetchUtilityTypes,
  PAGE_SIZE,
  type ColumnOption,
  type Counters,
  type Option,
  type Unconfirmed,
  type UnconfirmedItem,
} from './providerInvoices.data';
import {
  daysText,
  figures,
  filterRows,
  invoicesCount,
  isTodayPeriod,
  monthOptions,
  overdueTitle,
  PAYMENT_STATE_LABELS,
  PERIOD_STORAGE_KEY,
  periodFromQuery,
  periodLabel,
  readInvoice,
  readStoredPeriod,
  scopeSentence,
  shiftRegisterPeriod,
  yearOptions,
  type Filters,
  type InvoiceRow,
  type PaymentState,
  type RawInvoice,
  type RegisterPeriod,
} from './providerInvoices.logic';
import './providerInvoices.css';

const INVOICE_WRITERS = new Set(['admin', 'president', 'accountant']);

function initialPeriod(): RegisterPeriod {
  const fromQuery = periodFromQuery(window.location.search);
  if (fromQuery) return fromQuery;
  let stored: string | null = null;
  try {
    stored = window.sessionStorage.getItem(PERIOD_STORAGE_KEY);
  } catch {
    stored = null;
  }
  const fromStore = readStoredPeriod(stored);
  if (fromStore) return fromStore;
  const p = workPeriod.get();
  return { year: String(p.year), month: String(p.month) };
}

type FormState = { invoice: RawInvoice | null } | null;
type Confirm = { kind: 'delete'; invoice: InvoiceRow } | { kind: 'cancel'; paymentId: string; title: string; text: string; from: 'block' | 'detail' } | null;

export default function ProviderInvoices() {
  const navigate = useNavigate();
  const { gate } = usePermissions();
  const canWrite = gate.isPlatformAdmin || (!!gate.role && INVOICE_WRITERS.has(gate.role));
  const canConfigure = can('billing.configure');

  const [period, setPeriod] = useState<RegisterPeriod>(initialPeriod);
  const [providerId, setProviderId] = useState('');
  const [categoryId, setCategoryId] = useState('');
  const [filters, setFilters] = useState<Filters>({ state: '', search: '' });
  const [searchText, setSearchText] = useState('');
  const [rows, setRows] = useState<RawInvoice[] | null>(null);
  const [lastPage, setLastPage] = useState(1);
  const [page, setPage] = useState(1);
  const [error, setError] = useState<unknown>(null);
  const [moreLoading, setMoreLoading] = useState(false);
  const [moreError, setMoreError] = useState<string | null>(null);
  const [reloadKey, setReloadKey] = useState(0);
  const [providers, setProviders] = useState<Option[]>([]);
  const [columns, setColumns] = useState<ColumnOption[]>([]);
  const [utilityTypes, setUtilityTypes] = useState<Option[]>([]);
  const [counters, setCounters] = useState<Counters | null>(null);
  const [unconfirmed, setUnconfirmed] = useState<Unconfirmed | null>(null);
  const [detail, setDetail] = useState<RawInvoice | null>(null);
  const [form, setForm] = useState<FormState>(null);
  const [confirm, setConfirm] = useState<Confirm>(null);
  const [busy, setBusy] = useState(false);
  const moreCtrl = useRef<AbortController | null>(null);
  const catalogue = useCatalogue(useCallback(() => fetchCatalogue(), []));
  const today = todayIso();

  // The lists beside the register; each falls back to empty without a message.
  useEffect(() => {
    const ctrl = new AbortController();
    void Promise.all([fetchProviders(ctrl.signal), fetchColumns(ctrl.signal), fetchUtilityTypes(ctrl.signal), fetchCounters(ctrl.signal)]).then(
      ([p, c, u, k]) => {
        if (ctrl.signal.aborted) return;
        setProviders(p);
        setColumns(c);
        setUtilityTypes(u);
        setCounters(k);
      },
      () => undefined,
    );
    return () => ctrl.abort();
  }, [reloadKey]);

  useEffect(() => {
    const ctrl = new AbortController();
    void fetchUnconfirmed(ctrl.signal).then((u) => !ctrl.signal.aborted && setUnconfirmed(u), () => undefined);
    return () => ctrl.abort();
  }, [reloadKey]);

  // Page 1 again on every change of period, provider or column; a newer load cancels the older one.
  useEffect(() => {
    const ctrl = new AbortController();
    moreCtrl.current?.abort();
    setRows(null);
    setError(null);
    setMoreError(null);
    setPage(1);
    fetchInvoices({ page: 1, year: period.year, month: period.month, provider_id: providerId, expense_category_id: categoryId }, ctrl.signal).then(
      (answer) => {
        if (ctrl.signal.aborted) return;
        setRows(answer.rows);
        setLastPage(answer.lastPage);
      },
      (err) => {
        if (!ctrl.signal.aborted) setError(err);
      },
    );
    return () => ctrl.abort();
  }, [period, providerId, categoryId, reloadKey]);

  // The chosen period is remembered; a full month also becomes the working month.
  useEffect(() => {
    try {
      window.sessionStorage.setItem(PERIOD_STORAGE_KEY, JSON.stringify(period));
    } catch {
      // Storage may be unavailable; the period still applies on this screen.
    }
    const y = Number(period.year);
    const m = Number(period.month);
    if (y >= 2020 && m >= 1 && m <= 12) workPeriod.set({ year: y, month: m });
  }, [period]);

  useEffect(() => {
    const onPeriod = (e: Event) => {
      const d = (e as CustomEvent<{ year?: number; month?: number }>).detail;
      if (!d?.year || !d?.month) return;
      setPeriod((p) => (p.year === String(d.year) && p.month === String(d.month) ? p : { year: String(d.year), month: String(d.month) }));
    };
    window.addEventListener('domusvera:period-changed', onPeriod);
    return () => window.removeEventListener('domusvera:period-changed', onPeriod);
  }, []);

  // Text search waits 120 ms after typing.
  useEffect(() => {
    const t = window.setTimeout(() => setFilters((f) => (f.search === searchText ? f : { ...f, search: searchText })), 120);
    return () => window.clearTimeout(t);
  }, [searchText]);

  const hasMore = rows !== null && page < lastPage;
  const loadMore = useCallback(() => {
    if (!rows || !hasMore || moreLoading) return;
    const ctrl = new AbortController();
    moreCtrl.current = ctrl;
    setMoreLoading(true);
    setMoreError(null);
    const next = page + 1;
    fetchInvoices({ page: next, year: period.year, month: period.month, provider_id: providerId, expense_category_id: categoryId }, ctrl.signal).then(
      (answer) => {
        if (ctrl.signal.aborted) return;
        setRows((r) => [...(r ?? []), ...answer.rows]);
        setLastPage(answer.lastPage);
        setPage(next);
        setMoreLoading(false);
      },
      (err) => {
        if (ctrl.signal.aborted) return;
        setMoreLoading(false);
        setMoreError(err instanceof ApiError ? err.message : 'Nu am putut încărca restul facturilor.');
      },
    );
  }, [rows, hasMore, moreLoading, page, period, providerId, categoryId]);

  const all = useMemo(() => (rows ?? []).map((r) => readInvoice(r, today)), [rows, today]);
  const shown = useMemo(() => filterRows(all, filters), [all, filters]);
  const figs = useMemo(() => figures(shown), [shown]);
  const filtered = filters.state !== '' || filters.search.trim() !== '';

  // An open detail whose row left the loaded list closes.
  useEffect(() => {
    if (detail && rows && !rows.some((r) => String(r.id) === String(detail.id))) setDetail(null);
  }, [rows, detail]);

  const openNew = useCallback(() => {
    if (!canWrite) return;
    setForm({ invoice: null });
    catalogue.load();
  }, [canWrite, catalogue]);

  // "[" and "]" change the period, N opens a new invoice; never while typing or behind a dialog.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === 'f' && !form && !confirm && !detail) {
        const search = document.querySelector<HTMLInputElement>('.pi-search input');
        if (search) {
          e.preventDefault();
          search.focus();
        }
        return;
      }
      if (!shortcutAllowed(e) || form || confirm) return;
      if (e.key === '[' || e.key === ']') {
        e.preventDefault();
        setPeriod((p) => shiftRegisterPeriod(p, e.key === '[' ? -1 : 1));
      } else if (e.key.toLowerCase() === 'n') {
        e.preventDefault();
        openNew();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [form, confirm, detail, openNew]);

  const reload = () => setReloadKey((n) => n + 1);

  const openDetail = async (id: string) => {
    try {
      const fresh = await fetchInvoice(id);
      setDetail(fresh);
      setRows((list) => (list ? list.map((r) => (String(r.id) === String(fresh.id) ? fresh : r)) : list));
    } catch (err) {
      toast.error(err);
    }
  };

  const openDocument = (address: string | null | undefined) => {
    // The service's link is signed and carries no token; a relative one resolves against the API base.
    // Only http and https addresses go to the system browser.
    const path = apiPathOf(address);
    const target = path !== null ? apiUrl(path) : externalUrl(address)?.href ?? null;
    if (target && externalUrl(target)) void openExternal(target);
    else toast.warn('Adresa documentului nu poate fi deschisă.');
  };

  const runConfirm = async () => {
    if (!confirm || busy) return;
    setBusy(true);
    try {
      if (confirm.kind === 'delete') {
        await deleteInvoice(confirm.invoice.id);
        toast.ok('Factura a fost ștearsă.', `${confirm.invoice.providerName} · ${confirm.invoice.number}`);
        setDetail(null);
      } else {
        await cancelSentPayment(confirm.paymentId);
        toast.ok('Plata trimisă a fost anulată', confirm.from === 'block' ? 'Factura a rămas neplătită.' : confirm.title);
      }
      setConfirm(null);
      reload();
    } catch (err) {
      toast.error(err, confirm.kind === 'delete' ? 'Factura nu a putut fi ștearsă' : 'Plata nu a putut fi anulată');
      setConfirm(null);
    } finally {
      setBusy(false);
    }
  };

  const cancelFromBlock = (item: UnconfirmedItem) =>
    setConfirm({
      kind: 'cancel',
      paymentId: item.id,
      from: 'block',
      title: `${item.providerName} · ${item.invoiceNumber}`,
      text: `${item.providerName}, ${item.invoiceNumber}, ${formatLei(item.amount)}. Factura rămâne neplătită. Nu se înregistrează nimic în bancă (nu s-a postat nimic la trimitere). Acțiunea se scrie în jurnalul de audit.`,
    });

  const gridColumns: Column<InvoiceRow>[] = [
    { key: 'provider', header: 'Furnizor', identity: true, grow: true, width: 190, minWidth: 150, sortValue: (r) => r.providerName, cell: (r) => r.providerName || '—', footer: 'Total afișat' },
    { key: 'number', header: 'Număr factură', shortLabel: 'Număr', width: 130, sample: 'TEB 3 160195', sortValue: (r) => r.number, cell: (r) => r.number, priority: 'high' },
    { key: 'category', header: 'Categorie', width: 150, sortValue: (r) => r.categoryName, cell: (r) => r.categoryName || '—', priority: 'normal' },
    { key: 'period', header: 'Perioadă', width: 90, sortValue: (r) => r.periodKey, cell: (r) => r.periodLabel, priority: 'low' },
    { key: 'issue', header: 'Dată emitere', shortLabel: 'Emitere', width: 100, sample: '04.03.2026', sortValue: (r) => r.issueDate, cell: (r) => formatDate(r.issueDate), priority: 'low' },
    {
      key: 'due',
      header: 'Scadență',
      width: 115,
      sample: '04.03.2026 !',
      sortValue: (r) => r.dueDate,
      priority: 'normal',
      cell: (r) => (
        <span className="pi-due">
          {formatDate(r.dueDate)}
          {r.overdue && r.daysToDue !== null && (
            <span className="pi-due__mark" title={overdueTitle(-r.daysToDue)} aria-label={overdueTitle(-r.daysToDue)}>!</span>
          )}
        </span>
      ),
    },
    { key: 'total', header: 'Total', headerTitle: 'Total facturat, în lei', numeric: true, width: 100, sample: '99.999,99', sortValue: (r) => r.total, cell: (r) => formatMoney(r.total), footer: formatMoney(figs.billed), descFirst: true },
    { key: 'paid', header: 'Plătit', headerTitle: 'Achitat până acum, în lei', numeric: true, width: 95, sample: '99.999,99', sortValue: (r) => r.paid, cell: (r) => formatMoneyOrDash(r.paid), footer: formatMoneyOrDash(figs.paid), priority: 'normal' },
    { key: 'rest', header: 'Rest de plată', shortLabel: 'Rest', headerTitle: 'Rest de plată, în lei', numeric: true, width: 105, sample: '99.999,99', sortValue: (r) => r.rest, cell: (r) => formatMoneyOrDash(Math.max(0, r.rest)), footer: formatMoneyOrDash(figs.rest), priority: 'high' },
    { key: 'state', header: 'Stare', width: 210, sample: 'Trimisă, neconfirmată · 99 z··', priority: 'high', sortValue: (r) => r.state, cell: (r) => <Badge tone={r.tone}>{r.badge}</Badge> },
  ];

  const label = periodLabel(period);
  const pending = counters ? counters.pendingReview + counters.efacturaPending : 0;
  const monthOpts = monthOptions(all, period, !hasMore);
  const yearOpts = yearOptions(all, period.year);

  let body;
  if (error && rows === null) {
    body = <ErrorState title="Nu am putut încărca facturile" error={error} onRetry={reload} />;
  } else if (rows !== null && rows.length === 0) {
    body =
      period.year === '' ? (
        <EmptyState
          title="Încă nu ai facturi de furnizori"
          description="Înregistrează prima factură primită de la un furnizor: suma, perioada și scadența intră direct în repartizare."
          actions={canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={openNew}>Adaugă factură</Button>}
        />
      ) : (
        <EmptyState
          title={`Nicio factură în ${label.toLowerCase()}`}
          description="Treci la altă perioadă cu săgețile de sus, sau înregistrează factura acum."
          actions={
            <>
              <Button onClick={() => setPeriod({ year: '', month: '' })}>Vezi toate perioadele</Button>
              {canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={openNew}>Adaugă factură</Button>}
            </>
          }
        />
      );
  } else if (rows !== null && shown.length === 0) {
    body = (
      <EmptyState
        title="Nicio factură nu se potrivește filtrelor"
        description={`Din cele ${countWithDe(all.length, 'factură încărcată', 'facturi încărcate')} nu trece niciuna.`}
        actions={
          <Button
            onClick={() => {
              setFilters({ state: '', search: '' });
              setSearchText('');
            }}
          >
            Șterge filtrele
          </Button>
        }
      />
    );
  } else {
    body = (
      <DataTable
        rows={shown}
        columns={gridColumns}
        rowKey={(r) => r.id}
        loading={rows === null}
        footer
        rowTone={(r) => (r.overdue ? 'danger' : null)}
        onRowClick={(r) => void openDetail(r.id)}
        activeRowKey={detail ? String(detail.id) : null}
        onNearEnd={moreError ? undefined : loadMore}
        ariaLabel={`Facturi de la furnizori — ${label}`}
        height="calc(100vh - 430px)"
      />
    );
  }

  return (
    <Page className="pi-page">
      <PageHeader
        title="Facturi furnizori"
        subtitle="Facturile primite de la furnizori, pe luni, cu suma rămasă de plată și starea repartizării."
        actions={
          <>
            {counters && (
              <Button icon={<Icon name="inbox" />} onClick={() => navigate('/admin/invoice-intake')}>
                Intrare facturi
                {pending > 0 && <Badge tone="warn">{`${pending} de verificat`}</Badge>}
              </Button>
            )}
            {canWrite && (
              <Button variant="primary" icon={<Icon name="plus" />} onClick={openNew}>
                Adaugă factură <Kbd>N</Kbd>
              </Button>
            )}
          </>
        }
      />

      <div className="pi-periodbar">
        <IconButton label="Perioada anterioară" icon={<Icon name="chevronLeft" />} onClick={() => setPeriod((p) => shiftRegisterPeriod(p, -1))} />
        <strong className="pi-periodbar__label">{label}</strong>
        <IconButton label="Perioada următoare" icon={<Icon name="chevronRight" />} onClick={() => setPeriod((p) => shiftRegisterPeriod(p, 1))} />
        <span className="pi-hint pi-periodbar__keys"><Kbd>[</Kbd> <Kbd>]</Kbd> schimbă perioada</span>
        <Select
          aria-label="Luna"
          value={period.month}
          placeholder="Toate lunile"
          options={monthOpts}
          disabled={period.year === ''}
          onChange={(month) => setPeriod((p) => ({ ...p, month }))}
          width={170}
        />
        <Select
          aria-label="Anul"
          value={period.year}
          placeholder="Toți anii"
          options={yearOpts.map((y) => ({ value: y, label: y }))}
          onChange={(year) => setPeriod((p) => ({ year, month: year ? p.month : '' }))}
          width={120}
        />
        {!isTodayPeriod(period, today) && (
          <Button size="sm" variant="ghost" onClick={() => setPeriod({ year: today.slice(0, 4), month: String(Number(today.slice(5, 7))) })}>Luna curentă</Button>
        )}
        {moreLoading && <span className="pi-hint">se încarcă…</span>}
        {rows !== null && <span className="pi-periodbar__count"><ResultCount shown={shown.length} total={all.length} noun="facturi" /></span>}
      </div>

      {unconfirmed && unconfirmed.count > 0 && (
        <section className="pi-unconfirmed" aria-label="Plăți trimise neconfirmate">
          <header>
            <strong>Plăți trimise neconfirmate</strong>
            {unconfirmed.overdueCount > 0 && (
              <Badge tone="warn">{`${unconfirmed.overdueCount} peste ${daysText(unconfirmed.alertDays)}`}</Badge>
            )}
          </header>
          <p>
            {countWithDe(unconfirmed.count, 'plată trimisă', 'plăți trimise')}, {formatLei(unconfirmed.total)}, încă{' '}
            {unconfirmed.count === 1 ? 'nevăzută' : 'nevăzute'} în extrasul de cont. Facturile rămân datorate până la confirmare.
          </p>
          <ul>
            {unconfirmed.items.map((item) => (
              <li key={item.id}>
                <span>{item.providerName} · {item.invoiceNumber}</span>
                <span className="pi-num">{formatLei(item.amount)}</span>
                <span>{formatDate(item.sentAt)}</span>
                <Badge tone={item.overdue ? 'warn' : 'neutral'}>{daysText(item.daysWaiting)}</Badge>
                {canWrite && <Button size="sm" onClick={() => cancelFromBlock(item)}>Anulează plata trimisă</Button>}
              </li>
            ))}
          </ul>
        </section>
      )}

      <div className="pi-figures">
        <StatCard label="Total facturat" value={formatLeiRounded(figs.billed)} loading={rows === null} />
        <StatCard label="Total plătit" value={formatLeiRounded(figs.paid)} loading={rows === null} />
        <div className={figs.rest > 0.005 ? 'pi-figure--warn' : undefined}>
          <StatCard label="Rest de plată" value={formatLeiRounded(figs.rest)} loading={rows === null} />
        </div>
        <div className={figs.overdueCount > 0 ? 'pi-figure--danger' : undefined}>
          <StatCard
            label="Scadente"
            value={invoicesCount(figs.overdueCount)}
            loading={rows === null}
            hint={figs.overdueCount > 0 ? `${formatLeiRounded(figs.overdueAmount)} restanți` : 'Nicio restanță'}
          />
        </div>
      </div>
      {rows !== null && <p className="pi-hint pi-scope">{scopeSentence(all.length, hasMore, filtered, period)}</p>}

      <FilterBar
        activeCount={(filters.state ? 1 : 0) + (filters.search.trim() ? 1 : 0) + (providerId ? 1 : 0) + (categoryId ? 1 : 0)}
        onReset={() => {
          setFilters({ state: '', search: '' });
          setSearchText('');
          setProviderId('');
          setCategoryId('');
        }}
        end={
          hasMore && (
            <Button size="sm" onClick={loadMore} disabled={moreLoading}>Încarcă încă {PAGE_SIZE}</Button>
          )
        }
      >
        <Field label="Furnizor" inline>
          <Select value={providerId} onChange={setProviderId} placeholder="Toți furnizorii" options={providers.map((p) => ({ value: p.id, label: p.name }))} width={200} aria-label="Furnizor" />
        </Field>
        <Field label="Categorie" inline>
          <Select value={categoryId} onChange={setCategoryId} placeholder="Toate categoriile" options={columns.map((c) => ({ value: c.id, label: c.name }))} width={190} aria-label="Categorie" />
        </Field>
        <Field label="Stare" inline>
          <Select
            value={filters.state}
            onChange={(state) => setFilters((f) => ({ ...f, state: state as '' | PaymentState }))}
            placeholder="Toate stările"
            options={(Object.keys(PAYMENT_STATE_LABELS) as PaymentState[]).map((s) => ({ value: s, label: PAYMENT_STATE_LABELS[s] }))}
            width={160}
            aria-label="Stare"
          />
        </Field>
        <span className="pi-search">
          <SearchField value={searchText} onChange={setSearchText} placeholder="Număr factură sau furnizor" ariaLabel="Caută" />
        </span>
      </FilterBar>
      {moreError && (
        <p className="pi-error" role="alert">
          {moreError} <Button size="sm" onClick={loadMore}>Încearcă din nou</Button>
        </p>
      )}

      {body}

      {detail && (
        <InvoiceDetail
          invoice={detail}
          canWrite={canWrite}
          onClose={() => setDetail(null)}
          onEdit={() => {
            setForm({ invoice: detail });
            catalogue.load();
          }}
          onDelete={() => setConfirm({ kind: 'delete', invoice: readInvoice(detail, today) })}
          onOpenDocument={() => openDocument(detail.document_url)}
          onCancelPayment={() =>
            setConfirm({
              kind: 'cancel',
              paymentId: String(detail.bank_confirmation_provider_payment_id),
              from: 'detail',
              title: `${detail.provider_name ?? ''} · ${detail.invoice_number ?? ''}`,
              text: `${detail.provider_name ?? ''}, ${detail.invoice_number ?? ''}. Factura rămâne neplătită. La trimitere nu s-a înregistrat nimic în bancă, deci nu e nimic de stornat. Acțiunea se scrie în jurnalul de audit; pe o perioadă închisă serverul o refuză.`,
            })
          }
        />
      )}
      {form && (
        <InvoiceForm
          invoice={form.invoice}
          period={period}
          providers={providers}
          columns={columns}
          utilityTypes={utilityTypes}
          canConfigure={canConfigure}
          catalogue={catalogue.state}
          onRetryCatalogue={catalogue.load}
          onColumnCreated={(c) => setColumns((list) => [...list, c])}
          onClose={() => setForm(null)}
          onToast={(tone, title, text, err) => (tone === 'ok' ? toast.ok(title, text) : tone === 'warn' ? toast.warn(title, text) : toast.error(err, title))}
          onSaved={(id, title) => {
            setForm(null);
            if (title) toast.ok(title);
            reload();
            if (id) void openDetail(id);
          }}
          onSavedKeepOpen={(title) => {
            toast.ok(title);
            reload();
          }}
          onProviderCreated={(p) => setProviders((list) => [...list, p].sort((a, b) => a.name.localeCompare(b.name, 'ro')))}
          onOpenDocument={openDocument}
        />
      )}
      <ConfirmDialog
        open={confirm !== null}
        tone="danger"
        busy={busy}
        title={confirm?.kind === 'delete' ? 'Ștergi factura?' : 'Anulezi plata trimisă?'}
        confirmLabel={confirm?.kind === 'delete' ? 'Șterge factura' : 'Anulează plata trimisă'}
        message={
          confirm?.kind === 'delete'
            ? `${confirm.invoice.providerName}, ${confirm.invoice.number}, ${formatLei(confirm.invoice.total)}. Ștergerea e definitivă și scoate și documentul atașat. Dacă factura e deja repartizată, serverul refuză — îți arătăm răspunsul lui.`
            : confirm?.text ?? ''
        }
        onConfirm={() => void runConfirm()}
        onClose={() => !busy && setConfirm(null)}
      />
    </Page>
  );
}
