// Sections and groups (/admin/apartment-groups): the distribution areas beyond building and staircase,
// where a month's distribution lines use them, their apartments, moves between them, the editor and
// deletion.
import { useEffect, useMemo, useRef, useState } from 'react';
import { MONTH_NAMES } from '../../core/format';
import { usePermissions } from '../../core/shell/stores';
import {
  Badge,
  Button,
  ConfirmDialog,
  DataTable,
  EmptyState,
  ErrorState,
  FilterBar,
  Icon,
  IconButton,
  Page,
  PageHeader,
  ResultCount,
  SearchField,
  Select,
  StatusPill,
  toast,
  type Column,
} from '../../core/toolkit';
import { readApartmentChoice, sortChoices, type ApartmentChoice } from '../_association-shared/apartmentChoices';
import { useSlashFocus } from '../_association-shared/useSlashFocus';
import { AreaEditor } from './AreaEditor';
import { AreaSheet } from './AreaSheet';
import { deleteArea, fetchApartments, fetchAreas, fetchOverview, updateArea } from './apartmentGroups.data';
import {
  EMPTY_FILTERS,
  areasNoun,
  deletedToast,
  filterAreas,
  kindArticle,
  kindLabel,
  kindOptions,
  movedToast,
  numbersPreview,
  planMove,
  previousMonth,
  readArea,
  usageByArea,
  usageText,
  yearOptions,
  type Area,
  type AreaKind,
  type Filters,
  type KindFilter,
  type Usage,
} from './apartmentGroups.logic';
import './apartmentGroups.css';

const WRITERS = ['admin', 'president', 'accountant'];
const NO_USAGE: Usage[] = [];

type Editing = { area: Area | null; kind: AreaKind } | null;

