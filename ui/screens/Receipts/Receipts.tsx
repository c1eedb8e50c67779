// Receipts (/finance/receipts): the month's receipts with their figures, filters and grid; the
// collection dialog ("Încasează plată", key N); one receipt's details with its cancellation.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { errorMessage, type ApartmentOption } from '../../core/api';
import { compareApartmentNumbers, formatDate, formatDateLong, formatLei, formatMoney, formatPeriod, isLetterShortcut, MONTH_NAMES, shortcutAllowed } from '../../core/format';
import { useScreenPeriod } from '../../core/shell/stores/workPeriod';
import { useAppContext } from '../../core/shell/stores';
import {
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Input,
  openOverlayCount,
  Page,
  PageHeader,
  PERMISSION_REFUSED,
  ResultCount,
  SearchField,
  Select,
  Sheet,
  StatCard,
  StatusPill,
  toast,
  type Column,
} from '../../core/toolkit';
import { CollectDialog } from './CollectDialog';
import { cancelReceipt, fetchApartmentOptions, fetchFundTypes, fetchMonthReceipts, fetchReceipt } from './receipts.data';
import {
  activeFilterCount,
  apartmentLabelOf,
  cards as cardsOf,
  categoryLabel,
  extraFunds,
  filterRows,
  methodLabel,
  monthRange,
  statusInfo,
  toRow,
  yearChoices,
  type FundType,
  type RawReceipt,
  type ReceiptRow,
} from './receipts.logic';
import './receipts.css';

interface ListState {
  rows: ReceiptRow[];
  truncated: boolean;
  loading: boolean;
  error: unknown;
}

const CANCEL_ROLES = new Set(['admin', 'president', 'administrator']);
/** The roles that record collections (the service refuses the others). */
const COLLECT_ROLES = new Set(['admin', 'president', 'treasurer', 'accountant']);

