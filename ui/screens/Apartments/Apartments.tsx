// The apartments register (/admin/apartments): the grouped table with filters,
// totals and sort, the unit sheet and the new-unit sheet.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { usePagedRecords } from '../../core/data';
import { todayIso } from '../../core/format';
import { appContext, usePermissions } from '../../core/shell/stores';
import {
  Button,
  EmptyState,
  ErrorState,
  FilterBar,
  Icon,
  Kbd,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Select,
  SkeletonTable,
  toast,
} from '../../core/toolkit';
import { ApartmentSheet, NewApartmentSheet, type SheetTab } from './ApartmentSheet';
import { ApartmentsTable } from './ApartmentsTable';
import {
  fetchApartmentsPage,
  fetchMessageStaircases,
  fetchPaperlessSummary,
  setPaperless,
  type PaperlessSummary,
} from './apartments.data';
import {
  activeFilterCount,
  apartmentsNoun,
  buildingOptions,
  canWriteApartments,
  deriveRow,
  deriveStructure,
  EMPTY_FILTERS,
  filterRows,
  groupRows,
  insertionIndex,
  PAGE_SIZE,
  newFormDefaults,
  nextSort,
  paperlessSummaryText,
  sortRows,
  staircaseOptions,
  totals as sumRows,
  withBuilding,
  type ApartmentForm as FormValues,
  type ApartmentRecord,
  type ApartmentRow,
  type Filters,
  type MessageStaircase,
  type SortKey,
  type SortState,
} from './apartments.logic';
import './apartments.css';

type Open = { kind: 'unit'; id: string; tab?: SheetTab } | { kind: 'new'; form: FormValues } | null;

function inEditable(target: EventTarget | null): boolean {
  const el = target as HTMLElement | null;
  if (!el || !el.tagName) return false;
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(el.tagName) || el.isContentEditable;
}

