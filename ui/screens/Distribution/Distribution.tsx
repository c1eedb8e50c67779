// The month's distribution (/admin/distribution): every expense of the month
// with its column, area, method and per-apartment spread, the gap that must be
// zero before the lists are generated, and the side panel with the lines, the
// line and split editors and the invoice's settings.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { formatDate, formatInteger, formatLeiRounded, formatMoney, formatMoneyOrDash, formatPeriod, monthName, pluralRo } from '../../core/format';
import { shortcutAllowed } from '../../core/format';
import { runPool } from '../../core/data';
import { useScreenPeriod } from '../../core/shell/stores';
import {
  Badge,
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  FilterBar,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Segmented,
  Select,
  Sheet,
  Skeleton,
  Spinner,
  StatCard,
  toast,
  type Column,
} from '../../core/toolkit';
import { useSlashFocus } from '../_association-shared/useSlashFocus';
import {
  callErrorText,
  deleteLine,
  fetchApartments,
  fetchColumns,
  fetchGroups,
  fetchOverview,
  fetchStaircases,
  fetchUtilityTypes,
  previewLine,
} from './distribution.data';
import {
  closes,
  coverage,
  expenseGap,
  filterItems,
  mergeSpreads,
  modeText,
  monthFigures,
  readItem,
  simulationBodies,
  sortItems,
  type Item,
  type Line,
  type PreviewAnswer,
  type SpreadState,
  type StateFilter,
} from './distribution.logic';
import { InvoiceSettings } from './InvoiceSettings';
import { LineEditor } from './LineEditor';
import { lineAreaLabel, lineMethodLabel, lineSourceLabel, readApartments, readColumn, readGroups, readStaircases, readUtilities, type Refs } from './refs';
import { SplitEditor } from './SplitEditor';
import { CoverageBar, SpreadGrid } from './SpreadGrid';
import './distribution.css';

const AUTO_LIMIT = 40;
const POOL = 4;

type View = { kind: 'detail' } | { kind: 'line'; line: Line | null } | { kind: 'split' };
type Confirm = { kind: 'line'; line: Line } | { kind: 'category' } | null;