export default function Receipts() {
  const ctx = useAppContext();
  const [period, setPeriod] = useScreenPeriod();
  const [list, setList] = useState<ListState>({ rows: [], truncated: false, loading: true, error: null });
  const [attempt, setAttempt] = useState(0);
  const [options, setOptions] = useState<ApartmentOption[]>([]);
  const [funds, setFunds] = useState<FundType[]>([]);
  const [apartmentId, setApartmentId] = useState('');
  const [search, setSearch] = useState('');
  const [collecting, setCollecting] = useState(false);
  const [selected, setSelected] = useState<ReceiptRow | null>(null);
  const canCancel = ctx.user?.is_platform_admin === true || CANCEL_ROLES.has(String(ctx.tenant?.role ?? ''));
  const canCollect = ctx.user?.is_platform_admin === true || COLLECT_ROLES.has(String(ctx.tenant?.role ?? ''));

  // The month's receipts; a newer load aborts the older one.
  useEffect(() => {
    const ctrl = new AbortController();
    const { from, to } = monthRange(period.year, period.month);
    setList((l) => ({ ...l, loading: true, error: null }));
    // A long month shows its newest page while the others are read.
    const early = (rows: RawReceipt[]) => {
      if (!ctrl.signal.aborted) setList({ rows: rows.map(toRow), truncated: false, loading: true, error: null });
    };
    fetchMonthReceipts(from, to, ctrl.signal, early).then(
      (answer) => { if (!ctrl.signal.aborted) setList({ rows: answer.rows.map(toRow), truncated: answer.truncated, loading: false, error: null }); },
      (error) => { if (!ctrl.signal.aborted) setList((l) => ({ ...l, loading: false, error })); },
    );
    return () => ctrl.abort();
  }, [period.year, period.month, attempt]);

  useEffect(() => {
    const ctrl = new AbortController();
    fetchApartmentOptions(ctrl.signal).then((o) => { if (!ctrl.signal.aborted) setOptions(o); }, () => undefined);
    fetchFundTypes(ctrl.signal).then((t) => { if (!ctrl.signal.aborted) setFunds(extraFunds(t)); }, () => undefined);
    return () => ctrl.abort();
  }, []);

  // N opens the collection dialog outside text fields and dialogs.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!canCollect || !isLetterShortcut(e, 'n') || !shortcutAllowed(e) || openOverlayCount() > 0) return;
      e.preventDefault();
      setCollecting(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [canCollect]);

  const filters = { apartmentId, search };
  const shown = useMemo(() => filterRows(list.rows, filters), [list.rows, apartmentId, search]);
  const figures = cardsOf(shown, options.length);
  const sortedOptions = useMemo(
    () => [...options].sort((a, b) => compareApartmentNumbers(a.number, b.number)).map((o) => ({ value: o.id, label: o.label })),
    [options],
  );
  const reload = useCallback(() => setAttempt((n) => n + 1), []);
  const resetFilters = () => { setApartmentId(''); setSearch(''); };
  const periodText = formatPeriod(period.year, period.month);

  const columns: Column<ReceiptRow>[] = useMemo(() => [
    { key: 'number', header: 'Număr', identity: true, width: 100, sample: '000000', sortValue: (r) => r.number, cell: (r) => r.number },
    { key: 'day', header: 'Dată', width: 100, sample: '00.00.0000', descFirst: true, sortValue: (r) => r.day, cell: (r) => r.dayText },
    { key: 'apartment', header: 'Apartament', width: 130, sample: 'Ap. 00 · sc. A', sortValue: (r) => r.apartmentSort, cell: (r) => r.apartmentLabel },
    { key: 'payer', header: 'Plătitor', grow: true, width: 180, sample: 'Popescu Ion Andrei', priority: 'normal', sortValue: (r) => r.payer, cell: (r) => r.payer },
    {
      key: 'amount', header: 'Sumă', numeric: true, width: 110, sample: '99.999,99', descFirst: true, sortValue: (r) => r.amount,
      cell: (r) => <span className={r.status === 'cancelled' ? 'rc-struck' : undefined}>{formatMoney(r.amount)}</span>,
      footer: formatMoney(figures.total),
    },
    { key: 'method', header: 'Metodă', width: 130, sample: 'Transfer bancar', priority: 'low', sortValue: (r) => methodLabel(r.method), cell: (r) => methodLabel(r.method) },
    {
      key: 'status', header: 'Stare', width: 100, sample: 'Anulată', sortValue: (r) => statusInfo(r.status).label,
      cell: (r) => <StatusPill label={statusInfo(r.status).label} tone={statusInfo(r.status).tone} />,
    },
  ], [figures.total]);

  let body;
  if (list.error && list.rows.length === 0) {
    body = <ErrorState title="Nu am putut încărca datele" error={list.error} onRetry={reload} />;
  } else if (!list.loading && list.rows.length === 0) {
    body = (
      <EmptyState
        title="Nicio chitanță în această lună"
        description={`Pentru ${periodText.toLowerCase()} nu s-a emis nicio chitanță. Alege altă perioadă sau încasează acum o plată.`}
        actions={canCollect ? <Button variant="primary" onClick={() => setCollecting(true)}>Încasează plată</Button> : undefined}
      />
    );
  } else if (!list.loading && shown.length === 0) {
    body = (
      <EmptyState
        title="Nicio chitanță nu se potrivește"
        description="Filtrele active elimină toate chitanțele lunii. Alege alt apartament sau golește căutarea."
        actions={<Button onClick={resetFilters}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(r) => r.id}
        defaultSort={{ key: 'day', dir: 'desc' }}
        tieBreak={(a, b) => Number(b.id) - Number(a.id)}
        rowTone={(r) => (r.status === 'cancelled' ? 'danger' : null)}
        footer
        loading={list.loading && list.rows.length === 0}
        activeRowKey={selected?.id ?? null}
        onRowClick={setSelected}
        onRowOpen={setSelected}
        ariaLabel="Chitanțe"
        className="rc-grid"
      />
    );
  }

  return (
    <Page className="rc-screen">
      <PageHeader
        title="Chitanțe"
        subtitle="Chitanțele emise pentru încasările de la locatari. O chitanță în numerar intră automat și în registrul de casă."
        actions={<>
          <Button onClick={reload} disabled={list.loading}>Reîmprospătează</Button>
          <Button variant="primary" onClick={() => setCollecting(true)} disabled={!canCollect}
            title={canCollect ? 'Tasta N' : PERMISSION_REFUSED}>Încasează plată</Button>
        </>}
      />
      <FilterBar activeCount={activeFilterCount(filters)} onReset={activeFilterCount(filters) > 0 ? resetFilters : undefined}
        end={list.rows.length > 0 ? <ResultCount shown={shown.length} total={list.rows.length} noun="chitanțe" /> : undefined}>
        <Select aria-label="Luna" value={String(period.month)} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))}
          onChange={(m) => setPeriod((p) => ({ ...p, month: Number(m) }))} width={140} />
        <Select aria-label="Anul" value={String(period.year)} options={yearChoices(new Date().getFullYear()).map((y) => ({ value: String(y), label: String(y) }))}
          onChange={(y) => setPeriod((p) => ({ ...p, year: Number(y) }))} width={100} />
        <Select aria-label="Apartament" value={apartmentId} placeholder="Toate apartamentele" options={sortedOptions} onChange={setApartmentId} width={190} />
        <SearchField value={search} onChange={setSearch} placeholder="Caută număr sau plătitor…" ariaLabel="Caută număr sau plătitor" />
      </FilterBar>
      <div className="rc-cards">
        <StatCard label="Chitanțe emise" value={String(figures.count)} hint={figures.countHint} loading={list.loading} />
        <StatCard label="Total încasat" value={formatLei(figures.total)} hint={periodText} loading={list.loading} />
        <StatCard label="Apartamente încasate" value={String(figures.apartments)} hint={figures.apartmentsHint ?? undefined} loading={list.loading} />
      </div>
      {body}
      {list.truncated && <p className="rc-dim">Luna are mai mult de 5.000 de chitanțe; se afișează primele 5.000.</p>}
      <CollectDialog open={collecting} options={options} funds={funds} onClose={() => setCollecting(false)} onIssued={reload} />
      {selected && (
        <ReceiptSheet row={selected} funds={funds} canCancel={canCancel} onClose={() => setSelected(null)} onCancelled={() => { setSelected(null); reload(); }} />
      )}
    </Page>
  );
}

