// "Declarare persoane": the number of persons of every apartment for a chosen month, typed in a
// table and saved one apartment at a time.
import { useMemo, useState } from 'react';
import { fetchAllPages } from '../../core/api';
import { useLoad } from '../../core/data';
import { MONTH_NAMES, todayIso } from '../../core/format';
import { usePermissions } from '../../core/shell/stores';
import {
  Button,
  DataTable,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Icon,
  Input,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Select,
  SkeletonTable,
  StatCard,
  toast,
  type Column,
} from '../../core/toolkit';
import { declarePersons } from './personDeclaration.data';
import { PersonImportWizard } from './PersonImportWizard';
import { importApartments } from './personImport.logic';
import {
  buildingChoices,
  changedRows,
  declarationRows,
  EMPTY_FILTERS,
  filterRows,
  isChanged,
  personsValue,
  planSave,
  RANGE_MESSAGE,
  savedText,
  sumCurrent,
  sumShown,
  yearChoices,
  type DeclarationRow,
  type Filters,
  type Typed,
} from './personDeclaration.logic';
import './personDeclaration.css';

const WRITERS = ['admin', 'president', 'administrator'];

export default function PersonDeclaration() {
  const { gate } = usePermissions();
  const canWrite = gate.isPlatformAdmin || WRITERS.includes(gate.role ?? '');
  const today = new Date();
  const [year, setYear] = useState(today.getFullYear());
  const [month, setMonth] = useState(today.getMonth() + 1);
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [typed, setTyped] = useState<Typed>({});
  const [saving, setSaving] = useState(false);

  const [importing, setImporting] = useState(false);

  // The register is read once for both the table and the import, which also needs the residents.
  const load = useLoad(async (signal) => (await fetchAllPages<unknown>('/apartments', {}, signal)).rows, []);
  const all = useMemo(() => declarationRows(load.data ?? []), [load.data]);
  const importTargets = useMemo(() => importApartments(load.data ?? [], todayIso()), [load.data]);
  const shown = useMemo(() => filterRows(all, filters), [all, filters]);
  const buildings = useMemo(() => buildingChoices(all).map((b) => ({ value: b, label: b })), [all]);
  const changes = changedRows(all, typed).length;

  const save = async () => {
    if (saving) return;
    const plan = planSave(all, typed);
    if (plan.kind === 'nothing') {
      toast.info('Nu există modificări', 'Schimbă numărul de persoane înainte să salvezi.');
      return;
    }
    if (plan.kind === 'invalid') {
      toast.warn('Corectează valorile', RANGE_MESSAGE);
      return;
    }
    setSaving(true);
    let ok = 0;
    let failed = 0;
    const kept: Record<string, string> = {};
    for (const { row, count } of plan.items) {
      try {
        await declarePersons(row.id, count, year, month);
        ok += 1;
      } catch (error) {
        failed += 1;
        kept[row.id] = typed[row.id] ?? '';
        toast.error(error, `Declarația pentru ap. ${row.number} nu a fost salvată`);
      }
    }
    setSaving(false);
    if (ok > 0) {
      // What was saved is cleared; a failed value stays typed so it can be sent again.
      setTyped(kept);
      if (failed === 0) toast.ok(savedText(ok, failed));
      else toast.warn(savedText(ok, failed));
      load.reload();
    }
  };

  const columns: Column<DeclarationRow>[] = [
    { key: 'number', header: 'Apartament', shortLabel: 'Ap.', identity: true, width: 128, sortValue: (r) => r.number, cell: (r) => `Ap. ${r.number}` },
    { key: 'owner', header: 'Proprietar', width: 240, minWidth: 160, grow: true, priority: 'high', sortValue: (r) => r.owner, cell: (r) => r.owner },
    { key: 'building', header: 'Bloc', width: 140, priority: 'normal', sortValue: (r) => r.building, cell: (r) => r.building },
    { key: 'staircase', header: 'Scară', width: 116, priority: 'normal', sortValue: (r) => r.staircase, cell: (r) => r.staircase },
    {
      key: 'current', header: 'Curent', width: 96, numeric: true, sample: '999', priority: 'high', sortValue: (r) => r.current,
      cell: (r) => r.current, footer: sumCurrent(all),
    },
    {
      key: 'declared', header: 'Persoane declarate', shortLabel: 'Declarat', width: 168, numeric: true,
      cell: (r) => {
        const text = typed[r.id] ?? '';
        const invalid = text.trim() !== '' && personsValue(text) === null;
        return (
          <Input
            className={isChanged(r, typed) ? 'pdc-input pdc-input--changed' : 'pdc-input'}
            type="number"
            min={0}
            max={50}
            step={1}
            numeric
            value={text}
            placeholder={String(r.current)}
            invalid={invalid}
            title={invalid ? RANGE_MESSAGE : undefined}
            aria-label={`Persoane declarate, ap. ${r.number}`}
            disabled={!canWrite || saving}
            onChange={(e) => {
              const value = e.target.value;
              setTyped((t) => ({ ...t, [r.id]: value }));
            }}
            onClick={(e) => e.stopPropagation()}
            onKeyDown={(e) => e.stopPropagation()}
          />
        );
      },
      footer: sumShown(shown, typed),
    },
  ];

  const filterCount = (filters.query.trim() ? 1 : 0) + (filters.building ? 1 : 0);
  let body;
  if (load.status === 'error' && load.data === undefined) {
    body = <ErrorState title="Nu am putut încărca apartamentele" error={load.error} onRetry={load.reload} />;
  } else if (load.data === undefined) {
    body = <SkeletonTable columns={6} rows={14} />;
  } else if (all.length === 0) {
    body = <EmptyState title="Nu există apartamente active" description="Lista de apartamente este necesară pentru declararea persoanelor." />;
  } else if (shown.length === 0) {
    body = (
      <EmptyState
        title="Niciun apartament nu se potrivește"
        description="Schimbă căutarea sau șterge filtrele active."
        actions={<Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = <DataTable rows={shown} columns={columns} rowKey={(r) => r.id} footer frozenFirstColumn ariaLabel="Declarații de persoane" />;
  }

  return (
    <Page className="pdc-page">
      <PageHeader
        title="Declarare persoane"
        subtitle="Actualizează numărul de persoane pentru fiecare apartament."
        actions={
          <>
            <Button icon={<Icon name="refresh" />} onClick={load.reload} disabled={saving}>Actualizează</Button>
            {canWrite && (
              <Button icon={<Icon name="upload" />} disabled={load.data === undefined || all.length === 0} onClick={() => setImporting(true)}>
                Importă persoane
              </Button>
            )}
            {canWrite && (
              <Button variant="primary" loading={saving} disabled={changes === 0} onClick={() => void save()}>
                Salvează declarațiile
              </Button>
            )}
          </>
        }
      />
      <div className="pdc-figures">
        <StatCard label="Apartamente" value={String(all.length)} />
        <StatCard label="Persoane afișate" value={String(sumShown(shown, typed))} />
        <StatCard label="Modificări" value={String(changes)} />
      </div>
      <FilterBar
        activeCount={filterCount}
        onReset={() => setFilters(EMPTY_FILTERS)}
        end={load.data && <ResultCount shown={shown.length} total={all.length} noun="afișate" />}
      >
        <Field label="Luna">
          <Select value={String(month)} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))} onChange={(v) => setMonth(Number(v))} width={150} />
        </Field>
        <Field label="Anul">
          <Select value={String(year)} options={yearChoices(today).map((y) => ({ value: String(y), label: String(y) }))} onChange={(v) => setYear(Number(v))} width={110} />
        </Field>
        <SearchField value={filters.query} placeholder="Caută apartament sau proprietar" onChange={(query) => setFilters((f) => ({ ...f, query }))} />
        <Select value={filters.building} placeholder="Toate blocurile" options={buildings} onChange={(building) => setFilters((f) => ({ ...f, building }))} width={170} />
      </FilterBar>
      {body}
      <PersonImportWizard
        open={importing}
        apartments={importTargets}
        year={year}
        month={month}
        years={yearChoices(today)}
        onApplied={load.reload}
        onClose={() => setImporting(false)}
      />
    </Page>
  );
}
