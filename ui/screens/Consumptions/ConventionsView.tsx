// The association's consumption conventions: filters, the table, the export and the creation sheet.
import { useMemo, useState, type ReactNode } from 'react';
import { useLoad } from '../../core/data';
import { downloadCsv, todayIso } from '../../core/format';
import {
  Badge, Button, DataTable, EmptyState, ErrorState, FilterBar, Icon, IconButton, Page, PageHeader, SearchField, Segmented, Select,
  SkeletonTable, StatusPill, toast, type Column,
} from '../../core/toolkit';
import {
  activeFilterCount, apartmentLabel, conventionsCsv, csvFileName, exportedText, filterConventions, formatThree, listOptions,
  monthText, NO_FILTERS, resetLabel, ruleDescription, ruleLabel, STATUS_PILLS, unitOf,
  type Convention, type ListFilters, type StatusFilter,
} from '../_conventions-shared/conventions.logic';
import { fetchConventions, fetchSheetApartments, fetchUtilityOptions } from '../_conventions-shared/conventions.data';
import { ConventionActionDialogs, type ConventionAction } from '../_conventions-shared/ConventionDialogs';
import { ConventionSheet } from '../_conventions-shared/ConventionSheet';

const STATUSES: { value: StatusFilter; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'scheduled', label: 'Programate' },
  { value: 'ended', label: 'Încheiate' },
];