interface SheetProps {
  row: ReceiptRow;
  funds: readonly FundType[];
  canCancel: boolean;
  onClose: () => void;
  onCancelled: () => void;
}

function ReceiptSheet({ row, funds, canCancel, onClose, onCancelled }: SheetProps) {
  const [fetched, setFetched] = useState<RawReceipt | null>(null);
  const [asking, setAsking] = useState(false);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);

  useEffect(() => {
    const ctrl = new AbortController();
    setFetched(null);
    fetchReceipt(row.id, ctrl.signal).then((r) => { if (!ctrl.signal.aborted) setFetched(r); }, () => undefined);
    return () => ctrl.abort();
  }, [row.id]);

  const r = fetched ?? row.raw;
  const number = String(r.receipt_number ?? '');
  const status = statusInfo(r.status);
  const type = String(r.type ?? '');
  const cancelled = r.status === 'cancelled';

  const cancel = async () => {
    if (busy) return;
    setBusy(true);
    setFailure(null);
    try {
      await cancelReceipt(row.id, reason);
      toast.ok(`Chitanța ${number} a fost anulată`, 'Plata și încasarea au fost inversate.');
      setAsking(false);
      onCancelled();
    } catch (err) {
      setFailure(errorMessage(err) || 'Chitanța nu a putut fi anulată.');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Sheet
      open
      onClose={onClose}
      title={`Chitanța ${number}`}
      subtitle={formatDateLong(String(r.receipt_date ?? '').slice(0, 10))}
      footer={canCancel && !cancelled ? <Button variant="danger" onClick={() => setAsking(true)}>Anulează chitanța</Button> : undefined}
    >
      {!fetched && <p className="rc-dim">Se verifică starea chitanței…</p>}
      <div className="rc-sheet__amount">
        <span className="rc-dim">Suma încasată</span>
        <strong>{formatLei(r.amount)}</strong>
        {r.amount_in_words ? <span className="rc-dim">adică {String(r.amount_in_words)}</span> : null}
        <StatusPill label={status.label} tone={status.tone} />
      </div>
      <dl className="rc-sheet__rows">
        <dt>Plătitor</dt><dd>{String(r.payer_name ?? '—')}</dd>
        <dt>Apartament</dt><dd>{apartmentLabelOf(r)}</dd>
        <dt>Metodă de plată</dt><dd>{methodLabel(r.payment_method)}</dd>
        <dt>Data</dt><dd>{formatDate(String(r.receipt_date ?? '').slice(0, 10))}</dd>
        <dt>Explicație</dt><dd>{String(r.description ?? '—')}</dd>
        {type.startsWith('fond_') && <><dt>Fel chitanță</dt><dd>{`${categoryLabel(type, funds)} (chitanță separată)`}</dd></>}
      </dl>
      {cancelled && (
        <p className="rc-danger">
          {`Anulată la ${formatDate(String(r.cancelled_at ?? '').slice(0, 10))}`}{r.cancelled_reason ? ` · ${String(r.cancelled_reason)}` : ''}
        </p>
      )}
      <ConfirmDialog
        open={asking}
        title="Anulezi chitanța?"
        tone="danger"
        confirmLabel="Anulează chitanța"
        busy={busy}
        onConfirm={() => void cancel()}
        onClose={() => { if (!busy) { setAsking(false); setFailure(null); } }}
        message={
          <div className="rc-cancel">
            <p>{`Chitanța ${number} rămâne în registru, marcată „Anulată”. Nu se poate șterge, fiindcă e document numerotat.`}</p>
            <p>Anularea inversează plata din listele de plată (restanța revine), contribuția la fonduri și intrarea din registrul de casă. Nu poate fi refăcută: dacă a fost o greșeală, emiți o chitanță nouă.</p>
            <Field label="Motiv (opțional)" hint="Se păstrează în detaliile chitanței.">
              <Input value={reason} maxLength={500} placeholder="Ex.: sumă greșită, plată dublă…" onChange={(e) => setReason(e.target.value)} disabled={busy} />
            </Field>
            {failure && <p className="rc-danger" role="alert">{failure}</p>}
          </div>
        }
      />
    </Sheet>
  );
}
