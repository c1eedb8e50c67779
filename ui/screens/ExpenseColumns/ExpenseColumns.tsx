// The expense columns of the payment list (/admin/expense-columns): order,
// visibility, the add/modify dialog and removal.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { formatDecimal } from '../../core/format';
import {
  Badge,
  Button,
  ConfirmDialog,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Icon,
  IconButton,
  InlineNote,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  SkeletonTable,
  Switch,
  toast,
} from '../../core/toolkit';
import { usePermissions } from '../../core/shell/stores';
import { methodLabel } from '../_distribution-shared/methods';
import { useCatalogue } from '../_distribution-shared/useCatalogue';
import { ColumnForm } from './ColumnForm';
import { deleteColumn, fetchCatalogue, fetchColumns, fetchUtilityTypes, updateColumn } from './expenseColumns.data';
import {
  activeFilterCount,
  canWriteColumns,
  columnsNoun,
  columnsSummary,
  draftFromColumn,
  filterColumns,
  natureLabel,
  NEW_DRAFT,
  nextOrder,
  planMove,
  readColumn,
  readUtilityType,
  sendOrderChanges,
  sortColumns,
  utilityLabel,
  type Column,
  type Draft,
  type UtilityType,
} from './expenseColumns.logic';
import './expenseColumns.css';

type FormState = { column: Column | null; draft: Draft } | null;

