// Cash book (/finance/cash-register): one calendar month of cash operations with the balance after
// each, the month's opening and closing balances, filters, and the dialog that records an operation
// by hand ("Adaugă operațiune", key N). The screen keeps its own month: it opens on today's month and
// does not follow the working period.
import { useEffect, useMemo, useState } from 'react';
import { useLoad } from '../../core/data';
import { formatLei, formatMoney, formatMoneyOrDash, formatPeriod, isLetterShortcut, MONTH_NAMES, shortcutAllowed } from '../../core/format';
import { useAppContext } from '../../core/shell/stores';
import {
  Badge,
  Button,
  DataTable,
  FilterBar,
  openOverlayCount,
  Page,
  PageHeader,
  PERMISSION_REFUSED,
  ResultCount,
  SearchField,
  Select,
  SkeletonCards,
  StatCard,
  type Column,
} from '../../core/toolkit';
import { ListBody } from '../_books-shared/ListBody';
import { CashOperationDialog } from './CashOperationDialog';
import { fetchCashMonth } from './cashRegister.data';
import {
  activeFilterCount,
  closingBalance,
  filterRows,
  footerTotals,
  operationsNoun,
  toRows,
  yearChoices,
  type CashRow,
  type TypeFilter,
} from './cashRegister.logic';
import './cashRegister.css';

/** The roles that record cash; the service refuses the others. */
const WRITER_ROLES = new Set(['admin', 'president', 'treasurer', 'accountant']);
const TYPE_OPTIONS: { value: TypeFilter; label: string }[] = [
  { value: 'all', label: 'Toate' },
  { value: 'income', label: 'Încasări' },
  { value: 'expense', label: 'Plăți' },
];

