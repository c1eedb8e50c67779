// Apartment parameters (/admin/apartment-parameters): the distribution keys of every apartment valid in a
// chosen month, typed in a spreadsheet-like grid, saved as values valid from a date, with each
// apartment's history beside the grid.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import type { KeyboardEvent } from 'react';
import { errorMessage } from '../../core/api';
import { useLoad } from '../../core/data';
import { formatDecimalPlain, todayIso } from '../../core/format';
import { usePermissions } from '../../core/shell/stores';
import {
  Button,
  ConfirmDialog,
  DateField,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Icon,
  InlineNote,
  Input,
  Page,
  PageHeader,
  Select,
  SkeletonTable,
} from '../../core/toolkit';
import { HistoryPanel } from './HistoryPanel';
import { ParameterGrid, ROW_HEIGHT } from './ParameterGrid';
import { fetchParameters, saveParameters } from './apartmentParameters.data';
import {
  EMPTY_FILTERS,
  HINT,
  PARAM_COLUMNS,
  applyCommit,
  buildingOptions,
  cellKey,
  commitCell,
  countText,
  discardQuestion,
  filterRows,
  monthChangeQuestion,
  monthStart,
  moveCursor,
  openCellText,
  orderRows,
  pageRows,
  readParamRow,
  saveBody,
  savedText,
  shortDate,
  staircaseOptions,
  totals as sumColumns,
  valueOf,
  type Cursor,
  type Filters,
  type ParamRow,
} from './apartmentParameters.logic';
import './apartmentParameters.css';

const WRITERS = ['admin', 'president', 'accountant'];

type Question = { text: string; yes: () => void } | null;