export default function ApartmentGroups() {
  const { gate } = usePermissions();
  const canWrite = gate.isPlatformAdmin || WRITERS.includes(gate.role ?? '');
  const [areas, setAreas] = useState<Area[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [apartments, setApartments] = useState<ApartmentChoice[]>([]);
  const [period, setPeriod] = useState(() => previousMonth(new Date()));
  const [usage, setUsage] = useState<Map<string, Usage[]>>(new Map());
  const [filters, setFilters] = useState<Filters>(EMPTY_FILTERS);
  const [openId, setOpenId] = useState<string | null>(null);
  const [editing, setEditing] = useState<Editing>(null);
  const [removing, setRemoving] = useState<Area | null>(null);
  const [busy, setBusy] = useState(false);
  const searchBox = useRef<HTMLDivElement>(null);
  useSlashFocus(searchBox);

  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchAreas(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setAreas(rows.map(readArea).filter((a): a is Area => a !== null)); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    fetchApartments(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setApartments(sortChoices(rows.map(readApartmentChoice).filter((a): a is ApartmentChoice => a !== null))); },
      () => { if (!ctrl.signal.aborted) setApartments([]); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  // The month's distribution lines; a failure shows no usage rather than an error.
  useEffect(() => {
    const ctrl = new AbortController();
    fetchOverview(period.year, period.month, ctrl.signal).then(
      (answer) => { if (!ctrl.signal.aborted) setUsage(usageByArea(answer)); },
      () => { if (!ctrl.signal.aborted) setUsage(new Map()); },
    );
    return () => ctrl.abort();
  }, [period, attempt]);

  const reload = () => setAttempt((n) => n + 1);
  const all = areas ?? [];
  const shown = useMemo(() => filterAreas(all, filters), [all, filters]);
  const open = openId ? all.find((a) => a.id === openId) ?? null : null;
  const filterCount = (filters.search.trim() ? 1 : 0) + (filters.kind ? 1 : 0);

  const move = async (source: Area, target: Area, ids: string[]) => {
    if (busy) return;
    setBusy(true);
    const plan = planMove(target.apartmentIds, source.apartmentIds, ids);
    let entered = false;
    try {
      await updateArea(target.id, { apartment_ids: plan.targetIds });
      entered = true;
      await updateArea(source.id, { apartment_ids: plan.sourceIds });
      toast.ok(movedToast(ids.length, target.name));
    } catch (err) {
      if (entered) {
        // The first write stood: say exactly what was saved and what was not.
        toast.error(err, `Apartamentele au intrat în „${target.name}", dar nu au ieșit din „${source.name}"`);
      } else {
        toast.error(err, 'Mutarea nu a reușit');
      }
    } finally {
      setBusy(false);
      reload();
    }
  };

  const remove = async () => {
    if (!removing || busy) return;
    setBusy(true);
    try {
      await deleteArea(removing.id);
      toast.ok(deletedToast(removing));
      if (openId === removing.id) setOpenId(null);
      reload();
    } catch (err) {
      toast.error(err, 'Ștergerea nu a reușit');
    } finally {
      setBusy(false);
      setRemoving(null);
    }
  };

  const columns: Column<Area>[] = useMemo(() => [
    {
      key: 'name', header: 'Denumire', identity: true, width: 220, grow: true, sample: 'Grup uscătorie',
      sortValue: (a) => a.name,
      cell: (a) => (
        <span className="grp-name">
          <span className="grp-name__main">{a.name}</span>
          <span className="grp-name__sub">{numbersPreview(a)}</span>
        </span>
      ),
    },
    {
      key: 'kind', header: 'Tip', priority: 'high', width: 110, sample: 'Tronson ··',
      sortValue: (a) => kindLabel(a.kind),
      cell: (a) => <Badge tone={a.kind === 'section' ? 'info' : 'neutral'}>{kindLabel(a.kind)}</Badge>,
    },
    {
      key: 'count', header: 'Apartamente', shortLabel: 'Ap.', width: 118, numeric: true, sample: '9.999', descFirst: true,
      sortValue: (a) => a.apartmentIds.length, cell: (a) => a.apartmentIds.length,
    },
    {
      key: 'usage', header: 'Folosit la', priority: 'normal', width: 230, grow: true,
      sortValue: (a) => (usage.get(a.id) ?? NO_USAGE).length,
      cell: (a) => {
        const lines = usage.get(a.id) ?? NO_USAGE;
        return lines.length === 0 ? <span className="grp-muted">—</span> : lines.map(usageText).join(' · ');
      },
    },
    {
      key: 'state', header: 'Stare', priority: 'essential', width: 120, sample: '· Activ ··',
      cell: (a) => <StatusPill label={a.apartmentIds.length > 0 ? 'Activ' : 'Gol'} tone={a.apartmentIds.length > 0 ? 'ok' : 'warn'} />,
    },
    {
      key: 'actions', header: '', priority: 'essential', width: 92, sample: '·········',
      cell: (a) => canWrite && (
        <span className="grp-actions">
          <IconButton size="sm" label="Modifică" icon={<Icon name="edit" />} onClick={() => setEditing({ area: a, kind: a.kind })} />
          <IconButton size="sm" label="Șterge" icon={<Icon name="trash" />} onClick={() => setRemoving(a)} />
        </span>
      ),
    },
  ], [usage, canWrite]);

  const newButtons = canWrite && (
    <>
      <Button icon={<Icon name="plus" />} disabled={apartments.length === 0} onClick={() => setEditing({ area: null, kind: 'section' })}>Tronson nou</Button>
      <Button variant="primary" icon={<Icon name="plus" />} disabled={apartments.length === 0} onClick={() => setEditing({ area: null, kind: 'group' })}>Grup nou</Button>
    </>
  );

  let body;
  if (error && areas === null) {
    body = <ErrorState title="Nu am putut încărca tronsoanele și grupurile" error={error} onRetry={reload} />;
  } else if (areas !== null && areas.length === 0) {
    body = (
      <EmptyState
        title="Nicio arie de repartizare"
        description="Blocurile și scările există deja ca arii, fără să le definești aici. Un tronson e util când asociația are mai multe corpuri de clădire; un grup, când o cheltuială privește doar o parte din apartamente."
        actions={newButtons}
      />
    );
  } else if (areas !== null && shown.length === 0) {
    body = (
      <EmptyState
        title="Nicio arie nu se potrivește"
        description={`Asociația are ${areas.length} ${areasNoun(areas.length)}, dar filtrele curente le ascund pe toate.`}
        actions={<Button onClick={() => setFilters(EMPTY_FILTERS)}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <DataTable
        rows={shown}
        columns={columns}
        rowKey={(a) => a.id}
        loading={areas === null}
        onRowClick={(a) => setOpenId(a.id)}
        activeRowKey={openId}
        ariaLabel="Tronsoane și grupuri"
      />
    );
  }

  const today = new Date();
  return (
    <Page className="grp-page">
      <PageHeader
        title="Tronsoane și grupuri"
        subtitle="Ariile de repartizare de dincolo de bloc și scară: un tronson e un corp de clădire, un grup e orice mulțime de apartamente pe care cade o cheltuială anume."
        actions={<><Button icon={<Icon name="refresh" />} onClick={reload}>Reîncarcă</Button>{newButtons}</>}
      />
      <FilterBar
        activeCount={filterCount}
        onReset={() => setFilters(EMPTY_FILTERS)}
        end={areas && <ResultCount shown={shown.length} total={areas.length} noun={areasNoun(areas.length)} />}
      >
        <div ref={searchBox}>
          <SearchField
            value={filters.search}
            onChange={(search) => setFilters((f) => ({ ...f, search }))}
            placeholder="Denumire sau apartament…"
            ariaLabel="Caută"
            shortcutHint="/"
          />
        </div>
        <Select aria-label="Tip" value={filters.kind} options={kindOptions(all)} onChange={(kind) => setFilters((f) => ({ ...f, kind: kind as KindFilter }))} width={170} />
        <span className="grp-period" aria-label="Folosit în">
          <span className="grp-period__label">Folosit în</span>
          <Select
            aria-label="Luna"
            value={String(period.month)}
            options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))}
            onChange={(m) => setPeriod((p) => ({ ...p, month: Number(m) }))}
            width={140}
          />
          <Select
            aria-label="Anul"
            value={String(period.year)}
            options={yearOptions(today).map((y) => ({ value: String(y), label: String(y) }))}
            onChange={(y) => setPeriod((p) => ({ ...p, year: Number(y) }))}
            width={100}
          />
        </span>
      </FilterBar>
      {body}
      {open && (
        <AreaSheet
          area={open}
          areas={all}
          usage={usage.get(open.id) ?? NO_USAGE}
          moving={busy}
          canWrite={canWrite}
          onClose={() => setOpenId(null)}
          onEdit={(area) => setEditing({ area, kind: area.kind })}
          onDelete={setRemoving}
          onMove={(source, target, ids) => void move(source, target, ids)}
        />
      )}
      {editing && (
        <AreaEditor
          area={editing.area}
          kind={editing.kind}
          apartments={apartments}
          onClose={() => setEditing(null)}
          onSaved={() => {
            setEditing(null);
            reload();
          }}
        />
      )}
      <ConfirmDialog
        open={removing !== null}
        tone="danger"
        title="Ștergi aria?"
        message={
          removing && (
            <>
              <p className="grp-confirm__q">{`Ștergi ${kindArticle(removing.kind)} „${removing.name}"?`}</p>
              <p className="grp-confirm__m">Liniile de repartizare care îl folosesc ca arie nu vor mai găsi apartamente, iar cheltuiala lor va rămâne nerepartizată.</p>
            </>
          )
        }
        confirmLabel="Șterge"
        busy={busy}
        onConfirm={() => void remove()}
        onClose={() => setRemoving(null)}
      />
    </Page>
  );
}
