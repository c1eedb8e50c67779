// One statement: its cards with the balance check, the notes, the line filters (an older answer is
// dropped), the lines read 100 at a time as the grid scrolls, the selected line's detail, the keys
// (arrows, Enter, M, S, I, U) and one line action at a time.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useLoad } from '../../core/data';
import { formatDate, formatInteger, formatMoney, shortcutAllowed } from '../../core/format';
import {
  Button,
  DataTable,
  FilterBar,
  openOverlayCount,
  Page,
  PageHeader,
  SearchField,
  Select,
  StatCard,
  StatusPill,
  toast,
  type Column,
  type SortState,
} from '../../core/toolkit';
import { ListBody } from '../_books-shared/ListBody';
import { AllocationDialog } from './AllocationDialog';
import { ApplyDialog } from './ApplyDialog';
import { LineDetail, ScoreBar } from './LineDetail';
import { fetchLine, fetchLines, fetchSummary, ignoreLine, rematch, restoreLine, suggest, confirmLine } from './reconciliation.data';
import {
  balanceCard,
  formatLabel,
  LINE_STATES,
  linesQuery,
  STATE_FILTERS,
  type Line,
  type LineFilters,
  type StateFilter,
} from './reconciliation.logic';

export interface StatementViewProps {
  statementId: string;
  initialDirection: '' | 'out';
  canRecord: boolean;
  onBack: () => void;
}

interface Pages { rows: Line[]; page: number; lastPage: number; total: number; status: 'loading' | 'ready' | 'error'; error?: unknown; more: boolean }

const num = (v: unknown) => (typeof v === 'number' ? v : Number(v) || 0);
const stateFigure = (side: unknown, state: string) => {
  const s = (side as { by_state?: Record<string, { count?: number; amount?: number }> })?.by_state?.[state];
  return { count: num(s?.count), amount: num(s?.amount) };
};