export default function ApartmentParameters() {
  const { gate } = usePermissions();
  const canWrite = gate.isPlatformAdmin || WRITERS.includes(gate.role ?? '');

  const [validFrom, setValidFrom] = useState(() => monthStart(todayIso()));
  const month = monthStart(validFrom);
  const [note, setNote] = useState('');
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [pending, setPending] = useState<Map<string, number>>(() => new Map());
  const [cursor, setCursor] = useState<Cursor | null>(null);
  const [editText, setEditText] = useState('');
  const [openedText, setOpenedText] = useState('');
  const [typed, setTyped] = useState(false);
  const [editError, setEditError] = useState<string | null>(null);
  const [selectNonce, setSelectNonce] = useState(0);
  const [showHistory, setShowHistory] = useState(false);
  const [historyVersion, setHistoryVersion] = useState(0);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [saved, setSaved] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question>(null);
  const view = useRef<HTMLDivElement>(null);

  const load = useLoad(
    async (signal) => orderRows((await fetchParameters(month, signal)).map(readParamRow).filter((r): r is ParamRow => r !== null)),
    [month],
  );
  const all = load.data ?? [];
  const rows = useMemo(() => filterRows(all, filters), [all, filters]);
  const sums = useMemo(() => sumColumns(rows, pending), [rows, pending]);
  const buildings = useMemo(() => buildingOptions(all), [all]);
  const staircases = useMemo(() => staircaseOptions(all, filters.building), [all, filters.building]);
  const openRow = cursor ? rows[cursor.row] : undefined;
  const openCol = cursor ? PARAM_COLUMNS[cursor.col] : undefined;

  // The saved message shows for four seconds.
  useEffect(() => {
    if (!saved) return undefined;
    const timer = setTimeout(() => setSaved(null), 4000);
    return () => clearTimeout(timer);
  }, [saved]);

  const textOf = useCallback((row: ParamRow, col: number, map: ReadonlyMap<string, number>) =>
    formatDecimalPlain(valueOf(row, PARAM_COLUMNS[col].key, map), 4), []);

  const openAt = (next: Cursor | null, map: ReadonlyMap<string, number> = pending) => {
    setCursor(next);
    setEditError(null);
    setTyped(false);
    const row = next ? rows[next.row] : undefined;
    const text = row && next ? textOf(row, next.col, map) : '';
    setEditText(text);
    setOpenedText(text);
  };

  /** Commits the open cell; false when its text is refused (the cell stays open with the message). */
  const commitOpen = (): { ok: boolean; map: Map<string, number> } => {
    if (!cursor || !openRow || !openCol || !canWrite) return { ok: true, map: pending };
    const result = commitCell(openCol.key, editText, openRow.values[openCol.key]);
    if (result.kind === 'error') {
      setEditError(result.message);
      return { ok: false, map: pending };
    }
    const next = applyCommit(pending, cellKey(openRow.apartmentId, openCol.key), result) ?? pending;
    if (next !== pending) setPending(next);
    return { ok: true, map: next };
  };

  const moveTo = (next: Cursor) => {
    const { ok, map } = commitOpen();
    if (ok) openAt(next, map);
  };

  const save = async () => {
    if (saving || !canWrite) return;
    const { ok, map } = commitOpen();
    if (!ok || map.size === 0) return;
    setSaving(true);
    setSaveError(null);
    try {
      const answer = await saveParameters(saveBody(validFrom, note, map));
      // The loaded values take the saved ones.
      load.setData((list) => (list ?? []).map((r) => {
        let values = r.values;
        for (const c of PARAM_COLUMNS) {
          const v = map.get(cellKey(r.apartmentId, c.key));
          if (v !== undefined) values = { ...values, [c.key]: v };
        }
        return values === r.values ? r : { ...r, values };
      }));
      setSaved(savedText(answer?.message, map.size));
      setPending(new Map());
      setNote('');
      setHistoryVersion((v) => v + 1);
      if (cursor && openRow) {
        const text = formatDecimalPlain(map.get(cellKey(openRow.apartmentId, PARAM_COLUMNS[cursor.col].key)) ?? openRow.values[PARAM_COLUMNS[cursor.col].key], 4);
        setEditText(text);
        setOpenedText(text);
        setTyped(false);
      }
    } catch (error) {
      setSaveError(errorMessage(error) || 'Salvarea nu a reușit. Încearcă din nou.');
    } finally {
      setSaving(false);
    }
  };

  const onEditorKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (!cursor || !openRow || !openCol) return;
    const mod = event.ctrlKey || event.metaKey;
    const key = event.key;
    if (mod && key.toLowerCase() === 's') {
      event.preventDefault();
      void save();
      return;
    }
    if (key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      setEditError(null);
      setSelectNonce((n) => n + 1);
      if (typed) {
        setEditText(openedText);
        setTyped(false);
      } else {
        const cell = cellKey(openRow.apartmentId, openCol.key);
        if (pending.has(cell)) {
          const next = new Map(pending);
          next.delete(cell);
          setPending(next);
        }
        const text = formatDecimalPlain(openRow.values[openCol.key], 4);
        setEditText(text);
        setOpenedText(text);
      }
      return;
    }
    if ((key === 'Delete' || key === 'Backspace') && canWrite) {
      const input = event.currentTarget;
      const whole = input.value.length > 0 && input.selectionStart === 0 && input.selectionEnd === input.value.length;
      if (whole) {
        event.preventDefault();
        // The same checks as a typed 0: a surface of 0 is refused.
        const result = commitCell(openCol.key, '0', openRow.values[openCol.key]);
        if (result.kind === 'error') {
          setEditText('0');
          setTyped(true);
          setEditError(result.message);
          return;
        }
        const next = applyCommit(pending, cellKey(openRow.apartmentId, openCol.key), result);
        if (next) setPending(next);
        setEditText('0');
        setEditError(null);
        return;
      }
    }
    if ((key === 'ArrowLeft' || key === 'ArrowRight') && typed) return;
    const page = pageRows((view.current?.clientHeight ?? 600) - 80, ROW_HEIGHT);
    const next = moveCursor(cursor, { key, shift: event.shiftKey, mod }, rows.length, PARAM_COLUMNS.length, page);
    if (!next) return;
    event.preventDefault();
    moveTo(next);
  };

  // Ctrl+S also saves when no cell is open.
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 's' && !(event.target instanceof HTMLInputElement && event.target.classList.contains('apg-editor'))) {
        event.preventDefault();
        void save();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  /** Every filter change first commits the open cell; a refused cell keeps the filters as they were. */
  const changeFilters = (patch: Partial<Filters>) => {
    const { ok } = commitOpen();
    if (!ok) return;
    openAt(null);
    setFilters((f) => ({ ...f, ...patch }));
  };

  const changeDate = (date: string) => {
    if (!date) return;
    if (monthStart(date) === month) {
      setValidFrom(date);
      return;
    }
    const { ok, map } = commitOpen();
    if (!ok) return;
    const apply = () => {
      setPending(new Map());
      openAt(null, new Map());
      setValidFrom(date);
    };
    if (map.size > 0) setQuestion({ text: monthChangeQuestion(map.size), yes: apply });
    else apply();
  };

  const reload = () => {
    const apply = () => {
      setPending(new Map());
      openAt(null, new Map());
      load.reload();
    };
    if (pending.size > 0) setQuestion({ text: 'Reîncărcarea pierde modificările nesalvate. Continui?', yes: apply });
    else apply();
  };

  const discard = () => {
    if (pending.size === 0) return;
    setQuestion({
      text: discardQuestion(pending.size),
      yes: () => {
        setPending(new Map());
        openAt(cursor, new Map());
      },
    });
  };

  const reloading = load.loading && load.data !== undefined;
  const subtitle = load.data
    ? `${countText(rows.length, all.length)} · valori valabile din ${shortDate(month)}${reloading ? ' · se reîncarcă…' : ''}`
    : `Valori valabile din ${shortDate(month)}`;
  const filterCount = (filters.building ? 1 : 0) + (filters.staircase ? 1 : 0) + (filters.search.trim() ? 1 : 0);

  let body;
  if (load.status === 'error' && load.data === undefined) {
    body = (
      <ErrorState
        title="Parametrii nu s-au putut încărca"
        description={errorMessage(load.error) || 'A apărut o eroare neașteptată.'}
        onRetry={load.reload}
      />
    );
  } else if (load.data === undefined) {
    body = <SkeletonTable columns={8} rows={14} />;
  } else if (all.length === 0) {
    body = <EmptyState title="Nicio locuință activă" description="Adaugă apartamente în asociație, apoi revino aici ca să le completezi parametrii." />;
  } else if (rows.length === 0) {
    body = (
      <EmptyState
        title="Niciun apartament pentru filtrele alese"
        description="Schimbă blocul, scara sau numărul căutat."
        actions={<Button onClick={() => changeFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <div className={showHistory ? 'apg-layout apg-layout--history' : 'apg-layout'}>
        <div className="apg-main">
          <ParameterGrid
            rows={rows}
            pending={pending}
            totals={sums}
            cursor={cursor}
            editText={editText}
            editError={editError}
            readOnly={!canWrite}
            selectNonce={selectNonce}
            viewRef={view}
            onOpen={(next) => (cursor ? moveTo(next) : openAt(next))}
            onEditText={(text) => {
              setEditText(text);
              setTyped(true);
              setEditError(null);
            }}
            onEditorKey={onEditorKey}
          />
          <div className="apg-hint">
            <span>{HINT}</span>
            <span className="apg-hint__cell">{openCellText(openCol, openRow?.number)}</span>
          </div>
        </div>
        {showHistory && (
          <HistoryPanel apartmentId={openRow?.apartmentId ?? null} number={openRow?.number ?? null} column={openCol?.key ?? null} version={historyVersion} />
        )}
      </div>
    );
  }

  return (
    <Page className="apg-page">
      <PageHeader
        title="Parametrii apartamentelor"
        subtitle={subtitle}
        actions={
          <>
            <Button icon={<Icon name="clock" />} onClick={() => setShowHistory((v) => !v)} aria-pressed={showHistory}>
              {showHistory ? 'Ascunde istoricul' : 'Istoric'}
            </Button>
            <Button icon={<Icon name="refresh" />} onClick={reload}>Reîncarcă</Button>
            {canWrite && (
              <>
                <Button onClick={discard} disabled={pending.size === 0 || saving}>Renunță</Button>
                <Button variant="primary" loading={saving} disabled={pending.size === 0 && !(cursor && typed)} onClick={() => void save()}>
                  {`Salvează (${pending.size})`}
                </Button>
              </>
            )}
          </>
        }
      />
      <FilterBar activeCount={filterCount} onReset={() => changeFilters(EMPTY_FILTERS)}>
        <Field label="Bloc">
          <Select
            value={filters.building}
            placeholder="Toate blocurile"
            options={buildings}
            onChange={(building) => changeFilters({ building, staircase: '' })}
            width={160}
          />
        </Field>
        <Field label="Scară">
          <Select value={filters.staircase} placeholder="Toate scările" options={staircases} onChange={(staircase) => changeFilters({ staircase })} width={140} />
        </Field>
        <Field label="Caută apartament">
          <Input value={filters.search} placeholder="Număr apartament" onChange={(e) => changeFilters({ search: e.target.value })} width={160} />
        </Field>
        <Field label="Valabil de la" hint="Luna aleasă determină valorile afișate.">
          <DateField value={validFrom} onChange={changeDate} width={170} />
        </Field>
        {canWrite && (
          <Field label="Notă (opțional)" hint="Se salvează pe fiecare valoare modificată.">
            <Input value={note} maxLength={255} placeholder="ex. proces-verbal adunare generală" onChange={(e) => setNote(e.target.value)} width={280} />
          </Field>
        )}
      </FilterBar>
      {saveError && (
        <div className="apg-banner" role="alert">
          <InlineNote tone="warn" title="Salvarea nu a reușit">{saveError}</InlineNote>
          <Button size="sm" onClick={() => void save()} loading={saving}>Încearcă din nou</Button>
        </div>
      )}
      {saved && <div className="apg-saved" role="status">{saved}</div>}
      {body}
      <ConfirmDialog
        open={question !== null}
        title="Ai modificări nesalvate"
        tone="warn"
        message={question?.text}
        confirmLabel="Continuă"
        onConfirm={() => {
          question?.yes();
          setQuestion(null);
        }}
        onClose={() => setQuestion(null)}
      />
    </Page>
  );
}