export default function ExpenseColumns() {
  const { gate } = usePermissions();
  const canWrite = canWriteColumns(gate.role, gate.isPlatformAdmin);
  const [columns, setColumns] = useState<Column[] | null>(null);
  const [utilityTypes, setUtilityTypes] = useState<UtilityType[]>([]);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [search, setSearch] = useState('');
  const [showHidden, setShowHidden] = useState(true);
  const [moving, setMoving] = useState<string | null>(null);
  const [form, setForm] = useState<FormState>(null);
  const [removing, setRemoving] = useState<Column | null>(null);
  const [removeBusy, setRemoveBusy] = useState(false);
  const catalogue = useCatalogue(useCallback(() => fetchCatalogue(), []));

  // The columns and the meter types together; a newer load drops the older one.
  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    Promise.all([fetchColumns(ctrl.signal), fetchUtilityTypes(ctrl.signal)]).then(
      ([raw, types]) => {
        if (ctrl.signal.aborted) return;
        setColumns(raw.map(readColumn));
        setUtilityTypes(types.map(readUtilityType));
      },
      (err) => {
        if (!ctrl.signal.aborted) setError(err);
      },
    );
    return () => ctrl.abort();
  }, [attempt]);
  const reload = () => setAttempt((n) => n + 1);

  const sorted = useMemo(() => sortColumns(columns ?? []), [columns]);
  const shown = useMemo(() => filterColumns(sorted, search, showHidden), [sorted, search, showHidden]);
  const position = useMemo(() => new Map(sorted.map((c, i) => [c.id, i])), [sorted]);

  const openForm = (column: Column | null) => {
    setForm({ column, draft: column ? draftFromColumn(column) : NEW_DRAFT });
    catalogue.load();
  };

  const move = async (column: Column, delta: -1 | 1) => {
    const plan = planMove(sorted, column.id, delta);
    if (!plan) return;
    setColumns(plan.list);
    setMoving(column.id);
    const failure = await sendOrderChanges(plan.changes, (c) => updateColumn(c.id, { display_order: c.order }));
    setMoving(null);
    if (failure) {
      toast.error(failure, 'Nu am putut salva ordinea');
      reload();
    }
  };

  const toggleVisible = async (column: Column, active: boolean) => {
    setColumns((list) => (list ?? []).map((c) => (c.id === column.id ? { ...c, active } : c)));
    try {
      await updateColumn(column.id, { is_active: active });
      toast.ok(active ? 'Coloana se afișează din nou' : 'Coloana nu mai apare pe listă', column.name);
    } catch (err) {
      toast.error(err, 'Nu am putut schimba afișarea');
      reload();
    }
  };

  const remove = async () => {
    if (!removing || removeBusy) return;
    setRemoveBusy(true);
    try {
      await deleteColumn(removing.id);
      toast.ok('Coloana a fost dezactivată', `„${removing.name}” nu mai apare pe lista de plată.`);
      reload();
    } catch (err) {
      toast.error(err, 'Nu am putut șterge coloana');
    }
    setRemoveBusy(false);
    setRemoving(null);
  };

  const resetFilters = () => {
    setSearch('');
    setShowHidden(true);
  };

  let body;
  if (error && columns === null) {
    body = <ErrorState title="Nu am putut încărca coloanele" error={error} onRetry={reload} />;
  } else if (columns === null) {
    body = <SkeletonTable columns={7} rows={8} />;
  } else if (columns.length === 0) {
    body = (
      <EmptyState
        title="Nicio coloană definită"
        description="Lista de plată se construiește din coloane: apă rece, salubritate, fond de reparații. Adaugă prima coloană ca să poți genera liste."
        actions={canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={() => openForm(null)}>Coloană nouă</Button>}
      />
    );
  } else if (shown.length === 0) {
    body = (
      <EmptyState
        title="Nicio coloană nu trece de filtre"
        description="Schimbă textul de căutare sau arată și coloanele ascunse."
        actions={<Button onClick={resetFilters}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <div className="ec-table-wrap">
        <table className="ec-table" aria-label="Coloane tabel întreținere">
          <thead>
            <tr>
              <th className="ec-col-order">Ordine</th>
              <th>Coloana</th>
              <th className="ec-col-method">Repartizare</th>
              <th className="ec-col-meter">Contor</th>
              <th className="ec-col-num">Tarif</th>
              <th className="ec-col-nature">Natură</th>
              <th className="ec-col-switch">Se afișează</th>
              <th className="ec-col-actions">Acțiuni</th>
            </tr>
          </thead>
          <tbody>
            {shown.map((c) => {
              const index = position.get(c.id) ?? 0;
              const busy = moving === c.id;
              return (
                <tr key={c.id} className={c.active ? undefined : 'ec-row--hidden'} data-column={c.name}>
                  <td className="ec-col-order">
                    <span className="ec-order">
                      <IconButton size="sm" label={`Mută „${c.name}” mai sus`} icon={<Icon name="chevronUp" />} disabled={!canWrite || index === 0 || busy} onClick={() => void move(c, -1)} />
                      <IconButton size="sm" label={`Mută „${c.name}” mai jos`} icon={<Icon name="chevronDown" />} disabled={!canWrite || index === sorted.length - 1 || busy} onClick={() => void move(c, 1)} />
                      <span className="ec-order__pos">{index + 1}</span>
                    </span>
                  </td>
                  <td className="ec-name">{c.active ? c.name : <s>{c.name}</s>}</td>
                  <td className="ec-col-method">{methodLabel(c.method)}</td>
                  <td className="ec-col-meter">{utilityLabel(c.utilityType ?? utilityTypes.find((u) => u.id === c.utilityTypeId) ?? null)}</td>
                  <td className="ec-col-num">{c.tariff === null ? '—' : formatDecimal(c.tariff, 3)}</td>
                  <td className="ec-col-nature">
                    {c.nature === 'expense' ? natureLabel(c.nature) : <Badge tone={c.nature === 'repair' ? 'warn' : 'info'}>{natureLabel(c.nature)}</Badge>}
                  </td>
                  <td className="ec-col-switch">
                    <Switch checked={c.active} disabled={!canWrite} onChange={(v) => void toggleVisible(c, v)} ariaLabel={`Afișează coloana „${c.name}” pe lista de plată`} />
                  </td>
                  <td className="ec-col-actions">
                    {canWrite && (<>
                    <IconButton size="sm" label={`Modifică „${c.name}”`} icon={<Icon name="edit" />} onClick={() => openForm(c)} />
                    <IconButton size="sm" label={`Scoate „${c.name}” de pe lista de plată`} icon={<Icon name="trash" />} onClick={() => setRemoving(c)} />
                    </>)}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    );
  }

  return (
    <Page>
      <PageHeader
        title="Coloane tabel întreținere"
        subtitle="Coloanele listei de plată, în ordinea în care apar. Denumirea, modul de repartizare, tipul cheltuielii și dacă se afișează sau nu."
        actions={
          <>
            <Button icon={<Icon name="refresh" />} onClick={reload}>Reîncarcă</Button>
            {canWrite && <Button variant="primary" icon={<Icon name="plus" />} onClick={() => openForm(null)}>Coloană nouă</Button>}
          </>
        }
      />
      <FilterBar
        activeCount={activeFilterCount(search, showHidden)}
        onReset={resetFilters}
        end={
          columns && (
            <span className="ec-counts">
              <ResultCount shown={shown.length} total={sorted.length} noun={columnsNoun(sorted.length)} />
              <span className="ec-summary">{columnsSummary(sorted)}</span>
            </span>
          )
        }
      >
        <SearchField value={search} onChange={setSearch} placeholder="Denumire, repartizare, contor…" ariaLabel="Caută" />
        <Field label="Afișare" inline>
          <Switch checked={showHidden} onChange={setShowHidden} label="Arată și coloanele ascunse" />
        </Field>
      </FilterBar>
      <div className="ec-intro">
        <InlineNote>
          Ordinea de aici e ordinea coloanelor de pe lista de plată. O coloană ascunsă nu se șterge: rămâne legată de
          listele vechi, dar nu mai intră în cele noi.
        </InlineNote>
      </div>
      {body}
      {form && (
        <ColumnForm
          column={form.column}
          initial={form.draft}
          nextOrder={nextOrder(sorted)}
          utilityTypes={utilityTypes}
          catalogue={catalogue.state}
          onRetryCatalogue={catalogue.load}
          onClose={() => setForm(null)}
          onSaved={() => {
            setForm(null);
            reload();
          }}
        />
      )}
      <ConfirmDialog
        open={removing !== null}
        tone="danger"
        title="Scoți coloana de pe lista de plată?"
        confirmLabel="Scoate coloana"
        busy={removeBusy}
        message={
          removing
            ? `„${removing.name}” nu va mai apărea pe listele generate de acum înainte. Listele deja generate rămân neatinse — serverul nu șterge coloana, doar o dezactivează, și o poți reactiva oricând din comutatorul „Se afișează”.`
            : ''
        }
        onConfirm={() => void remove()}
        onClose={() => setRemoving(null)}
      />
    </Page>
  );
}
