// The month's meter readings (/admin/bulk-readings): a spreadsheet-like grid with one row per
// apartment and one column group per meter type and slot, typed with the keyboard and saved in one
// action; rows are fetched in pages around the view and only the visible ones are drawn.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { countWithDe, formatQuantity, MONTH_NAMES } from '../../core/format';
import { usePermissions } from '../../core/shell/stores';
import { PERIOD_CHANGED } from '../../core/shell/stores/events';
import { periodFromUrl, workPeriod, type Period } from '../../core/shell/stores/workPeriod';
import {
  Badge, Button, ConfirmDialog, EmptyState, ErrorState, FilterBar, Icon, Kbd, Page, PageHeader, SearchField, Segmented, Select, SkeletonTable, toast,
} from '../../core/toolkit';
import { NewConventionButton } from '../_conventions-shared/NewConventionButton';
import { CorrectionDialog, type CorrectionTarget } from './CorrectionDialog';
import { ImportPreloadDialog } from './ImportPreloadDialog';
import { MetersImportDialog } from '../_meters-import/MetersImportDialog';
import { fetchFirstMissing, fetchGridPage, fetchSummary, importConfirm, recordReading, type GridQuery } from './meterReadings.data';
import {
  cellOf, columnModel, commitText, discardQuestion, edgeRange, firstCell, footerTotals, groupCounts, groupTitle, groupWidth,
  inputText, isInvalidText, layoutLines, monthChangeQuestion, PAGE_SIZE, pageRange, pagesFor, readRow, readSummary, runSave, saveReport,
  seekRow, stepColumn, stepReading, stepRow, SUB_WIDTHS, typedConsumption, widthFactor, type ColumnGroup, type Group, type GridRow, type Mode, type Pos,
  type Summary, type Typed,
} from './meterReadings.logic';
import './meterReadings.css';

const ROW_H = 34;
const OVERSCAN = 6;
const STATUS_OPTIONS = [
  { value: '', label: 'Toate' },
  { value: 'missing', label: 'Fără citire' },
  { value: 'read', label: 'Citite complet' },
  { value: 'convention', label: 'Pe convenție' },
  { value: 'anomaly', label: 'Anomalii' },
];

interface Filters { building: string; staircase: string; type: string; status: string; q: string }
const NO_FILTERS: Filters = { building: '', staircase: '', type: '', status: '', q: '' };

interface Question { message: string; onYes: () => void; onNo?: () => void }

const sleep = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));
const fmt = (v: number | null | undefined) => (v == null ? '—' : formatQuantity(v));