export default function CashRegister() {
  const ctx = useAppContext();
  const canWrite = ctx.user?.is_platform_admin === true || WRITER_ROLES.has(String(ctx.tenant?.role ?? ''));
  const [period, setPeriod] = useState(() => ({ year: new Date().getFullYear(), month: new Date().getMonth() + 1 }));
  const [type, setType] = useState<TypeFilter>('all');
  const [search, setSearch] = useState('');
  const [adding, setAdding] = useState(false);

  const month = useLoad((signal) => fetchCashMonth(period.year, period.month, signal), [period.year, period.month]);
  const data = month.data;
  const closing = data ? closingBalance(data.opening, data.income, data.expense) : 0;
  const rows = useMemo(
    () => (data ? toRows(data.entries, data.opening, closing, data.truncated) : []),
    [data, closing],
  );
  const filters = { type, search };
  const shown = useMemo(() => filterRows(rows, filters), [rows, type, search]);
  const totals = footerTotals(shown);
  const periodText = formatPeriod(period.year, period.month);
  const resetFilters = () => { setType('all'); setSearch(''); };
  const firstLoad = month.status === 'loading' && !data;

  // N opens the dialog outside text fields and dialogs.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!canWrite || !isLetterShortcut(e, 'n') || !shortcutAllowed(e) || openOverlayCount() > 0) return;
      e.preventDefault();
      setAdding(true);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [canWrite]);

  const columns: Column<CashRow>[] = useMemo(() => [
    { key: 'day', header: 'Dată', width: 100, sample: '00.00.0000', descFirst: true, sortValue: (r) => r.day, cell: (r) => r.dayText },
    { key: 'document', header: 'Document', width: 170, sample: 'Dispoziție de plată 000', priority: 'normal', sortValue: (r) => r.documentText, cell: (r) => r.documentText },
    {
      key: 'description', header: 'Explicație', grow: true, width: 240, identity: true, sortValue: (r) => r.description,
      cell: (r) => (
        <span className="cr-explain" title={r.notes || undefined}>
          <span className="cr-explain__text">{r.description}</span>
          {r.categoryText && <Badge>{r.categoryText}</Badge>}
        </span>
      ),
    },
    {
      key: 'income', header: 'Încasări', numeric: true, width: 110, sample: '99.999,99', descFirst: true,
      sortValue: (r) => r.income, cell: (r) => formatMoneyOrDash(r.income), footer: formatMoney(totals.income),
    },
    {
      key: 'expense', header: 'Plăți', numeric: true, width: 110, sample: '99.999,99', descFirst: true,
      sortValue: (r) => r.expense, cell: (r) => formatMoneyOrDash(r.expense), footer: formatMoney(totals.expense),
    },
    {
      key: 'balance', header: 'Sold după operațiune', shortLabel: 'Sold după', numeric: true, width: 150, sample: '999.999,99',
      headerTitle: 'Soldul casei recalculat cronologic, pornind de la soldul de la început de lună',
      cell: (r) => formatMoney(r.balance), cellTone: (r) => (r.balance < 0 ? 'danger' : null), footer: formatMoney(closing),
    },
  ], [totals.income, totals.expense, closing]);

  const body = (
    <ListBody
      failed={month.status === 'error' && !data}
      error={month.error}
      onRetry={month.reload}
      empty={!firstLoad && rows.length === 0 ? {
        title: 'Nicio operațiune în această lună',
        description: `Registrul de casă e gol pentru ${periodText.toLowerCase()}. Alege altă perioadă sau adaugă prima operațiune.`,
        actions: canWrite ? <Button variant="primary" onClick={() => setAdding(true)}>Adaugă operațiune</Button> : undefined,
      } : null}
      filtered={!firstLoad && shown.length === 0 ? {
        title: 'Niciun rând nu se potrivește',
        description: 'Filtrele active elimină toate operațiunile lunii. Schimbă tipul sau golește căutarea.',
        onClear: resetFilters,
      } : null}
    >
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(r) => r.id}
        defaultSort={{ key: 'day', dir: 'desc' }}
        tieBreak={(a, b) => Number(b.id) - Number(a.id)}
        footer
        loading={firstLoad}
        ariaLabel="Registru casă"
        className="cr-grid"
      />
    </ListBody>
  );

  return (
    <Page className="cr-screen">
      <PageHeader
        title="Registru casă"
        subtitle="Încasările și plățile în numerar, zi de zi, cu soldul casei după fiecare operațiune."
        actions={<>
          <Button onClick={month.reload} disabled={month.loading}>Reîmprospătează</Button>
          <Button variant="primary" onClick={() => setAdding(true)} disabled={!canWrite} title={canWrite ? 'Tasta N' : PERMISSION_REFUSED}>
            Adaugă operațiune
          </Button>
        </>}
      />
      <FilterBar
        activeCount={activeFilterCount(filters)}
        onReset={activeFilterCount(filters) > 0 ? resetFilters : undefined}
        end={rows.length > 0 ? <ResultCount shown={shown.length} total={rows.length} noun={operationsNoun(rows.length)} /> : undefined}
      >
        <Select aria-label="Luna" value={String(period.month)} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))}
          onChange={(m) => setPeriod((p) => ({ ...p, month: Number(m) }))} width={140} />
        <Select aria-label="Anul" value={String(period.year)}
          options={yearChoices(new Date().getFullYear()).map((y) => ({ value: String(y), label: String(y) }))}
          onChange={(y) => setPeriod((p) => ({ ...p, year: Number(y) }))} width={100} />
        <Select aria-label="Tip" value={type} options={TYPE_OPTIONS} onChange={(t) => setType(t as TypeFilter)} width={130} />
        <SearchField value={search} onChange={setSearch} placeholder="Caută în explicație…" ariaLabel="Caută în explicație" />
      </FilterBar>
      {firstLoad ? <SkeletonCards count={4} /> : data && (
        <div className="cr-cards">
          <StatCard label="Sold la început" value={formatLei(data.opening)} hint={`la 1 ${periodText.toLowerCase()}`} />
          <StatCard label="Total încasări" value={formatLei(data.income)} />
          <StatCard label="Total plăți" value={formatLei(data.expense)} />
          <StatCard
            label="Sold la zi"
            value={formatLei(closing)}
            delta={data.overCeiling ? { label: 'peste plafonul legal (Legea 70/2015)', tone: 'warn' } : undefined}
            hint={data.overCeiling ? undefined : 'sold la început + încasări − plăți'}
          />
        </div>
      )}
      {body}
      {data?.truncated && <p className="cr-dim">Luna are mai mult de 5.000 de operațiuni; se afișează primele 5.000.</p>}
      <CashOperationDialog open={adding} onClose={() => setAdding(false)} onSaved={month.reload} />
    </Page>
  );
}