export function ConventionsView({ canWrite, modeSwitch }: { canWrite: boolean; modeSwitch: ReactNode }) {
  const list = useLoad((signal) => fetchConventions(signal), []);
  const apartments = useLoad((signal) => fetchSheetApartments(signal), []);
  const utilities = useLoad((signal) => fetchUtilityOptions(signal), []);
  const [filters, setFilters] = useState<ListFilters>(NO_FILTERS);
  const [action, setAction] = useState<ConventionAction>(null);
  const [creating, setCreating] = useState(false);
  const [exporting, setExporting] = useState(false);

  const all = useMemo(() => list.data ?? [], [list.data]);
  const rows = useMemo(() => filterConventions(all, filters), [all, filters]);
  const options = useMemo(() => listOptions(all, filters.building), [all, filters.building]);
  const failed = [list, apartments, utilities].find((l) => l.status === 'error');
  const set = (patch: Partial<ListFilters>) => setFilters((f) => ({ ...f, ...patch }));

  const exportCsv = async () => {
    setExporting(true);
    try {
      const result = await downloadCsv(csvFileName(todayIso()), conventionsCsv(rows));
      if (result !== 'cancelled') toast.ok('Lista convențiilor a fost exportată', exportedText(rows.length));
    } catch (e) {
      toast.error(e, 'Nu am putut exporta lista');
    } finally {
      setExporting(false);
    }
  };

  const ready = apartments.data != null && utilities.data != null;
  const newButton = canWrite && (
    <Button variant="primary" icon={<Icon name="plus" />} disabled={!ready} onClick={() => setCreating(true)}>Convenție nouă</Button>
  );

  const columns: Column<Convention>[] = [
    { key: 'apartment', label: 'Apartament', width: 262, sample: 'Ap. 12 · Bloc Demo · Scara A', identity: true, priority: 'essential', cell: (c) => apartmentLabel(c.apartment), sortValue: (c) => c.apartment?.number ?? '' },
    { key: 'utility', label: 'Utilitate', width: 130, priority: 'high', cell: (c) => c.utilityName ?? '—', sortValue: (c) => c.utilityName ?? '' },
    {
      key: 'rule', label: 'Regulă', width: 220, grow: true, priority: 'high',
      cell: (c) => <span title={ruleLabel(c)}>{ruleDescription(c)} {c.isAuto && <Badge tone="info">auto</Badge>}</span>,
    },
    {
      key: 'quantity', label: 'Luna curentă', shortLabel: 'Cantitate', width: 130, numeric: true, priority: 'high',
      headerTitle: 'Cantitatea rezultată pentru luna curentă (dacă apartamentul nu are citire)',
      cell: (c) => (c.referenceQuantity == null ? '—' : `${formatThree(c.referenceQuantity)} ${unitOf(c)}`),
      sortValue: (c) => c.referenceQuantity ?? -1,
    },
    {
      key: 'period', label: 'Perioadă', width: 190, sample: 'noi. 2025 – nedefinit', priority: 'normal',
      cell: (c) => `${c.validFrom ? monthText(c.validFrom) : '…'} – ${monthText(c.validUntil)}`, sortValue: (c) => c.validFrom ?? '',
    },
    { key: 'status', label: 'Stare', width: 116, priority: 'high', cell: (c) => <StatusPill {...STATUS_PILLS[c.status]} /> },
    {
      key: 'reason', label: 'Motiv / aprobare', shortLabel: 'Motiv', width: 260, grow: true, priority: 'low',
      cell: (c) => (
        <span title={`${c.reason ?? '—'}${c.approvedBy ? ` — Aprobat: ${c.approvedBy}` : ''}`}>
          {c.reason ?? '—'}
          {c.approvedBy && <span className="cs-dim"> · {c.approvedBy}</span>}
        </span>
      ),
    },
  ];
  if (canWrite)
    columns.push({
      key: 'actions', label: '', width: 120, minWidth: 112, priority: 'essential',
      cell: (c) => (
        <span className="cs-actions">
          <IconButton size="sm" variant="ghost" label="Modifică convenția" icon={<Icon name="edit" />} onClick={() => setAction({ kind: 'edit', convention: c })} />
          {c.status !== 'ended' && <IconButton size="sm" variant="ghost" label="Încheie" icon={<Icon name="calendar" />} onClick={() => setAction({ kind: 'end', convention: c })} />}
          <IconButton size="sm" variant="ghost" label="Șterge convenția" icon={<Icon name="trash" />} onClick={() => setAction({ kind: 'delete', convention: c })} />
        </span>
      ),
    });

  return (
    <Page>
      <PageHeader
        title="Consumuri"
        subtitle="Convențiile de consum: cantitatea facturată apartamentelor fără citire în lună."
        actions={
          <>
            {modeSwitch}
            <Button icon={<Icon name="download" />} disabled={rows.length === 0 || exporting} loading={exporting} onClick={() => void exportCsv()}>Exportă CSV</Button>
            {newButton}
          </>
        }
      />
      {failed ? (
        <ErrorState
          title="Convențiile nu s-au putut încărca"
          error={failed.error}
          onRetry={() => [list, apartments, utilities].forEach((l) => l.status === 'error' && l.reload())}
        />
      ) : list.status === 'loading' && !list.data ? (
        <SkeletonTable columns={6} rows={8} />
      ) : all.length === 0 ? (
        <EmptyState
          title="Nicio convenție de consum"
          description="O convenție se factorează pentru apartamentele fără contor, cu contor defect sau care n-au transmis citirea. Citirile reale au prioritate mereu."
          actions={newButton || undefined}
        />
      ) : (
        <>
          <FilterBar>
            <Segmented<StatusFilter> ariaLabel="Stare" options={STATUSES} value={filters.status} onChange={(status) => set({ status })} />
            <Select aria-label="Utilitate" placeholder="Toate utilitățile" options={options.utilities} value={filters.utility} onChange={(utility) => set({ utility })} />
            <Select aria-label="Bloc" placeholder="Toate blocurile" options={options.buildings} value={filters.building} onChange={(building) => set({ building, staircase: '' })} />
            {filters.building && (
              <Select aria-label="Scară" placeholder="Toate scările" options={options.staircases} value={filters.staircase} onChange={(staircase) => set({ staircase })} />
            )}
            <SearchField ariaLabel="Caută" placeholder="Apartament, motiv…" value={filters.q} onChange={(q) => set({ q })} />
            {activeFilterCount(filters) > 0 && <Button variant="ghost" onClick={() => setFilters(NO_FILTERS)}>{resetLabel(filters)}</Button>}
          </FilterBar>
          <DataTable<Convention>
            rows={rows}
            columns={columns}
            rowKey={(c) => c.id}
            frozenFirstColumn
            secondaryRow
            ariaLabel="Convenții de consum"
            emptyLabel="Nicio convenție pentru filtrele alese."
          />
          <p className="cs-note">
            Convenția se aplică doar în lunile în care apartamentul nu are nicio citire; o citire reală a lunii are întotdeauna prioritate. Convențiile automate (media ultimelor 6 luni) sunt înlocuite de cele introduse manual.
          </p>
        </>
      )}
      <ConventionActionDialogs action={action} onClose={() => setAction(null)} onSaved={list.reload} />
      {creating && apartments.data && utilities.data && (
        <ConventionSheet
          apartments={apartments.data}
          utilities={utilities.data}
          onClose={() => setCreating(false)}
          onCreated={list.reload}
        />
      )}
    </Page>
  );
}