export default function MeterReadings() {
  const { gate } = usePermissions();
  const canWrite = gate.can('meters.manage');
  const [period, setPeriod] = useState<Period>(() => periodFromUrl());
  const [filters, setFilters] = useState<Filters>(NO_FILTERS);
  const [search, setSearch] = useState('');
  const [mode, setMode] = useState<Mode>('index');
  const [summary, setSummary] = useState<Summary | null>(null);
  const [summaryError, setSummaryError] = useState<unknown>(null);
  const [reloading, setReloading] = useState(false);
  const [reloadKey, setReloadKey] = useState(0);
  // Rows by position, the page cursors and the groups of the current filter generation.
  const rowsRef = useRef(new Map<number, GridRow>());
  const cursors = useRef(new Map<number, string>());
  const pending = useRef(new Set<number>());
  const generation = useRef(0);
  const [rowsVersion, setRowsVersion] = useState(0);
  const [total, setTotal] = useState<number | null>(null);
  const [groups, setGroups] = useState<Group[]>([]);
  const [typed, setTyped] = useState<Map<string, Typed>>(new Map());
  const typedRef = useRef(typed);
  typedRef.current = typed;
  const [justSaved, setJustSaved] = useState<Map<string, { index: number; consumption: number }>>(new Map());
  const [sel, setSel] = useState<Pos | null>(null);
  const [text, setText] = useState('');
  const [edited, setEdited] = useState(false);
  const [invalid, setInvalid] = useState(false);
  const [saving, setSaving] = useState<{ done: number; total: number } | null>(null);
  const [banner, setBanner] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);
  const [correction, setCorrection] = useState<CorrectionTarget | null>(null);
  const [importing, setImporting] = useState(false);
  const [metersImport, setMetersImport] = useState(false);
  const seeking = useRef(false);
  const shownKey = useRef('');
  const [scrollTop, setScrollTop] = useState(0);
  const [viewport, setViewport] = useState({ height: 480, width: 1200 });
  const scroller = useRef<HTMLDivElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  const query: GridQuery = useMemo(
    () => ({ building_id: filters.building, staircase_id: filters.staircase, utility_type_id: filters.type, status: filters.status, q: filters.q }),
    [filters],
  );
  const groupsModel = useMemo(() => columnModel(summary?.utilities ?? []), [summary]);
  const cols = groupsModel.length;
  const unitOf = useMemo(() => new Map((summary?.utilities ?? []).map((u) => [u.id, u.unit])), [summary]);

  // ------------------------------------------------------------ period, asked before typed values go
  useEffect(() => workPeriod.set(period), [period]);
  const askPeriod = useCallback((next: Period) => {
    if (next.year === period.year && next.month === period.month) return;
    const n = typedRef.current.size;
    if (n === 0) { setPeriod(next); return; }
    setQuestion({
      message: monthChangeQuestion(n),
      onYes: () => { setTyped(new Map()); setSel(null); setPeriod(next); },
      onNo: () => workPeriod.set(period),
    });
  }, [period]);
  useEffect(() => {
    const onPeriod = (e: Event) => {
      const d = (e as CustomEvent<Partial<Period>>).detail;
      if (d?.year && d?.month) askPeriod({ year: d.year, month: d.month });
    };
    window.addEventListener(PERIOD_CHANGED, onPeriod);
    return () => window.removeEventListener(PERIOD_CHANGED, onPeriod);
  }, [askPeriod]);

  // The search waits for a pause in typing.
  useEffect(() => {
    const t = setTimeout(() => setFilters((f) => (f.q === search.trim() ? f : { ...f, q: search.trim() })), 300);
    return () => clearTimeout(t);
  }, [search]);

  // ------------------------------------------------------------ loading
  const loadPage = useCallback(async (page: number) => {
    const gen = generation.current;
    if (pending.current.has(page)) return;
    pending.current.add(page);
    try {
      const answer = await fetchGridPage(period, query, { page, cursor: page > 0 ? cursors.current.get(page) ?? null : null, limit: PAGE_SIZE, withTotal: page === 0 });
      if (gen !== generation.current) return;
      const meta = (answer.meta ?? {}) as Record<string, unknown>;
      const offset = typeof meta.offset === 'number' ? meta.offset : page * PAGE_SIZE;
      answer.data.forEach((raw, i) => rowsRef.current.set(offset + i, readRow(raw)));
      if (typeof meta.next_cursor === 'string') cursors.current.set(page + 1, meta.next_cursor);
      if (page === 0) {
        setTotal(typeof meta.total === 'number' ? meta.total : answer.data.length);
        setGroups(Array.isArray(meta.groups) ? (meta.groups as Record<string, unknown>[]).map((g) => ({
          building: String(g.building ?? ''), staircase: g.staircase == null ? null : String(g.staircase), count: Number(g.count) || 0, missing: Number(g.missing) || 0,
        })) : []);
      }
      setRowsVersion((v) => v + 1);
    } catch (error) {
      if (gen === generation.current) setSummaryError(error);
    } finally {
      if (gen === generation.current) pending.current.delete(page);
    }
  }, [period, query]);

  // Any filter or month change starts over; a reload keeps the last summary on screen.
  useEffect(() => {
    generation.current += 1;
    const gen = generation.current;
    rowsRef.current = new Map();
    cursors.current = new Map();
    pending.current = new Set();
    setReloading(true);
    setSummaryError(null);
    // Another month or filter shows the skeleton until its first page; a reload keeps the rows' places.
    const key = JSON.stringify([period, query]);
    if (key !== shownKey.current) {
      shownKey.current = key;
      setTotal(null);
      setGroups([]);
    }
    const ctrl = new AbortController();
    fetchSummary(period, query, ctrl.signal).then(
      (raw) => { if (gen === generation.current) { setSummary(readSummary(raw)); setReloading(false); } },
      (error) => { if (!ctrl.signal.aborted) { setSummaryError(error); setReloading(false); } },
    );
    setRowsVersion((v) => v + 1);
    void loadPage(0);
    return () => ctrl.abort();
  }, [period, query, reloadKey, loadPage]);

  const lines = useMemo(() => layoutLines(groups, total ?? 0), [groups, total]);
  const lineOfRow = useMemo(() => {
    const m: number[] = [];
    lines.forEach((l, i) => { if (l.kind === 'row') m[l.index] = i; });
    return m;
  }, [lines]);

  const firstLine = Math.max(0, Math.floor(scrollTop / ROW_H) - OVERSCAN);
  const lastLine = Math.min(lines.length - 1, Math.ceil((scrollTop + viewport.height) / ROW_H) + OVERSCAN);

  // The pages around the view, asked after a short pause.
  useEffect(() => {
    if (total === null) return;
    const rowsInView = lines.slice(firstLine, lastLine + 1).filter((l) => l.kind === 'row').map((l) => (l.kind === 'row' ? l.index : 0));
    if (!rowsInView.length) return;
    const t = setTimeout(() => {
      for (const p of pagesFor(rowsInView[0], rowsInView[rowsInView.length - 1], total)) {
        const start = p * PAGE_SIZE;
        if (!rowsRef.current.has(start) && start < total) void loadPage(p);
      }
    }, 60);
    return () => clearTimeout(t);
  }, [firstLine, lastLine, total, lines, loadPage, rowsVersion]);

  useLayoutEffect(() => {
    const el = scroller.current;
    if (!el) return;
    const measure = () => setViewport({ height: el.clientHeight, width: el.clientWidth });
    measure();
    const ro = new ResizeObserver(measure);
    ro.observe(el);
    return () => ro.disconnect();
  }, [summary === null, total === null || total === 0]);

  // ------------------------------------------------------------ cells and selection
  const has = useCallback((row: number, col: number) => {
    const g = groupsModel[col];
    return !!g && !!cellOf(rowsRef.current.get(row), g);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [groupsModel, rowsVersion]);
  const rowCount = total ?? 0;

  const selectedMeter = sel ? cellOf(rowsRef.current.get(sel.row), groupsModel[sel.col]) : null;

  const select = useCallback((pos: Pos | null) => {
    setSel(pos);
    setEdited(false);
    setInvalid(false);
    if (!pos) { setText(''); return; }
    const meter = cellOf(rowsRef.current.get(pos.row), groupsModel[pos.col]);
    setText(meter ? inputText(typedRef.current.get(meter.id), mode) : '');
    // Into view: the row vertically, the column horizontally.
    const el = scroller.current;
    const line = lineOfRow[pos.row];
    if (el && line !== undefined) {
      const top = line * ROW_H + ROW_H; // below the sticky heading
      if (top < el.scrollTop + ROW_H) el.scrollTop = top - ROW_H;
      else if (top + ROW_H > el.scrollTop + el.clientHeight - ROW_H) el.scrollTop = top + 2 * ROW_H - el.clientHeight;
    }
    requestAnimationFrame(() => inputRef.current?.scrollIntoView({ block: 'nearest', inline: 'nearest' }));
  }, [groupsModel, mode, lineOfRow]);

  // The input takes the focus as soon as it is drawn, so keys typed right after a move land in it.
  useLayoutEffect(() => {
    const input = inputRef.current;
    if (!sel || !input) return;
    input.focus();
    input.select();
  }, [sel]);

  /** Commits the input into the typed values; false when the text is not a valid value. */
  const commit = useCallback((): boolean => {
    if (!sel) return true;
    const row = rowsRef.current.get(sel.row);
    const meter = cellOf(row, groupsModel[sel.col]);
    if (!row || !meter) return true;
    const current = typedRef.current.get(meter.id);
    const outcome = commitText(text, mode, meter.oldIndex, current);
    if (outcome.kind === 'invalid') { setInvalid(true); return false; }
    setInvalid(false);
    if (outcome.kind === 'same') return true;
    const next = new Map(typedRef.current);
    if (outcome.kind === 'remove') next.delete(meter.id);
    else next.set(meter.id, {
      index: outcome.index, asConsumption: outcome.asConsumption, oldIndex: meter.oldIndex, submitted: meter.readingId !== null,
      apartment: row.number, typeId: meter.typeId, recorded: meter.consumption,
    });
    typedRef.current = next;
    setTyped(next);
    return true;
  }, [sel, text, mode, groupsModel]);

  const move = (pos: Pos | null) => { if (pos && commit()) select(pos); };

  const onKey = (e: KeyboardEvent<HTMLInputElement>) => {
    if (!sel) return;
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && (e.key === 's' || e.key === 'S')) { e.preventDefault(); void save(); return; }
    const span = Math.max(1, Math.floor((scroller.current?.clientHeight ?? 400) / ROW_H) - 1);
    let target: Pos | null | undefined;
    switch (e.key) {
      case 'Tab': target = stepReading(sel, e.shiftKey ? -1 : 1, rowCount, cols, has); break;
      case 'Enter': target = stepColumn(sel, e.shiftKey ? -1 : 1, rowCount, has); if (!target && commit()) target = undefined; break;
      case 'ArrowDown':
      case 'ArrowUp': {
        const dir = e.key === 'ArrowDown' ? 1 : -1;
        if (ctrl) { e.preventDefault(); seek(edgeRange(sel, dir, rowCount)); return; }
        target = stepColumn(sel, dir, rowCount, has);
        break;
      }
      case 'ArrowLeft': if (edited) return; target = stepRow(sel, -1, cols, has); break;
      case 'ArrowRight': if (edited) return; target = stepRow(sel, 1, cols, has); break;
      case 'PageDown':
      case 'PageUp':
        e.preventDefault();
        seek(pageRange(sel, e.key === 'PageDown' ? 1 : -1, span, rowCount));
        return;
      case 'Escape': {
        e.preventDefault();
        if (edited) { select(sel); return; }
        removeTyped();
        return;
      }
      case 'Delete':
      case 'Backspace':
        if (!edited && text === '') { e.preventDefault(); removeTyped(); }
        return;
      default: return;
    }
    e.preventDefault();
    if (target) move(target);
    else commit();
  };

  // A row not loaded yet is fetched (its page) and waited for, at most 4 s; the filters changing
  // meanwhile end the search.
  const cellLoaded = async (row: number, col: number): Promise<boolean | null> => {
    const gen = generation.current;
    const deadline = Date.now() + 4000;
    while (!rowsRef.current.has(row)) {
      if (gen !== generation.current || Date.now() > deadline) return null;
      void loadPage(Math.floor(row / PAGE_SIZE));
      await sleep(40);
    }
    return gen === generation.current && !!cellOf(rowsRef.current.get(row), groupsModel[col]);
  };

  /** Commits, then moves to the first row with a meter in the column within the range, loading rows as needed. */
  const seek = (range: { from: number; to: number } | null) => {
    if (!sel || seeking.current || !commit()) return;
    if (!range) return;
    const from = sel;
    seeking.current = true;
    void seekRow(range.from, range.to, from.col, cellLoaded)
      .then((pos) => { if (pos) select(pos); })
      .finally(() => { seeking.current = false; });
  };

  const removeTyped = () => {
    if (!selectedMeter) return;
    const next = new Map(typedRef.current);
    next.delete(selectedMeter.id);
    typedRef.current = next;
    setTyped(next);
    setText('');
    setInvalid(false);
  };

  const onGridKey = (e: KeyboardEvent<HTMLDivElement>) => {
    if (sel || e.target !== e.currentTarget) return;
    if (e.key === 'Enter' || e.key === 'Tab' || e.key.startsWith('Arrow')) {
      const first = firstCell(rowCount, cols, has);
      if (first) { e.preventDefault(); select(first); }
    }
  };

  // ------------------------------------------------------------ actions
  const reload = () => { setJustSaved(new Map()); setReloadKey((k) => k + 1); };

  const save = async () => {
    if (!commit()) {
      toast.warn('Valoare invalidă', 'Corectează indexul marcat cu roșu înainte de salvare.');
      return;
    }
    const values = typedRef.current;
    if (values.size === 0 || saving) return;
    setSaving({ done: 0, total: values.size });
    setBanner(null);
    try {
      const outcome = await runSave(values, {
        importConfirm: (rows) => importConfirm(period, rows),
        update: (meterId, body) => recordReading(period, meterId, body),
        wait: sleep,
        progress: (done, all) => setSaving({ done, total: all }),
      });
      const left = new Map(typedRef.current);
      for (const id of outcome.saved.keys()) left.delete(id);
      typedRef.current = left;
      setTyped(left);
      setJustSaved(outcome.saved);
      const report = saveReport(outcome);
      setBanner(report.banner);
      if (report.tone === 'error') toast.error(new ApiError(report.detail, 422), report.title);
      else toast.ok(report.title, report.detail || undefined);
      if (left.size === 0) select(null);
      setReloadKey((k) => k + 1);
    } catch (error) {
      setBanner(errorMessage(error, 'Salvarea nu a reușit. Încearcă din nou.'));
    } finally {
      setSaving(null);
    }
  };

  const ask = (message: string, onYes: () => void) => setQuestion({ message, onYes });

  const openImport = () => {
    commit();
    if (typedRef.current.size > 0) toast.warn('Ai citiri tastate nesalvate', 'Rămân în grilă. Importul le va găsi ca „există deja” doar după ce le salvezi.');
    setImporting(true);
  };
  const changeFilter = (patch: Partial<Filters>) => {
    commit();
    select(null);
    setFilters((f) => ({ ...f, ...patch }));
  };
  const activeFilters = (['building', 'staircase', 'type', 'status', 'q'] as const).filter((k) => filters[k] !== '').length;

  const jumpToMissing = async () => {
    commit();
    try {
      let offset = await fetchFirstMissing(period, query, sel ? sel.row : -1);
      if (offset === null && sel) offset = await fetchFirstMissing(period, query, -1);
      if (offset === null) {
        toast('Toate apartamentele au citire', 'Nu mai e niciun contor fără index în filtrele alese.');
        return;
      }
      const page = Math.floor(offset / PAGE_SIZE);
      for (let i = 0; i < 40 && !rowsRef.current.has(offset); i++) {
        await loadPage(page);
        if (!rowsRef.current.has(offset)) await sleep(100);
      }
      const row = rowsRef.current.get(offset);
      if (!row) return;
      let col = groupsModel.findIndex((g) => { const m = cellOf(row, g); return !!m && !m.readingId && m.convention === null; });
      if (col < 0) col = groupsModel.findIndex((g) => !!cellOf(row, g));
      if (col >= 0) select({ row: offset, col });
    } catch (error) {
      toast.error(new ApiError(errorMessage(error, 'Nu am putut găsi următorul rând'), 0), 'Salt la primul rând fără citire');
    }
  };

  const openCorrection = () => {
    if (!sel || !selectedMeter) return;
    const open = () => {
      commit();
      const row = rowsRef.current.get(sel.row);
      const g = groupsModel[sel.col];
      if (!row || !g) return;
      const serial = selectedMeter.serial ? ` (${selectedMeter.serial})` : '';
      setCorrection({
        meterId: selectedMeter.id,
        name: `Ap. ${row.number} · ${g.label}${serial}`,
        unit: g.unit,
        existing: selectedMeter.readingId !== null || justSaved.has(selectedMeter.id),
      });
    };
    if (typedRef.current.size > 0) ask('Ai citiri tastate nesalvate; corecția reîncarcă grila. Ele rămân în grilă. Continui?', open);
    else open();
  };

  // ------------------------------------------------------------ view
  const totals = useMemo(() => footerTotals(summary?.utilities ?? [], typed), [summary, typed]);
  const factor = widthFactor(groupsModel, viewport.width);
  const aptWidth = SUB_WIDTHS.apartment * factor;
  const yearNow = new Date().getFullYear();
  const years = Array.from({ length: 5 }, (_, i) => yearNow + 1 - i);
  const staircaseOptions = useMemo(() => {
    const list = summary?.buildings ?? [];
    const chosen = list.find((b) => b.id === filters.building);
    if (chosen) return chosen.staircases.map((s) => ({ value: s.id, label: s.name || '—' }));
    return list.flatMap((b) => b.staircases.map((s) => ({ value: s.id, label: `${b.name} · ${s.name || '—'}` })));
  }, [summary, filters.building]);

  const subtitle = summary && (
    <>
      Indexul lunii pentru fiecare apartament. {summary.apartmentsComplete} din {countWithDe(summary.apartments, 'apartament', 'apartamente')} au indexul complet
      {summary.metersConvention > 0 && <span title="Fără citire în luna aleasă, facturate pe convenție de consum"> · {countWithDe(summary.metersConvention, 'contor pe convenție', 'contoare pe convenție')}</span>}
      {summary.metersMissing > 0 && <> · {countWithDe(summary.metersMissing, 'contor fără index', 'contoare fără index')}</>}
      {reloading && ' · se reîncarcă…'}
    </>
  );

  const header = (
    <PageHeader
      title="Citiri contoare"
      subtitle={subtitle}
      actions={
        <>
          {canWrite && (
            <Button title="Adaugă contoare noi în masă din Excel / CSV (serie, apartament, utilitate, index inițial)" onClick={() => setMetersImport(true)}>
              Import contoare
            </Button>
          )}
          {canWrite && (
            <Button icon={<Icon name="upload" />} disabled={!summary || reloading || !!summaryError || summary.meters === 0 || !!saving} onClick={openImport}>
              Importă citiri
            </Button>
          )}
          <Button variant="ghost" disabled={typed.size === 0 || !!saving} onClick={() => ask(discardQuestion(typed.size), () => { setTyped(new Map()); typedRef.current = new Map(); select(null); })}>Renunță</Button>
          <Button icon={<Icon name="refresh" />} disabled={!!saving} onClick={() => (typed.size ? ask('Reîncărcarea pierde citirile nesalvate. Continui?', () => { setTyped(new Map()); typedRef.current = new Map(); select(null); reload(); }) : reload())}>Reîncarcă</Button>
          {canWrite && (
            <Button variant="primary" loading={!!saving} disabled={typed.size === 0 || !!saving} onClick={() => void save()} title="⌘S">
              {saving ? `Se salvează ${saving.done}/${saving.total}` : `Salvează (${typed.size})`}
            </Button>
          )}
        </>
      }
    />
  );

  const periodBar = (
    <div className="mr-toolbar">
      <Select aria-label="Luna" value={String(period.month)} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))} onChange={(v) => askPeriod({ ...period, month: Number(v) })} width={150} />
      <Select aria-label="Anul" value={String(period.year)} options={years.map((y) => ({ value: String(y), label: String(y) }))} onChange={(v) => askPeriod({ ...period, year: Number(v) })} width={100} />
      <Segmented<Mode> ariaLabel="Introduci" value={mode} onChange={(m) => { commit(); select(null); setMode(m); }} options={[{ value: 'index', label: 'Index nou' }, { value: 'consumption', label: 'Consum' }]} />
      <span className="mr-hint">{mode === 'index' ? 'Tastezi indexul citit pe contor; consumul se calculează' : 'Tastezi direct consumul lunii; indexul = ultimul index + consum'}</span>
    </div>
  );

  const filterBar = (
    <FilterBar activeCount={activeFilters} onReset={() => { setSearch(''); changeFilter(NO_FILTERS); }}>
      <Select aria-label="Bloc" placeholder="Toate blocurile" value={filters.building} options={(summary?.buildings ?? []).map((b) => ({ value: b.id, label: b.name }))} onChange={(v) => changeFilter({ building: v, staircase: '' })} width={160} />
      <Select aria-label="Scară" placeholder="Toate scările" value={filters.staircase} options={staircaseOptions} onChange={(v) => changeFilter({ staircase: v })} width={160} />
      <Select aria-label="Tip contor" placeholder="Toate contoarele" value={filters.type} options={(summary?.utilityOptions ?? []).map((t) => ({ value: t.id, label: t.name }))} onChange={(v) => changeFilter({ type: v })} width={170} />
      <SearchField value={search} onChange={setSearch} placeholder="Apartament sau serie" ariaLabel="Caută" width={230} />
      <Select aria-label="Stare" value={filters.status} options={STATUS_OPTIONS} onChange={(v) => changeFilter({ status: v })} width={150} />
    </FilterBar>
  );

  let body;
  if (summaryError && !summary) {
    body = <ErrorState title="Contoarele nu s-au putut încărca" error={summaryError} onRetry={reload} />;
  } else if (!summary) {
    body = <SkeletonTable columns={6} rows={10} />;
  } else if (groupsModel.length === 0 && activeFilters === 0) {
    body = <EmptyState title="Niciun contor de apartament" description="Adaugă contoare apartamentelor, apoi revino aici ca să le înregistrezi indexul lunar." />;
  } else if (total === 0) {
    body = (
      <EmptyState
        title="Niciun apartament pentru filtrele alese"
        description={filters.status === 'missing' ? 'Toate apartamentele care trec de filtre au indexul complet pe luna aleasă.' : 'Schimbă blocul, scara, tipul de contor sau numărul căutat.'}
        actions={<Button onClick={() => { setSearch(''); changeFilter(NO_FILTERS); }}>Șterge filtrele</Button>}
      />
    );
  } else {
    const missingApartments = summary.apartments - summary.apartmentsCovered;
    const percent = summary.apartments ? (summary.apartmentsCovered / summary.apartments) * 100 : 0;
    const gridWidth = aptWidth + groupsModel.reduce((s, g) => s + groupWidth(g, factor), 0);
    const subs = (g: ColumnGroup) => [
      ...(g.withSerial ? [{ key: 'serial', label: 'Serie', w: SUB_WIDTHS.serial }] : []),
      { key: 'old', label: 'Ult. index', w: SUB_WIDTHS.old, title: 'Ultimul index înregistrat al contorului, indiferent de lună' },
      { key: 'index', label: 'Index nou', w: SUB_WIDTHS.index },
      { key: 'consumption', label: `Consum (${g.unit})`, w: SUB_WIDTHS.consumption },
    ];
    body = (
      <>
        <div className="mr-progress" aria-label="Progresul lunii">
          {missingApartments === 0 ? <Badge tone="ok">Luna e completă</Badge> : <Badge tone="warn">{countWithDe(missingApartments, 'restant', 'restante')}</Badge>}
          <div className="mr-progress__bar" role="progressbar" aria-valuenow={Math.round(percent)} aria-valuemin={0} aria-valuemax={100}><span style={{ width: `${percent}%` }} /></div>
          <span className="mr-progress__text">{summary.apartmentsCovered}/{summary.apartments} apartamente{reloading && ' · se verifică…'}</span>
          {missingApartments > 0 && (
            <>
              <Button size="sm" onClick={() => void jumpToMissing()} title="Sari la următorul apartament cu un contor fără citire (și fără convenție)">Salt la primul fără citire</Button>
              <Button size="sm" variant="ghost" onClick={() => changeFilter({ status: filters.status === 'missing' ? '' : 'missing' })}>{filters.status === 'missing' ? 'Arată toate' : 'Arată restanțele'}</Button>
            </>
          )}
          <span className="mr-spacer" />
          {gate.can('billing.configure') && (
            <NewConventionButton
              onOpen={() => { commit(); }}
              preset={() => {
                // The selected cell's apartment and utility, else the type filter; from the chosen month.
                const row = sel ? rowsRef.current.get(sel.row) : undefined;
                const group = sel ? groupsModel[sel.col] : undefined;
                return {
                  apartmentIds: row ? [row.id] : [],
                  utilityTypeId: group?.typeId ?? (filters.type || undefined),
                  month: `${period.year}-${String(period.month).padStart(2, '0')}`,
                };
              }}
              onCreated={reload}
            />
          )}
          {canWrite && (
            <Button size="sm" disabled={!sel || !selectedMeter} onClick={openCorrection}
              title={!sel ? 'Selectează o celulă din grilă' : selectedMeter?.readingId || (selectedMeter && justSaved.has(selectedMeter.id)) ? 'Corectează sau șterge citirea transmisă a contorului selectat' : 'Citire cu contor resetat sau înlocuit (index sub cel anterior)'}>
              {selectedMeter && !selectedMeter.readingId && !justSaved.has(selectedMeter.id) ? 'Contor resetat…' : 'Corectează / șterge citirea'}
            </Button>
          )}
        </div>
        {banner && (
          <div className="mr-banner" role="alert">
            <span>{banner}</span>
            <Button size="sm" onClick={() => setBanner(null)}>Am înțeles</Button>
          </div>
        )}
        {total === null ? <SkeletonTable columns={6} rows={10} /> : (
        <div className="mr-scroll" ref={scroller} tabIndex={0} onKeyDown={onGridKey} onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)} role="grid" aria-label="Citiri contoare" aria-rowcount={rowCount}>
          <div className="mr-head" style={{ width: gridWidth }}>
            <div className="mr-head__apt" style={{ width: aptWidth }}>Apartament</div>
            {groupsModel.map((g) => (
              <div key={g.key} className="mr-head__group" style={{ width: groupWidth(g, factor) }}>
                <div className="mr-head__title" title={g.generic ? `${g.label} — contor fără nume în datele importate` : undefined}>{g.label} <span className="mr-unit">{g.unit}</span></div>
                <div className="mr-head__subs">
                  {subs(g).map((s) => <span key={s.key} style={{ width: s.w * factor }} title={s.title}>{s.label}</span>)}
                </div>
              </div>
            ))}
          </div>
          <div className="mr-body" style={{ height: lines.length * ROW_H, width: gridWidth }}>
            {lines.slice(firstLine, lastLine + 1).map((line, k) => {
              const top = (firstLine + k) * ROW_H;
              if (line.kind === 'group') {
                const c = groupCounts(line.group);
                return (
                  <div key={`g${firstLine + k}`} className="mr-group" style={{ top, width: gridWidth }}>
                    <span className="mr-group__inner">
                      <span className="mr-group__title">{groupTitle(line.group)}</span> · {c.rows}
                      {c.missing && <span className="mr-warn"> · {c.missing}</span>}
                    </span>
                  </div>
                );
              }
              const row = rowsRef.current.get(line.index);
              if (!row) return <div key={`r${line.index}`} className="mr-row mr-row--placeholder" style={{ top, width: gridWidth }} aria-hidden />;
              const read = row.meters.filter((m) => m.readingId).length;
              const covered = read + row.meters.filter((m) => !m.readingId && m.convention !== null).length;
              const conv = row.meters.filter((m) => m.convention !== null).length;
              return (
                <div key={`r${line.index}`} className="mr-row" style={{ top, width: gridWidth }} role="row" data-apartment={row.number}>
                  <div className="mr-apt" style={{ width: aptWidth }} role="rowheader">
                    <strong>{row.number}</strong>
                    <span className={covered < row.meters.length ? 'mr-count mr-warn' : 'mr-count'} title={`${read} din ${row.meters.length} contoare au indexul lunii`}>{read}/{row.meters.length}</span>
                    {conv > 0 && <span className="mr-c" title={`${countWithDe(conv, 'contor facturat', 'contoare facturate')} pe convenție de consum`}>C</span>}
                  </div>
                  {groupsModel.map((g, col) => {
                    const m = cellOf(row, g);
                    const w = (n: number) => ({ width: n * factor });
                    if (!m) return <div key={g.key} className="mr-cell mr-cell--none" style={{ width: groupWidth(g, factor) }} />;
                    const t = typed.get(m.id);
                    const saved = justSaved.get(m.id);
                    const selected = sel?.row === line.index && sel.col === col;
                    const consumption = t ? typedConsumption(t) : saved ? saved.consumption : m.consumption;
                    const negative = consumption !== null && consumption < 0;
                    const editable = mode === 'index' ? 'index' : 'consumption';
                    const editor = (
                      <input
                        ref={inputRef}
                        className={invalid || isInvalidText(text) ? 'mr-input mr-input--invalid' : 'mr-input'}
                        aria-label={`${mode === 'index' ? 'Index nou' : 'Consum'} ap. ${row.number} ${g.label}`}
                        aria-invalid={invalid || isInvalidText(text)}
                        value={text}
                        inputMode="decimal"
                        onChange={(e) => { setText(e.target.value); setEdited(true); setInvalid(false); }}
                        onKeyDown={onKey}
                        onBlur={() => commit()}
                      />
                    );
                    const indexView = t ? (
                      <span className="mr-typed" title={t.asConsumption ? 'Index calculat: ultimul index + consumul introdus' : undefined}>{fmt(t.index)}</span>
                    ) : m.convention !== null ? (
                      <Badge tone="warn"><span title={`Fără citire în lună: se facturează ${fmt(m.convention)} ${g.unit} pe convenție de consum`}>Convenție</span></Badge>
                    ) : m.readingId || saved ? (
                      <span>
                        {m.anomaly && <span className="mr-anomaly" title="Citire suspectă: contor resetat, consum negativ sau salt mare față de luna anterioară">!</span>}
                        {saved && <span className="mr-saved" title="Citire salvată">✓</span>}
                        {saved || m.index !== null ? <span title="Indexul citirii lunii">{fmt(saved ? saved.index : m.index)}</span> : 'transmis'}
                      </span>
                    ) : (
                      <span className="mr-missing">lipsă</span>
                    );
                    const consumptionView = consumption !== null ? (
                      <span className={negative ? 'mr-negative' : t ? 'mr-typed' : undefined} title={negative ? 'Indexul nou e mai mic decât ultimul index înregistrat' : undefined}>{fmt(consumption)}</span>
                    ) : m.convention !== null ? (
                      <em title={`Cantitate de pe convenția de consum (fără citire în lună), în ${g.unit}`}>{fmt(m.convention)}</em>
                    ) : mode === 'consumption' ? <span className="mr-missing">lipsă</span> : '—';
                    const click = () => { if (!selected) move({ row: line.index, col }); };
                    return (
                      <div key={g.key} className={`mr-cell${selected ? ' mr-cell--selected' : ''}`} style={{ width: groupWidth(g, factor) }} role="gridcell">
                        {g.withSerial && <span className="mr-sub mr-serial" style={w(SUB_WIDTHS.serial)} title={m.serial ?? undefined}>{m.serial ?? '—'}</span>}
                        <span className="mr-sub mr-num mr-old" style={w(SUB_WIDTHS.old)}>{fmt(m.oldIndex)}</span>
                        <span className={`mr-sub mr-num${editable === 'index' ? ' mr-edit' : ''}`} style={w(SUB_WIDTHS.index)} onClick={click} data-cell="index">
                          {selected && editable === 'index' && canWrite ? editor : indexView}
                        </span>
                        <span className={`mr-sub mr-num${editable === 'consumption' ? ' mr-edit' : ''}`} style={w(SUB_WIDTHS.consumption)} onClick={click} data-cell="consumption">
                          {selected && editable === 'consumption' && canWrite ? editor : consumptionView}
                        </span>
                      </div>
                    );
                  })}
                </div>
              );
            })}
          </div>
          <div className="mr-foot" style={{ width: gridWidth }}>
            <div className="mr-apt" style={{ width: aptWidth }}>Total consum</div>
            {groupsModel.map((g) => (
              <div key={g.key} className="mr-cell mr-foot__cell" style={{ width: groupWidth(g, factor) }}>
                {g.firstOfType ? `${fmt(totals.get(g.typeId) ?? 0)} ${unitOf.get(g.typeId) ?? g.unit}` : ''}
              </div>
            ))}
          </div>
        </div>
        )}
        <p className="mr-keys">
          Click pentru editare ({mode === 'index' ? 'index nou' : 'consum'}) · <Kbd>Tab</Kbd> trece la contorul următor · <Kbd>Enter</Kbd> coboară pe aceeași coloană · <Kbd>Esc</Kbd> golește celula · <Kbd>⌘S</Kbd> salvează · zecimale cu „,” sau „.”
          {typed.size > 0 && <> · <strong>{countWithDe(typed.size, 'citire de salvat', 'citiri de salvat')}</strong></>}
        </p>
      </>
    );
  }

  return (
    <Page className="mr-page">
      {header}
      {periodBar}
      {filterBar}
      {body}
      <ConfirmDialog
        open={question !== null}
        title="Confirmă"
        message={question?.message}
        confirmLabel="Continui"
        onConfirm={() => { const q = question; setQuestion(null); q?.onYes(); }}
        onClose={() => { const q = question; setQuestion(null); q?.onNo?.(); }}
      />
      {importing && summary && (
        <ImportPreloadDialog period={period} types={summary.utilityOptions} onClose={() => setImporting(false)} onSaved={reload} />
      )}
      {metersImport && <MetersImportDialog onClose={() => setMetersImport(false)} onCreated={reload} />}
      {correction && (
        <CorrectionDialog
          period={period}
          target={correction}
          onClose={() => setCorrection(null)}
          onSaved={() => { setCorrection(null); reload(); }}
        />
      )}
    </Page>
  );
}