export default function Apartments() {
  const { gate } = usePermissions();
  const canWrite = canWriteApartments(gate.role, gate.isPlatformAdmin);

  const [attempt, setAttempt] = useState(0);
  const [summary, setSummary] = useState<PaperlessSummary | null>(null);
  const [extraStaircases, setExtraStaircases] = useState<MessageStaircase[]>([]);
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [sort, setSort] = useState<SortState | null>(null);
  const [collapsed, setCollapsed] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState<Open>(null);
  const searchBox = useRef<HTMLDivElement>(null);

  // The register, page by page; a reload cancels a load still running.
  const { records, setRecords, loading, loadingMore, error } = usePagedRecords<ApartmentRecord>(fetchApartmentsPage, PAGE_SIZE, [attempt]);

  const readSummary = useCallback((signal?: AbortSignal) => {
    fetchPaperlessSummary(signal).then(
      (s) => { if (!signal?.aborted) setSummary(s); },
      () => { if (!signal?.aborted) setSummary(null); },
    );
  }, []);

  useEffect(() => {
    const ctrl = new AbortController();
    readSummary(ctrl.signal);
    return () => ctrl.abort();
  }, [attempt, readSummary]);

  useEffect(() => {
    if (!canWrite) {
      setExtraStaircases([]);
      return;
    }
    const ctrl = new AbortController();
    fetchMessageStaircases(ctrl.signal).then((list) => { if (!ctrl.signal.aborted) setExtraStaircases(list); });
    return () => ctrl.abort();
  }, [canWrite, attempt]);

  // Derived values.
  const today = todayIso();
  const rows = useMemo(() => records.map((r) => deriveRow(r, today)), [records, today]);
  const structure = useMemo(() => deriveStructure(records, canWrite ? extraStaircases : []), [records, extraStaircases, canWrite]);
  const filtered = useMemo(() => filterRows(rows, filters), [rows, filters]);
  const ordered = useMemo(() => sortRows(filtered, sort), [filtered, sort]);
  const groups = useMemo(() => (sort ? null : groupRows(ordered)), [ordered, sort]);
  const sums = useMemo(() => sumRows(filtered), [filtered]);
  const searching = filters.search.trim() !== '';
  const effectiveCollapsed = searching ? new Set<string>() : collapsed;
  const buildings = useMemo(() => buildingOptions(rows), [rows]);
  const staircases = useMemo(() => staircaseOptions(rows, filters.building), [rows, filters.building]);

  const openRow = open?.kind === 'unit' ? rows.find((r) => r.id === open.id) ?? null : null;
  const openIndex = openRow ? ordered.findIndex((r) => r.id === openRow.id) : -1;

  // Handlers.
  const startNew = useCallback(() => {
    if (!canWrite || structure.length === 0) return;
    setOpen({ kind: 'new', form: newFormDefaults(structure, filters.building) });
  }, [canWrite, structure, filters.building]);

  // The sidebar's apartment switcher lists the same units: it reloads after every change to the register, so
  // it never offers a deactivated unit, misses a new one or shows an old number.
  const refreshSwitcher = () => void appContext.loadApartments();

  const replaceRecord = (record: ApartmentRecord) => {
    setRecords((list) => list.map((r) => (String(r.id) === String(record.id) ? record : r)));
    refreshSwitcher();
  };

  const onCreated = (record: ApartmentRecord | null, id: string, ownerFailed: boolean) => {
    if (record) {
      // A staircase without its building takes it from the structure.
      const sc = record.staircase;
      if (sc && !sc.building) {
        const building = structure.find((b) => b.staircases.some((s) => s.id === String(sc.id)));
        if (building) record = { ...record, staircase: { ...sc, building: { id: building.id, name: building.name } } };
      }
      const added = record;
      setRecords((list) => {
        const current = list.map((r) => deriveRow(r, today));
        const at = insertionIndex(current, String(added.number ?? ''));
        return [...list.slice(0, at), added, ...list.slice(at)];
      });
    }
    setOpen(record ? { kind: 'unit', id, tab: ownerFailed ? 'residents' : 'details' } : null);
    refreshSwitcher();
  };

  const onPaperless = async (row: ApartmentRow, value: boolean) => {
    const flip = (v: boolean) => setRecords((list) => list.map((r) => (String(r.id) === row.id ? { ...r, paperless_slips: v } : r)));
    flip(value);
    try {
      await setPaperless(row.id, value);
      readSummary();
    } catch (err) {
      flip(!value);
      toast.error(err, 'Nu am putut salva opțiunea');
    }
  };

  const onSort = (key: SortKey) => setSort((s) => nextSort(s, key));
  const toggleGroup = (key: string) =>
    setCollapsed((set) => {
      const next = new Set(set);
      if (next.has(key)) next.delete(key);
      else next.add(key);
      return next;
    });

  // "/" focuses the search, "n" opens a new unit.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.ctrlKey || e.metaKey || e.altKey || inEditable(e.target)) return;
      if (document.querySelector('.dv-dialog')) return;
      if (e.key === '/') {
        const input = searchBox.current?.querySelector('input');
        if (input) {
          e.preventDefault();
          input.focus();
          input.select();
        }
      } else if (e.key.toLowerCase() === 'n' && open === null) {
        e.preventDefault();
        startNew();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, startNew]);

  const filterCount = activeFilterCount(filters);
  const noBuilding = structure.length === 0;

  let body;
  if (error) {
    body = <ErrorState title="Nu am putut încărca apartamentele" error={error} onRetry={() => setAttempt((n) => n + 1)} />;
  } else if (loading && rows.length === 0) {
    body = <SkeletonTable columns={6} rows={16} />;
  } else if (rows.length === 0) {
    body = (
      <EmptyState
        icon={<Icon name="building" size={22} />}
        title="Asociația nu are încă apartamente"
        description="Blocurile și scările se creează la configurarea asociației, iar apartamentele se importă din vechiul program. Până atunci nu se pot genera liste de plată."
      />
    );
  } else if (filtered.length === 0) {
    body = (
      <EmptyState
        title="Niciun apartament nu se potrivește"
        description={`Asociația are ${rows.length} ${apartmentsNoun(rows.length)}, dar niciunul nu trece de filtrele curente.`}
        actions={<Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <ApartmentsTable
        rows={ordered}
        groups={groups}
        collapsed={effectiveCollapsed}
        togglesDisabled={searching}
        onToggleGroup={toggleGroup}
        sort={sort}
        onSort={onSort}
        totals={sums}
        activeId={openRow?.id ?? null}
        onOpen={(row) => setOpen({ kind: 'unit', id: row.id })}
      />
    );
  }

  return (
    <Page className="apt-screen">
      <PageHeader
        title="Apartamente"
        subtitle="Suprafețe, cote-părți, persoane declarate și soldul fiecărui apartament."
        actions={
          canWrite && (
            <span title={noBuilding && !loading ? 'Nu există niciun bloc cunoscut. Blocurile și scările se creează la configurarea asociației.' : undefined}>
              <Button variant="primary" icon={<Icon name="plus" />} onClick={startNew} disabled={noBuilding}>
                Adaugă apartament <Kbd>N</Kbd>
              </Button>
            </span>
          )
        }
      />
      <FilterBar
        activeCount={filterCount}
        onReset={() => setFilters(EMPTY_FILTERS)}
        end={
          <span className="apt-filters-extra">
            {loadingMore && <span className="apt-loading-more">Se încarcă restul…</span>}
            {summary && summary.total > 0 && (
              <span className="apt-paperless" title="Apartamente care primesc fluturașul doar online">
                {paperlessSummaryText(summary.paperless, summary.total)}
              </span>
            )}
            <span className="apt-legend">
              <span className="apt-legend__debt">Sold pozitiv = restanță</span>
              <span className="apt-legend__credit">negativ = credit</span>
            </span>
            {!error && !(loading && rows.length === 0) && (
              <ResultCount shown={filtered.length} total={rows.length} noun={apartmentsNoun(rows.length)} />
            )}
          </span>
        }
      >
        <div ref={searchBox}>
          <SearchField
            value={filters.search}
            onChange={(search) => setFilters((f) => ({ ...f, search }))}
            placeholder="Număr sau proprietar…"
            ariaLabel="Caută"
            shortcutHint="/"
          />
        </div>
        <Select
          aria-label="Bloc"
          value={filters.building}
          placeholder="Toate blocurile"
          options={buildings.map((b) => ({ value: b, label: b }))}
          onChange={(b) => setFilters((f) => withBuilding(rows, f, b))}
          width={150}
        />
        <Select
          aria-label="Scară"
          value={filters.staircase}
          placeholder="Toate scările"
          options={staircases.map((s) => ({ value: s, label: s }))}
          onChange={(staircase) => setFilters((f) => ({ ...f, staircase }))}
          width={140}
        />
        <Select
          aria-label="Tip"
          value={filters.type}
          placeholder="Toate tipurile"
          options={[
            { value: 'apartment', label: 'Apartamente' },
            { value: 'commercial', label: 'Spații comerciale' },
          ]}
          onChange={(type) => setFilters((f) => ({ ...f, type: type as Filters['type'] }))}
          width={160}
        />
        <Select
          aria-label="Situație"
          value={filters.situation}
          placeholder="Toate"
          options={[
            { value: 'debt', label: 'Cu restanțe' },
            { value: 'credit', label: 'Cu credit' },
            { value: 'no_owner', label: 'Fără proprietar' },
          ]}
          onChange={(situation) => setFilters((f) => ({ ...f, situation: situation as Filters['situation'] }))}
          width={150}
        />
        {sort && (
          <Button variant="ghost" title="Revino la ordinea bloc, scară, număr" onClick={() => setSort(null)}>
            Grupează după bloc
          </Button>
        )}
      </FilterBar>
      {body}
      {open?.kind === 'unit' && openRow && (
        <ApartmentSheet
          row={openRow}
          position={openIndex}
          count={ordered.length}
          canWrite={canWrite}
          rows={rows}
          structure={structure}
          initialTab={open.tab}
          onClose={() => setOpen(null)}
          onNavigate={(delta) => {
            const next = ordered[openIndex + delta];
            if (next) setOpen({ kind: 'unit', id: next.id });
          }}
          onSaved={replaceRecord}
          onDeleted={(id) => {
            setRecords((list) => list.filter((r) => String(r.id) !== id));
            setOpen(null);
            readSummary();
            refreshSwitcher();
          }}
          onPaperless={(row, v) => void onPaperless(row, v)}
        />
      )}
      {open?.kind === 'new' && (
        <NewApartmentSheet
          initial={open.form}
          rows={rows}
          structure={structure}
          onClose={() => setOpen(null)}
          onCreated={onCreated}
        />
      )}
    </Page>
  );
}