export default function Distribution() {
  // The screen's month is the working month, both ways.
  const [period, setPeriod] = useScreenPeriod();
  const [items, setItems] = useState<Item[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [spreads, setSpreads] = useState<Record<string, SpreadState>>({});
  const [refs, setRefs] = useState<Refs | null>(null);
  const [refsError, setRefsError] = useState<string | null>(null);
  const [areasFailed, setAreasFailed] = useState(false);
  const [refsAttempt, setRefsAttempt] = useState(0);
  const [search, setSearch] = useState('');
  const [stateFilter, setStateFilter] = useState<StateFilter>('all');
  const [openId, setOpenId] = useState<string | null>(null);
  const [view, setView] = useState<View>({ kind: 'detail' });
  const [confirm, setConfirm] = useState<Confirm>(null);
  const [busy, setBusy] = useState(false);
  const generation = useRef(0);
  const searchBox = useRef<HTMLDivElement>(null);
  useSlashFocus(searchBox);

  const shift = useCallback((n: number) => {
    setPeriod((p) => {
      const i = p.year * 12 + p.month - 1 + n;
      const next = { year: Math.floor(i / 12), month: (i % 12) + 1 };
      return next.year >= 2020 && next.year <= 2099 ? next : p;
    });
  }, []);
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.key !== '[' && e.key !== ']') || !shortcutAllowed(e)) return;
      e.preventDefault();
      shift(e.key === '[' ? -1 : 1);
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [shift]);

  // Reference lists, each failing on its own.
  useEffect(() => {
    const ctrl = new AbortController();
    const s = ctrl.signal;
    setRefsError(null);
    const soft = <T,>(p: Promise<T>) => p.then((v) => v, () => null);
    Promise.all([fetchColumns(s), fetchApartments(s), soft(fetchStaircases(s)), soft(fetchGroups(s)), soft(fetchUtilityTypes(s))]).then(
      ([columns, apartments, staircases, groups, utilities]) => {
        if (s.aborted) return;
        setAreasFailed(staircases === null || groups === null);
        setRefs({
          columns: columns.map(readColumn),
          apartments: readApartments(apartments),
          staircases: staircases ? readStaircases(staircases) : null,
          groups: groups ? readGroups(groups) : null,
          utilities: utilities ? readUtilities(utilities) : [],
        });
      },
      (err) => !s.aborted && setRefsError(callErrorText(err)),
    );
    return () => ctrl.abort();
  }, [refsAttempt]);

  const computeSpread = useCallback(async (item: Item, gen: number, year: number, month: number) => {
    const bodies = simulationBodies(item, year, month);
    if (!bodies) {
      setSpreads((m) => ({ ...m, [item.id]: { status: 'unavailable', reason: 'no-body' } }));
      return;
    }
    setSpreads((m) => ({ ...m, [item.id]: { status: 'loading' } }));
    try {
      const answers: PreviewAnswer[] = [];
      for (const b of bodies) answers.push(await previewLine(b));
      if (gen !== generation.current) return;
      const spread = mergeSpreads(answers);
      setSpreads((m) => ({ ...m, [item.id]: answers.every((a) => !a.amounts) ? { status: 'unavailable', reason: 'no-answer' } : { status: 'ready', spread } }));
    } catch (err) {
      if (gen === generation.current) setSpreads((m) => ({ ...m, [item.id]: { status: 'error', message: callErrorText(err) } }));
    }
  }, []);

  // Each load of the month starts a new generation and forgets every spread.
  useEffect(() => {
    const ctrl = new AbortController();
    const gen = ++generation.current;
    setItems(null);
    setError(null);
    setSpreads({});
    fetchOverview(period.year, period.month, ctrl.signal).then(
      (raw) => {
        if (ctrl.signal.aborted) return;
        const list = sortItems(raw.map(readItem));
        setItems(list);
        if (list.length > 0 && list.length <= AUTO_LIMIT)
          void runPool(list, POOL, (it) => computeSpread(it, gen, period.year, period.month), () => gen === generation.current);
      },
      (err) => !ctrl.signal.aborted && setError(err),
    );
    return () => ctrl.abort();
  }, [period, attempt, computeSpread]);

  // After an edit only that expense is read again and recomputed.
  const reloadOne = useCallback(async (id: string) => {
    const gen = generation.current;
    try {
      const raw = await fetchOverview(period.year, period.month);
      if (gen !== generation.current) return;
      const fresh = raw.map(readItem).find((i) => i.id === id);
      setItems((list) => (list ? list.map((i) => (i.id === id && fresh ? fresh : i)) : list));
      if (fresh) void computeSpread(fresh, gen, period.year, period.month);
    } catch (err) {
      toast.error(err);
    }
  }, [period, computeSpread]);

  const shown = useMemo(() => (items ? filterItems(items, spreads, search, stateFilter) : []), [items, spreads, search, stateFilter]);
  const figures = useMemo(() => monthFigures(items ?? [], spreads), [items, spreads]);
  const computing = Object.values(spreads).filter((s) => s.status === 'loading').length;
  const settled = Object.values(spreads).length - computing;
  const open = items?.find((i) => i.id === openId) ?? null;
  const openIndex = open ? shown.findIndex((i) => i.id === open.id) : -1;
  const periodText = formatPeriod(period.year, period.month);

  const openItem = (it: Item) => {
    setOpenId(it.id);
    setView({ kind: 'detail' });
    if (!spreads[it.id] && items && items.length > AUTO_LIMIT) void computeSpread(it, generation.current, period.year, period.month);
  };

  const columns: Column<Item>[] = [
    {
      key: 'name', header: 'Cheltuială', identity: true, width: 230, grow: true, priority: 'essential',
      sortValue: (i) => i.categoryName,
      cell: (i) => (
        <div className="ds-cell2">
          <span>{i.categoryName}</span>
          <span className="ds-dim">{i.providerName} · factura {i.invoiceNumber}</span>
        </div>
      ),
    },
    {
      key: 'mode', header: 'Mod de repartizare', shortLabel: 'Repartizare', width: 220, priority: 'low',
      sortValue: (i) => modeText(i),
      cell: (i) => (
        <div className="ds-cell2">
          <span>{modeText(i)}</span>
          {i.mode === 'lines' && <span className="ds-dim">{i.lines.map((l) => lineAreaLabel(l, refs)).join(' · ')}</span>}
        </div>
      ),
    },
    {
      key: 'total', header: 'Total factură', shortLabel: 'Total', numeric: true, width: 120, sample: '99.999,99', priority: 'high',
      sortValue: (i) => i.amountTotal,
      cell: (i) => (
        <div className="ds-cell2">
          <span>{formatMoney(i.amountTotal)}</span>
          {i.isMultiMonth && <span className="ds-dim">{formatMoney(i.monthlyAmount)}/lună</span>}
        </div>
      ),
      footer: formatMoney(figures.total),
    },
    { key: 'distributed', header: 'Repartizat', numeric: true, width: 120, sample: '99.999,99', priority: 'normal', sortValue: (i) => i.distributed, cell: (i) => formatMoney(i.distributed), footer: formatMoney(figures.distributed) },
    {
      key: 'per', header: 'Pe apartament', shortLabel: 'Pe ap.', numeric: true, width: 150, priority: 'low',
      sortValue: (i) => { const s = spreads[i.id]; return s?.status === 'ready' ? s.spread.max : -Infinity; },
      cell: (i) => {
        const s = spreads[i.id];
        if (!s) return '—';
        if (s.status === 'loading') return <Spinner size={12} />;
        if (s.status === 'error') return 'eroare';
        if (s.status === 'unavailable') return <span title="Metoda de repartizare nu poate fi calculată aici.">—</span>;
        return Math.abs(s.spread.max - s.spread.min) < 0.01 ? formatMoney(s.spread.max) : `${formatMoney(s.spread.min)} – ${formatMoney(s.spread.max)}`;
      },
    },
    {
      key: 'count', header: 'Apartamente', shortLabel: 'Ap.', numeric: true, width: 100, priority: 'low',
      sortValue: (i) => { const s = spreads[i.id]; return s?.status === 'ready' ? s.spread.count : -1; },
      cell: (i) => { const s = spreads[i.id]; return s?.status === 'ready' ? formatInteger(s.spread.count) : '—'; },
    },
    {
      key: 'gap', header: 'Diferență', numeric: true, width: 110, priority: 'high',
      sortValue: (i) => Math.abs(expenseGap(i, spreads[i.id])),
      cell: (i) => formatMoneyOrDash(expenseGap(i, spreads[i.id])),
      footer: formatMoneyOrDash(figures.gap),
    },
    {
      key: 'state', header: 'Stare', width: 110, priority: 'essential',
      sortValue: (i) => (closes(expenseGap(i, spreads[i.id])) ? 1 : 0),
      cell: (i) => (closes(expenseGap(i, spreads[i.id])) ? <Badge tone="ok">Se închide</Badge> : <Badge tone="danger">Diferență</Badge>),
    },
  ];

  const years = [period.year + 1, period.year, period.year - 1, period.year - 2].filter((y) => y >= 2020 && y <= 2099);
  const closesMonth = closes(figures.gap);

  const deleteOneLine = async (line: Line) => {
    if (!open) return;
    setBusy(true);
    try {
      await deleteLine(line.id);
      toast.ok('Linia a fost ștearsă', `${formatMoney(line.amount)} lei revin la nerepartizat`);
      setConfirm(null);
      await reloadOne(open.id);
    } catch (err) {
      toast.error(err);
    } finally {
      setBusy(false);
    }
  };

  const backToCategory = async () => {
    if (!open) return;
    setBusy(true);
    let deleted = 0;
    try {
      for (const l of open.lines) {
        await deleteLine(l.id);
        deleted += 1;
      }
      toast.ok('Cheltuiala e din nou pe metoda categoriei', `${deleted} ${pluralRo(deleted, 'linie ștearsă', 'linii șterse', 'de linii șterse')}`);
      setConfirm(null);
      await reloadOne(open.id);
    } catch (err) {
      toast.error(err);
      setConfirm(null);
      if (deleted > 0) await reloadOne(open.id);
    } finally {
      setBusy(false);
    }
  };

  const panelTitle = !open ? '' : view.kind === 'line' ? (view.line ? 'Modifică linia' : 'Linie nouă de repartizare') : view.kind === 'split' ? 'Împarte pe coloane' : open.categoryName;
  const closePanel = () => (view.kind === 'detail' ? setOpenId(null) : setView({ kind: 'detail' }));

  return (
    <Page>
      <PageHeader
        title="Cheltuieli și repartizare"
        subtitle="Fiecare cheltuială a lunii, cu modul în care se împarte și cu cât a ieșit pe apartament. Diferența de repartizare trebuie să fie zero înainte de generarea listelor."
        actions={
          <div className="ds-period">
            <Button size="sm" variant="ghost" onClick={() => shift(-1)}>Luna anterioară</Button>
            <Select aria-label="Luna" value={String(period.month)} options={Array.from({ length: 12 }, (_, i) => ({ value: String(i + 1), label: monthName(i + 1) }))} onChange={(v) => setPeriod((p) => ({ ...p, month: Number(v) }))} />
            <Select aria-label="Anul" value={String(period.year)} options={years.map((y) => ({ value: String(y), label: String(y) }))} onChange={(v) => setPeriod((p) => ({ ...p, year: Number(v) }))} />
            <Button size="sm" variant="ghost" onClick={() => shift(1)}>Luna următoare</Button>
            <Button size="sm" onClick={() => { setAttempt((a) => a + 1); setRefsAttempt((a) => a + 1); }}>Reîncarcă</Button>
          </div>
        }
      />

      <div className="ds-figures">
        <StatCard label={`Cheltuieli în ${periodText}`} value={formatInteger(figures.count)} loading={items === null && !error} hint={computing > 0 ? `${computing} în calcul…` : undefined} />
        <StatCard label="Total facturi" value={formatLeiRounded(figures.total)} loading={items === null && !error} />
        <StatCard label="Repartizat" value={formatLeiRounded(figures.distributed)} loading={items === null && !error} />
        <StatCard
          label="Diferență de repartizare"
          value={<span className={closesMonth ? 'ds-ok' : 'ds-danger'}>{formatLeiRounded(figures.gap)}</span>}
          hint={closesMonth ? 'Luna se închide.' : 'Sumele nu ajung pe apartamente.'}
          loading={items === null && !error}
        />
        <StatCard label="Cheltuieli cu diferență" value={<span className={figures.open === 0 ? 'ds-ok' : 'ds-danger'}>{formatInteger(figures.open)}</span>} loading={items === null && !error} />
      </div>

      {areasFailed && <p className="ds-warn">Nu am putut încărca ariile de repartizare (tronsoane, grupuri, scări). Liniile care le folosesc apar cu denumirea generică.</p>}

      <FilterBar
        activeCount={(search ? 1 : 0) + (stateFilter !== 'all' ? 1 : 0)}
        onReset={() => { setSearch(''); setStateFilter('all'); }}
        end={
          <span className="ds-dim">
            [ și ] schimbă luna · <ResultCount shown={shown.length} total={items?.length ?? 0} noun={pluralRo(items?.length ?? 0, 'cheltuială', 'cheltuieli', 'de cheltuieli')} />
          </span>
        }
      >
        <div ref={searchBox}>
          <SearchField value={search} onChange={setSearch} placeholder="Cheltuială, furnizor, factură…" ariaLabel="Caută" shortcutHint="/" />
        </div>
        <Select
          aria-label="Stare"
          value={stateFilter}
          onChange={(v) => setStateFilter(v as StateFilter)}
          options={[
            { value: 'all', label: 'Toate cheltuielile' },
            { value: 'open', label: 'Doar cu diferență' },
            { value: 'settled', label: 'Doar cele care se închid' },
          ]}
        />
      </FilterBar>

      {error ? (
        <ErrorState title="Nu am putut încărca repartizarea" error={error} onRetry={() => setAttempt((a) => a + 1)} />
      ) : items !== null && items.length === 0 ? (
        <EmptyState
          title={`Nicio cheltuială în ${periodText}`}
          description="Repartizarea pornește de la facturile furnizorilor. Înregistrează-le pe luna aceasta, sau alege altă lună din antet."
          actions={<Button onClick={() => shift(-1)}>Vezi luna anterioară</Button>}
        />
      ) : items !== null && shown.length === 0 ? (
        <EmptyState
          title="Nicio cheltuială nu se potrivește"
          description={`Luna are ${items.length} ${pluralRo(items.length, 'cheltuială', 'cheltuieli', 'de cheltuieli')}, dar filtrele curente le ascund pe toate.`}
          actions={<Button onClick={() => { setSearch(''); setStateFilter('all'); }}>Șterge filtrele</Button>}
        />
      ) : (
        <section aria-label={`Cheltuielile lunii ${periodText}`} data-spreads-settled={settled}>
          <DataTable
            rows={shown}
            columns={columns}
            rowKey={(i) => i.id}
            loading={items === null}
            frozenFirstColumn
            secondaryRow
            footer
            activeRowKey={openId}
            onRowClick={openItem}
            onRowOpen={openItem}
            ariaLabel={`Cheltuielile lunii ${periodText}`}
          />
        </section>
      )}

      <Sheet
        open={!!open}
        onClose={closePanel}
        width={620}
        title={panelTitle}
        subtitle={open ? `${open.providerName} · factura ${open.invoiceNumber}${open.issueDate ? ` · emisă ${formatDate(open.issueDate)}` : ''}` : undefined}
        footer={
          open && view.kind === 'detail' ? (
            <div className="ds-nav">
              <Button size="sm" variant="ghost" disabled={openIndex <= 0} onClick={() => openItem(shown[openIndex - 1])}>Anterioară</Button>
              <span className="ds-dim">{openIndex + 1} din {shown.length}</span>
              <Button size="sm" variant="ghost" disabled={openIndex < 0 || openIndex >= shown.length - 1} onClick={() => openItem(shown[openIndex + 1])}>Următoarea</Button>
            </div>
          ) : undefined
        }
      >
        {open && (view.kind === 'detail' || !refs) && (
          <Detail
            item={open}
            refs={refs}
            spread={spreads[open.id]}
            year={period.year}
            month={period.month}
            monthItems={items ?? []}
            onLines={() => setView({ kind: 'line', line: null })}
            onEditLine={(l) => setView({ kind: 'line', line: l })}
            onDeleteLine={(l) => setConfirm({ kind: 'line', line: l })}
            onCategory={() => setConfirm({ kind: 'category' })}
            onSplit={() => setView({ kind: 'split' })}
            onRetrySpread={() => void computeSpread(open, generation.current, period.year, period.month)}
            onChanged={() => reloadOne(open.id)}
            onColumnsChanged={() => { setRefsAttempt((a) => a + 1); void reloadOne(open.id); }}
            refsError={refsError}
            onRetryRefs={() => setRefsAttempt((a) => a + 1)}
          />
        )}
        {open && refs && view.kind === 'line' && (
          <LineEditor
            item={open}
            line={view.line}
            refs={refs}
            year={period.year}
            month={period.month}
            onCancel={() => setView({ kind: 'detail' })}
            onSaved={() => { setView({ kind: 'detail' }); void reloadOne(open.id); }}
          />
        )}
        {open && refs && view.kind === 'split' && (
          <SplitEditor
            item={open}
            refs={refs}
            onCancel={() => setView({ kind: 'detail' })}
            onPartial={() => void reloadOne(open.id)}
            onSaved={() => { setView({ kind: 'detail' }); void reloadOne(open.id); }}
          />
        )}
      </Sheet>

      <ConfirmDialog
        open={confirm?.kind === 'line'}
        title="Ștergi linia?"
        message={confirm?.kind === 'line' ? `${confirm.line.categoryName} · ${formatMoney(confirm.line.amount)} lei. Suma revine la „nerepartizat”.` : ''}
        tone="danger"
        confirmLabel="Șterge linia"
        busy={busy}
        onConfirm={() => confirm?.kind === 'line' && void deleteOneLine(confirm.line)}
        onClose={() => setConfirm(null)}
      />
      <ConfirmDialog
        open={confirm?.kind === 'category'}
        title="Revii la metoda categoriei?"
        message={open ? `Se șterg cele ${open.lines.length} ${pluralRo(open.lines.length, 'linie', 'linii', 'de linii')} proprii, iar toată suma merge pe coloana „${open.categoryName}”, către toată asociația, cu metoda categoriei.` : ''}
        tone="danger"
        confirmLabel="Șterge liniile"
        busy={busy}
        onConfirm={() => void backToCategory()}
        onClose={() => setConfirm(null)}
      />
    </Page>
  );
}