export function StatementView({ statementId, initialDirection, canRecord, onBack }: StatementViewProps) {
  const [filters, setFilters] = useState<LineFilters>({ state: 'todo', direction: initialDirection, q: '', sort: 'date', dir: 'asc' });
  const [typed, setTyped] = useState('');
  const [summaryNonce, setSummaryNonce] = useState(0);
  const [pages, setPages] = useState<Pages>({ rows: [], page: 0, lastPage: 1, total: 0, status: 'loading', more: false });
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [allocating, setAllocating] = useState<{ line: Line; split: boolean } | null>(null);
  const [applying, setApplying] = useState(false);
  const [undoing, setUndoing] = useState(false);
  const requestSeq = useRef(0);
  const moreController = useRef<AbortController | null>(null);

  const summary = useLoad((signal) => fetchSummary(statementId, signal), [statementId, summaryNonce]);
  const s = summary.data ?? {};

  // The search applies 280 ms after the last keystroke.
  useEffect(() => {
    const t = window.setTimeout(() => setFilters((f) => (f.q === typed ? f : { ...f, q: typed })), 280);
    return () => window.clearTimeout(t);
  }, [typed]);

  // Any change of filter, search or sort reads from page 1; an older request's answer is dropped.
  const [linesNonce, setLinesNonce] = useState(0);
  useEffect(() => {
    const controller = new AbortController();
    const seq = ++requestSeq.current;
    moreController.current?.abort();
    setPages((p) => ({ ...p, status: 'loading', more: false }));
    fetchLines(statementId, linesQuery(filters, 1), controller.signal).then(
      (r) => { if (seq === requestSeq.current) setPages({ rows: r.rows, page: r.page, lastPage: r.lastPage, total: r.total, status: 'ready', more: false }); },
      (error) => { if (seq === requestSeq.current && !controller.signal.aborted) setPages((p) => ({ ...p, status: 'error', error })); },
    );
    return () => controller.abort();
  }, [statementId, filters, linesNonce]);

  const loadMore = useCallback(() => {
    if (pages.status !== 'ready' || pages.more || pages.page >= pages.lastPage) return;
    const seq = requestSeq.current;
    const controller = new AbortController();
    moreController.current = controller;
    setPages((p) => ({ ...p, more: true }));
    fetchLines(statementId, linesQuery(filters, pages.page + 1), controller.signal).then(
      (r) => {
        if (seq !== requestSeq.current) return;
        setPages((p) => ({ ...p, rows: [...p.rows, ...r.rows.filter((x) => !p.rows.some((y) => y.id === x.id))], page: r.page, lastPage: r.lastPage, total: r.total, more: false }));
      },
      () => { if (seq === requestSeq.current) setPages((p) => ({ ...p, more: false })); },
    );
  }, [pages, statementId, filters]);

  const rows = pages.rows;
  const selectedIndex = rows.findIndex((r) => r.id === selectedId);
  const selected = selectedIndex >= 0 ? rows[selectedIndex] : null;

  const refreshLine = async (lineId: string) => {
    try {
      const fresh = await fetchLine(statementId, lineId);
      setPages((p) => ({ ...p, rows: p.rows.map((r) => (r.id === lineId ? fresh : r)) }));
    } catch {
      // A line that cannot be read again keeps what was shown; the summary still reloads.
    }
    setSummaryNonce((n) => n + 1);
  };

  const moveNext = (lineId: string) => {
    const i = rows.findIndex((r) => r.id === lineId);
    if (i >= 0 && i + 1 < rows.length) setSelectedId(rows[i + 1].id);
  };

  // Only one line action runs at a time.
  const run = async (action: () => Promise<unknown>, ok: string, failTitle: string, line: Line, next: boolean) => {
    if (busy) return;
    setBusy(true);
    try {
      await action();
      toast(ok);
      await refreshLine(line.id);
      if (next) moveNext(line.id);
    } catch (error) {
      toast.error(error, failTitle);
    } finally {
      setBusy(false);
    }
  };

  const confirmCandidate = (line: Line, index = 0) => run(
    () => confirmLine(statementId, line.id, { candidate: index }),
    line.out ? 'Plata a fost înregistrată; factura este achitată la data valutei' : 'Încasarea a fost înregistrată',
    'Nu am putut înregistra linia', line, true,
  );
  const toggleIgnore = (line: Line) => (line.state === 'ignored'
    ? run(() => restoreLine(statementId, line.id), 'Linia a fost restaurată', 'Nu am putut restaura linia', line, false)
    : run(() => ignoreLine(statementId, line.id), 'Linia a fost ignorată', 'Nu am putut ignora linia', line, true));

  const reloadAll = () => { setSummaryNonce((n) => n + 1); setLinesNonce((n) => n + 1); };
  const statementAction = async (action: () => Promise<unknown>, done: (r: unknown) => void, failTitle: string) => {
    if (busy) return;
    setBusy(true);
    try {
      done(await action());
    } catch (error) {
      toast.error(error, failTitle);
    } finally {
      setBusy(false);
      reloadAll();
    }
  };

  const matched = stateFigure(s.in, 'matched').count + stateFigure(s.out, 'matched').count;
  const matchedAmount = stateFigure(s.in, 'matched').amount + stateFigure(s.out, 'matched').amount;

  // Keys on the grid: arrows move, Enter confirms, M manual, S split, I ignore, U undo.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (!shortcutAllowed(e) || openOverlayCount() > 0 || allocating || applying) return;
      const key = e.key;
      if (key === 'ArrowDown' || key === 'ArrowUp') {
        if (rows.length === 0) return;
        e.preventDefault();
        const i = selectedIndex < 0 ? 0 : Math.max(0, Math.min(rows.length - 1, selectedIndex + (key === 'ArrowDown' ? 1 : -1)));
        setSelectedId(rows[i].id);
        return;
      }
      if (!selected) return;
      const lower = key.toLowerCase();
      if (key === 'Enter') {
        e.preventDefault();
        if (!canRecord) { toast.info('Doar administratorul înregistrează', 'Contabilul poate ignora sau restaura linii; confirmarea (bani) o face administratorul.'); return; }
        if (selected.state === 'posted' || selected.state === 'ignored') return;
        if (selected.candidates.length > 0) void confirmCandidate(selected);
        else setAllocating({ line: selected, split: false });
      } else if (lower === 'm' && canRecord && selected.state !== 'ignored' && selected.state !== 'posted') {
        e.preventDefault();
        setAllocating({ line: selected, split: false });
      } else if (lower === 's' && canRecord && selected.state !== 'ignored' && selected.state !== 'posted') {
        e.preventDefault();
        setAllocating({ line: selected, split: true });
      } else if (lower === 'i' && selected.state !== 'posted') {
        e.preventDefault();
        void toggleIgnore(selected);
      } else if (lower === 'u' && canRecord && selected.state === 'posted' && !busy) {
        e.preventDefault();
        setUndoing(true);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const columns: Column<Line>[] = useMemo(() => [
    { key: 'state', header: 'Stare', width: 150, sample: 'Potrivit automat', cell: (l) => <StatusPill label={LINE_STATES[l.state].label} tone={LINE_STATES[l.state].tone} /> },
    { key: 'date', header: 'Data valutei', width: 110, sortValue: (l) => l.valueDate, cell: (l) => formatDate(l.valueDate) },
    {
      key: 'amount', header: 'Sumă', numeric: true, width: 120, sortValue: (l) => l.amount, descFirst: true,
      cell: (l) => `${l.out ? '−' : '+'}${formatMoney(l.amount)}`, cellTone: (l) => (l.out ? null : 'ok'),
    },
    {
      key: 'party', header: 'Contrapartidă și detalii', identity: true, grow: true, width: 240,
      cell: (l) => (
        <div className="rc-party">
          <span>{l.counterparty || l.details || '—'}</span>
          {l.counterparty && l.details && <span className="rc-dim">{l.details}</span>}
        </div>
      ),
    },
    {
      key: 'score', header: 'Potrivire', width: 200, priority: 'normal', sortValue: (l) => l.score, descFirst: true,
      cell: (l) => (l.state === 'ignored' ? '—' : l.candidates.length === 0 ? <span className="rc-dim">Fără candidat</span>
        : <div className="rc-match"><ScoreBar score={l.candidates[0].score} confidence={l.candidates[0].confidence} /><span className="rc-ellipsis">{l.candidates[0].label}</span></div>),
    },
  ], []);

  const sort: SortState = { key: filters.sort === 'date' ? 'date' : filters.sort, dir: filters.dir };
  const onSort = (next: SortState | null) => {
    const key = next?.key === 'amount' ? 'amount' : next?.key === 'score' ? 'score' : 'date';
    setFilters((f) => ({ ...f, sort: key, dir: next?.dir ?? 'asc' }));
  };
  const filtered = filters.state !== 'todo' || filters.direction !== '' || filters.q !== '';
  const clearFilters = () => { setTyped(''); setFilters((f) => ({ ...f, state: 'todo', direction: '', q: '' })); };

  const label = formatLabel(String(s.format ?? ''));
  const period = s.period_start && s.period_end ? `${formatDate(String(s.period_start))} – ${formatDate(String(s.period_end))}` : '';
  const subtitle = summary.data ? [label || 'Extras', String(s.account_iban ?? ''), period].filter(Boolean).join(' · ') : 'Se încarcă extrasul…';
  const balance = balanceCard(s.balance);
  const review = stateFigure(s.in, 'review'), reviewOut = stateFigure(s.out, 'review');
  const unmatched = stateFigure(s.in, 'unmatched'), unmatchedOut = stateFigure(s.out, 'unmatched');
  const duplicates = num(s.duplicates_skipped);

  return (
    <Page className="rc-screen">
      <PageHeader
        title={String(s.file_name ?? '') || 'Extras de cont'}
        subtitle={subtitle}
        actions={<>
          <Button onClick={onBack}>Extrase</Button>
          <Button onClick={reloadAll} disabled={summary.loading}>Actualizează</Button>
          <Button onClick={() => void statementAction(() => rematch(statementId), () => toast('Potrivirile au fost recalculate'), 'Nu am putut recalcula potrivirile')} disabled={busy}>Potrivește din nou</Button>
          <Button title="Sugerează cu AI apartamentul pentru încasările nepotrivite" disabled={busy}
            onClick={() => void statementAction(() => suggest(statementId), (r) => {
              const a = (r ?? {}) as { suggested?: unknown; error?: unknown };
              if (a.error) toast.warn(String(a.error));
              else if (num(a.suggested) > 0) toast(`${num(a.suggested)} sugestii AI adăugate — verifică și confirmă`);
              else toast('Nu am găsit încasări nepotrivite de sugerat');
            }, 'Nu am putut sugera cu AI')}>Sugerează cu AI</Button>
          {canRecord && (
            <Button variant="primary" disabled={matched === 0 || busy} onClick={() => setApplying(true)}>
              {`Confirmă potrivirile sigure (${matched})`}
            </Button>
          )}
        </>}
      />
      <div className="rc-cards">
        <StatCard label="Încasări" value={formatInteger(num((s.in as { count?: number })?.count))} hint={`${formatMoney(num(s.credit_total))} lei`}
          loading={!summary.data} onClick={() => setFilters((f) => ({ ...f, state: 'all', direction: 'in' }))} />
        <StatCard label="Plăți" value={formatInteger(num((s.out as { count?: number })?.count))} hint={`${formatMoney(num(s.debit_total))} lei`}
          loading={!summary.data} onClick={() => setFilters((f) => ({ ...f, state: 'all', direction: 'out' }))} />
        <StatCard label="Potrivite automat" value={formatInteger(matched)} hint={`${formatMoney(matchedAmount)} lei, gata de înregistrat`}
          delta={matched > 0 ? { label: 'gata', tone: 'ok' } : undefined} loading={!summary.data}
          onClick={() => setFilters((f) => ({ ...f, state: 'matched', direction: '' }))} />
        <StatCard label="De verificat" value={formatInteger(review.count + reviewOut.count)} hint={`${formatMoney(review.amount + reviewOut.amount)} lei`}
          delta={review.count + reviewOut.count > 0 ? { label: 'de văzut', tone: 'warn' } : undefined} loading={!summary.data}
          onClick={() => setFilters((f) => ({ ...f, state: 'review', direction: '' }))} />
        <StatCard label="Nepotrivite" value={formatInteger(unmatched.count + unmatchedOut.count)} hint={`${formatMoney(unmatched.amount + unmatchedOut.amount)} lei`}
          loading={!summary.data} onClick={() => setFilters((f) => ({ ...f, state: 'unmatched', direction: '' }))} />
        <StatCard label="Verificare sold" value={balance.value} hint={balance.hint} loading={!summary.data}
          delta={balance.tone === 'ok' ? { label: 'corect', tone: 'ok' } : balance.tone === 'danger' ? { label: 'diferență', tone: 'danger' } : undefined} />
      </div>
      {duplicates > 0 && <p className="rc-note">{`${duplicates} ${duplicates === 1 ? 'rând era deja importat' : 'rânduri erau deja importate'} dintr-un alt extras (suprapunere) și ${duplicates === 1 ? 'a fost sărit' : 'au fost sărite'}; nu se înregistrează de două ori.`}</p>}
      {s.auto_apply_mode === 'off' && matched > 0 && <p className="rc-note">Aplicarea automată e oprită: potrivirile sigure așteaptă „Confirmă potrivirile sigure".</p>}
      {!canRecord && <p className="rc-note">Înregistrarea banilor (confirmare, desfacere) o face administratorul sau președintele. Tu poți verifica liniile, le poți ignora sau restaura.</p>}
      <FilterBar>
        <Select aria-label="Stare" value={filters.state} onChange={(v) => setFilters((f) => ({ ...f, state: v as StateFilter }))}
          options={STATE_FILTERS} width={170} />
        <Select aria-label="Sens" value={filters.direction} onChange={(v) => setFilters((f) => ({ ...f, direction: v as '' | 'in' | 'out' }))}
          options={[{ value: '', label: 'Toate' }, { value: 'in', label: 'Încasări' }, { value: 'out', label: 'Plăți' }]} width={120} />
        <SearchField value={typed} onChange={setTyped} placeholder="Detalii, nume, IBAN, referință sau sumă…" ariaLabel="Caută" />
      </FilterBar>
      <div className="rc-body">
        <div className="rc-lines">
          <ListBody
            failed={pages.status === 'error' && pages.rows.length === 0}
            error={pages.error}
            errorTitle="Nu am putut încărca liniile"
            onRetry={() => setLinesNonce((n) => n + 1)}
            empty={pages.status === 'ready' && rows.length === 0 && !filtered ? {
              title: 'Nimic de rezolvat aici',
              description: 'Toate liniile sunt înregistrate sau ignorate. Alege „Toate liniile" ca să le vezi.',
              actions: <Button onClick={() => setFilters((f) => ({ ...f, state: 'all' }))}>Toate liniile</Button>,
            } : null}
            filtered={pages.status === 'ready' && rows.length === 0 && filtered ? {
              title: 'Nicio linie nu se potrivește filtrelor', description: 'Filtrele curente ascund toate liniile.', onClear: clearFilters,
            } : null}
          >
            <DataTable
              rows={rows}
              columns={columns}
              rowKey={(l) => l.id}
              manualSort
              sort={sort}
              onSortChange={onSort}
              activeRowKey={selectedId}
              onRowClick={(l) => setSelectedId(l.id)}
              onNearEnd={loadMore}
              loading={pages.status === 'loading' && rows.length === 0}
              ariaLabel="Liniile extrasului"
            />
            {pages.more && <p className="rc-dim rc-more">Se încarcă mai multe linii…</p>}
          </ListBody>
        </div>
        <LineDetail
          statementId={statementId}
          line={selected}
          canRecord={canRecord}
          busy={busy}
          onConfirm={(l, i) => void confirmCandidate(l, i)}
          onAllocate={(l, split) => setAllocating({ line: l, split })}
          onToggleIgnore={(l) => void toggleIgnore(l)}
          onUndone={(l) => void refreshLine(l.id)}
          setBusy={setBusy}
          undoing={undoing}
          setUndoing={setUndoing}
        />
      </div>
      {allocating && (
        <AllocationDialog
          statementId={statementId}
          line={allocating.line}
          split={allocating.split}
          onClose={() => setAllocating(null)}
          onSaved={() => { const l = allocating.line; setAllocating(null); void refreshLine(l.id); moveNext(l.id); }}
        />
      )}
      {applying && (
        <ApplyDialog
          statementId={statementId}
          count={matched}
          amount={matchedAmount}
          onClose={() => { setApplying(false); reloadAll(); }}
        />
      )}
    </Page>
  );
}