interface DetailProps {
  item: Item;
  refs: Refs | null;
  spread: SpreadState | undefined;
  year: number;
  month: number;
  monthItems: Item[];
  onLines: () => void;
  onEditLine: (l: Line) => void;
  onDeleteLine: (l: Line) => void;
  onCategory: () => void;
  onSplit: () => void;
  onRetrySpread: () => void;
  onChanged: () => void;
  onColumnsChanged: () => void;
  refsError: string | null;
  onRetryRefs: () => void;
}

function Detail(p: DetailProps) {
  const { item, refs, spread } = p;
  const gap = expenseGap(item, spread);
  const covered = item.lines.reduce((s, l) => s + Math.round(l.amount * 100), 0) / 100;
  const cov = coverage(item.amountTotal, covered);
  const full = item.mode === 'lines' && item.remaining < 0.01;
  return (
    <div className="ds-detail">
      <div className="ds-headline">
        <span>Diferență de repartizare</span>
        <strong className={closes(gap) ? 'ds-ok' : 'ds-danger'}>{formatMoney(gap)} lei</strong>
        {closes(gap) ? <Badge tone="ok">Se închide</Badge> : <Badge tone="danger">Nu se închide</Badge>}
      </div>
      <dl className="ds-facts">
        <dt>Total factură</dt><dd>{formatMoney(item.amountTotal)} lei</dd>
        <dt>Repartizat pe linii</dt><dd>{formatMoney(item.distributed)} lei</dd>
        {item.isMultiMonth && (<><dt>Cota lunii {formatPeriod(p.year, p.month)}</dt><dd>{formatMoney(item.monthlyAmount)} lei</dd></>)}
        <dt>Scadentă la</dt><dd>{item.dueDate ? formatDate(item.dueDate) : '—'}</dd>
        <dt>Mod de repartizare</dt><dd>{item.mode === 'category' ? lineMethodLabel(item.categoryMethod) : `${item.lines.length} ${pluralRo(item.lines.length, 'linie', 'linii', 'de linii')}`}</dd>
        <dt>Apartamente atinse</dt><dd>{spread?.status === 'ready' ? formatInteger(spread.spread.count) : '—'}</dd>
      </dl>

      <h3 className="ds-h">Repartizare</h3>
      <Segmented<'category' | 'lines'>
        ariaLabel="Repartizare"
        value={item.mode}
        onChange={(v) => (v === 'lines' ? p.onLines() : item.mode === 'lines' && p.onCategory())}
        options={[
          { value: 'category', label: 'Metoda categoriei' },
          { value: 'lines', label: 'Linii proprii' },
        ]}
      />
      <p className="ds-dim">{item.mode === 'category' ? 'Fără linii: toată suma, pe coloana facturii' : 'Sume, arii și metode alese de tine'}</p>
      {item.mode === 'category' ? (
        <p>
          Cheltuiala n-are linii proprii: toată suma merge pe coloana „{item.categoryName}”, către toată asociația, cu metoda categoriei ({lineMethodLabel(item.categoryMethod)}). Adaugă o linie ca s-o împarți pe alte coloane sau arii.
        </p>
      ) : (
        <>
          <ul className="ds-lines">
            {item.lines.map((l) => (
              <li key={l.id} className="ds-line">
                <div className="ds-cell2">
                  <strong>{l.categoryName}</strong>
                  <span className="ds-dim">{lineAreaLabel(l, refs)} · {lineMethodLabel(l.method)} · {lineSourceLabel(l)}</span>
                  {l.description && <span className="ds-dim">{l.description}</span>}
                </div>
                <span className="ds-num">{formatMoney(l.amount)}</span>
                <Button size="sm" variant="ghost" disabled={!refs} onClick={() => p.onEditLine(l)}>Modifică linia</Button>
                <Button size="sm" variant="ghost" onClick={() => p.onDeleteLine(l)}>Șterge linia</Button>
              </li>
            ))}
          </ul>
          <CoverageBar total={item.amountTotal} covered={covered} {...cov} />
        </>
      )}
      {p.refsError ? (
        <div>
          <p className="ds-danger">Nu am putut încărca datele editorului</p>
          <Button size="sm" onClick={p.onRetryRefs}>Încearcă din nou</Button>
        </div>
      ) : (
        <div className="ds-actions">
          <Button onClick={p.onLines} disabled={!refs || full} title={full ? 'Liniile acoperă deja toată factura' : undefined}>Adaugă linie</Button>
          <Button onClick={p.onSplit} disabled={!refs || full} title={full ? 'Liniile acoperă deja toată factura' : undefined}>Împarte pe coloane</Button>
        </div>
      )}

      {refs && <InvoiceSettings item={item} refs={refs} year={p.year} month={p.month} monthItems={p.monthItems} onSaved={p.onChanged} onColumnsChanged={p.onColumnsChanged} />}

      <h3 className="ds-h">
        Sumele pe apartamente {spread?.status === 'ready' && spread.spread.estimate && <Badge tone="warn">estimare pe consum</Badge>}
      </h3>
      {!spread || spread.status === 'loading' ? (
        <Skeleton height={120} />
      ) : spread.status === 'error' ? (
        <div>
          <p className="ds-danger">Nu am putut calcula sumele pe apartament</p>
          <Button size="sm" onClick={p.onRetrySpread}>Încearcă din nou</Button>
        </div>
      ) : spread.status === 'unavailable' ? (
        <p className="ds-dim">
          {spread.reason === 'no-body'
            ? 'Cheltuiala n-are coloană sau folosește o metodă pe care serverul nu o poate simula, deci sumele pe apartament nu se pot calcula din acest ecran.'
            : 'Serverul n-a întors sume pe apartament pentru cheltuiala aceasta.'}
        </p>
      ) : (
        <>
          <SpreadGrid spread={spread.spread} />
          <p className="ds-dim">
            {spread.spread.count} {pluralRo(spread.spread.count, 'apartament', 'apartamente', 'de apartamente')} · calculat acum, din /distribution-lines/preview. Serverul nu păstrează sumele pe apartament până la generarea listelor.
          </p>
        </>
      )}
    </div>
  );
}
