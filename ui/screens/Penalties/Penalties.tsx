// "Penalizări" (/admin/penalties): the late-payment penalties per apartment and
// bill period, the association's settings, the simulation before a calculation
// and waivers with a saved reason.
import { useEffect, useMemo, useState } from 'react';
import { formatDate, formatLeiRounded, formatMoney, formatMoneyOrDash, formatPercent, pluralRo } from '../../core/format';
import { useAppContext } from '../../core/shell/stores';
import {
  Button,
  DataTable,
  Dialog,
  EmptyState,
  ErrorState,
  Field,
  FilterBar,
  Input,
  Page,
  PageHeader,
  Panel,
  ResultCount,
  SearchField,
  Select,
  StatCard,
  StatusPill,
  Switch,
  toast,
  type Column,
} from '../../core/toolkit';
import { fetchPenalties, fetchTenantPenaltySettings, saveTenantSettings, waive } from './penalties.data';
import {
  canWaive,
  checkSettings,
  daysText,
  formOf,
  penaltiesNoun,
  readPenalty,
  readSettings,
  readSummary,
  reasonValid,
  REASON_ERROR,
  settingsBody,
  skippedText,
  STATE_VIEW,
  waivableIds,
  waiverSubject,
  type PenaltyRow,
  type SettingsForm,
  type Summary,
} from './penalties.logic';
import { SimulationDialog } from './SimulationDialog';
import './penalties.css';

type StatusFilter = '' | 'active' | 'waived';

interface ListState {
  rows: PenaltyRow[];
  total: number;
  page: number;
  lastPage: number;
  summary: Summary;
}

export default function Penalties() {
  const ctx = useAppContext();
  const tenantId = ctx.tenantId;

  const [searchInput, setSearchInput] = useState('');
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<StatusFilter>('');
  const [page, setPage] = useState(1);
  const [attempt, setAttempt] = useState(0);
  const [list, setList] = useState<ListState | null>(null);
  const [listError, setListError] = useState<unknown>(null);
  const [loading, setLoading] = useState(true);
  const [selected, setSelected] = useState<Set<string | number>>(new Set());

  const [stored, setStored] = useState<SettingsForm | null>(null);
  const [edited, setEdited] = useState<SettingsForm | null>(null);
  const [saving, setSaving] = useState(false);

  const [simOpen, setSimOpen] = useState(false);
  const [waiveRows, setWaiveRows] = useState<PenaltyRow[] | null>(null);
  const [reason, setReason] = useState('');
  const [reasonTouched, setReasonTouched] = useState(false);
  const [waiving, setWaiving] = useState(false);

  // Typing waits 300 ms, then searches from the first page.
  useEffect(() => {
    const t = window.setTimeout(() => {
      setSearch(searchInput);
      setPage(1);
    }, 300);
    return () => window.clearTimeout(t);
  }, [searchInput]);

  useEffect(() => {
    const ctrl = new AbortController();
    setLoading(true);
    setListError(null);
    fetchPenalties(page, status, search, ctrl.signal).then(
      (answer) => {
        if (ctrl.signal.aborted) return;
        setList({
          rows: answer.data.map(readPenalty).filter((r): r is PenaltyRow => r !== null),
          total: answer.total,
          page: answer.currentPage,
          lastPage: answer.lastPage,
          summary: readSummary(answer.summary),
        });
        setLoading(false);
      },
      (err) => {
        if (ctrl.signal.aborted) return;
        setListError(err);
        setLoading(false);
      },
    );
    return () => ctrl.abort();
  }, [page, status, search, attempt, tenantId]);

  useEffect(() => {
    if (!tenantId) {
      setStored(null);
      return;
    }
    const ctrl = new AbortController();
    fetchTenantPenaltySettings(tenantId, ctrl.signal).then(
      (raw) => { if (!ctrl.signal.aborted) setStored(formOf(readSettings(raw))); },
      () => { if (!ctrl.signal.aborted) setStored(formOf(readSettings(undefined))); },
    );
    return () => ctrl.abort();
  }, [tenantId, attempt]);

  const reload = () => setAttempt((n) => n + 1);
  const form = edited ?? stored;
  const checked = form ? checkSettings(form) : null;
  const edit = (patch: Partial<SettingsForm>) => setEdited((f) => ({ ...(f ?? stored!), ...patch }));

  const saveSettings = async () => {
    if (!tenantId || !form || saving) return;
    const result = checkSettings(form);
    if (!result.values) {
      toast.warn('Setările nu sunt valide', 'Corectează valorile marcate înainte de salvare.');
      return;
    }
    setSaving(true);
    try {
      const answer = await saveTenantSettings(tenantId, settingsBody(result.values));
      toast.ok(typeof answer?.message === 'string' && answer.message ? answer.message : 'Setările de penalizare au fost salvate.');
      setEdited(null);
      reload();
    } catch (err) {
      toast.error(err, 'Setările nu au fost salvate');
    } finally {
      setSaving(false);
    }
  };

  const rows = list?.rows ?? [];
  const selectedIds = waivableIds(rows, new Set([...selected].map(String)));
  const filtered = status !== '' || search.trim() !== '';

  const openWaiver = (target: PenaltyRow[]) => {
    const usable = target.filter(canWaive);
    if (usable.length === 0) return;
    setWaiveRows(usable);
    setReasonTouched(false);
  };

  const runWaive = async () => {
    if (!waiveRows || waiving || !reasonValid(reason)) {
      setReasonTouched(true);
      return;
    }
    setWaiving(true);
    try {
      const answer = await waive(waiveRows.map((r) => r.id), reason);
      toast.ok(typeof answer?.message === 'string' && answer.message ? answer.message : 'Penalizările au fost scutite.', skippedText(answer?.skipped) ?? undefined);
      setWaiveRows(null);
      setReason('');
      setSelected(new Set());
      reload();
    } catch (err) {
      toast.error(err, 'Serverul a refuzat modificarea');
    } finally {
      setWaiving(false);
    }
  };

  const columns: Column<PenaltyRow>[] = useMemo(() => [
    { key: 'apartment', header: 'Apartament', identity: true, width: 110, sample: 'Ap. 100', sortValue: (r) => r.apartment, cell: (r) => `Ap. ${r.apartment}` },
    { key: 'period', header: 'Perioadă', width: 130, sample: 'Septembrie 2025', sortValue: (r) => r.period, cell: (r) => r.period },
    { key: 'due', header: 'Sumă datorată', shortLabel: 'Datorat', numeric: true, width: 120, sample: '9.999,99', priority: 'normal', sortValue: (r) => r.due, cell: (r) => formatMoneyOrDash(r.due) },
    { key: 'days', header: 'Zile întârziere', shortLabel: 'Zile', numeric: true, width: 110, sample: '120 de zile', priority: 'normal', sortValue: (r) => r.days, cell: (r) => daysText(r.days) },
    { key: 'rate', header: 'Cotă zilnică', shortLabel: 'Cotă', numeric: true, width: 100, sample: '0,20%', priority: 'low', sortValue: (r) => r.rate, cell: (r) => formatPercent(r.rate, 2) },
    { key: 'calculated', header: 'Calculată', numeric: true, width: 110, sample: '999,99', sortValue: (r) => r.calculated, cell: (r) => formatMoney(r.calculated) },
    { key: 'applied', header: 'Aplicată', numeric: true, width: 110, sample: '999,99', priority: 'high', sortValue: (r) => r.applied, cell: (r) => formatMoneyOrDash(r.applied) },
    { key: 'state', header: 'Stare', width: 130, sample: 'Neclasificată', priority: 'high', sortValue: (r) => STATE_VIEW[r.state].label, cell: (r) => <StatusPill label={STATE_VIEW[r.state].label} tone={STATE_VIEW[r.state].tone} /> },
    { key: 'at', header: 'Calculată la', shortLabel: 'Data', width: 110, sample: '00.00.0000', priority: 'low', sortValue: (r) => r.calculatedAt, cell: (r) => formatDate(r.calculatedAt || null) },
    {
      key: 'actions', header: 'Acțiuni', width: 110, grow: true,
      cell: (r) => <Button size="sm" variant="ghost" disabled={!canWaive(r)} onClick={(e) => { e.stopPropagation(); openWaiver([r]); }}>Scutește</Button>,
    },
  ], []);

  let body;
  if (listError) body = <ErrorState title="Nu am putut încărca penalizările" error={listError} onRetry={reload} />;
  else if (!loading && rows.length === 0 && !filtered) {
    body = (
      <EmptyState
        title="Nu există penalizări"
        description="Nu sunt penalizări calculate. Rulează simularea ca să vezi ce ar produce calcularea, înainte să salvezi ceva."
        actions={<Button variant="primary" onClick={() => setSimOpen(true)}>Simulează și calculează</Button>}
      />
    );
  } else if (!loading && rows.length === 0) {
    body = (
      <EmptyState
        title="Nicio penalizare nu se potrivește"
        description="Filtrele curente nu găsesc niciun rând."
        actions={<Button onClick={() => { setSearchInput(''); setSearch(''); setStatus(''); setPage(1); }}>Șterge filtrele</Button>}
      />
    );
  } else {
    body = (
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={(r) => r.id}
        loading={loading && rows.length === 0}
        frozenFirstColumn
        selectable
        selected={selected}
        onSelectionChange={setSelected}
        tieBreak={(a, b) => a.apartment.localeCompare(b.apartment, 'ro', { numeric: true })}
        secondaryRow
        ariaLabel="Penalizările asociației"
        className="pn-grid"
      />
    );
  }

  const summary = list?.summary;
  const settingsDisabled = !tenantId || !form || !form.enabled;

  return (
    <Page className="pn-screen">
      <PageHeader
        title="Penalizări"
        subtitle="Penalizările de întârziere calculate pe apartamente, cu simulare înainte de aplicare, setările asociației și scutire cu motiv salvat."
        actions={
          <>
            <Button onClick={reload}>Actualizează</Button>
            <Button variant="primary" onClick={() => setSimOpen(true)}>Simulează și calculează</Button>
          </>
        }
      />

      <div className="pn-figures">
        <StatCard label="Sumă datorată" value={formatLeiRounded(summary?.overdueTotal ?? 0)} hint="Baza pe care s-au calculat penalizările (toate rândurile filtrate)" loading={!list} />
        <StatCard
          label="Penalizări calculate"
          value={<span className="pn-warn">{formatLeiRounded(summary?.totalAmount ?? 0)}</span>}
          hint={`${summary?.totalCount ?? 0} ${penaltiesNoun(summary?.totalCount ?? 0)} în total`}
          loading={!list}
        />
        <StatCard
          label="Penalizări aplicate"
          value={<span className="pn-ok">{formatLeiRounded(summary?.activeAmount ?? 0)}</span>}
          hint={`${summary?.activeCount ?? 0} active · ${summary?.waivedCount ?? 0} scutite (${formatMoney(summary?.waivedAmount ?? 0)} lei)`}
          loading={!list}
        />
      </div>

      <Panel title="Setările de penalizare ale asociației" subtitle="Cota zilnică, zilele de grație și plafonul legal folosite la următoarea recalculare.">
        {!tenantId ? (
          <p className="pn-dim">API-ul nu permite editarea setărilor pentru asociația curentă.</p>
        ) : (
          <form className="pn-settings" noValidate onSubmit={(e) => { e.preventDefault(); void saveSettings(); }}>
            <Field label="Penalizări automate" hint="Se aplică la întârzierile la plată.">
              <Switch checked={form?.enabled ?? true} disabled={!form} onChange={(enabled) => edit({ enabled })} ariaLabel="Penalizări automate" />
            </Field>
            <Field label="Cotă zilnică" error={checked?.errors.rate}>
              <Input value={form?.rate ?? ''} suffix="%" numeric width={130} disabled={settingsDisabled} onChange={(e) => edit({ rate: e.target.value })} />
            </Field>
            <Field label="Zile de grație" error={checked?.errors.grace}>
              <Input value={form?.grace ?? ''} suffix="zile" numeric width={130} disabled={settingsDisabled} onChange={(e) => edit({ grace: e.target.value })} />
            </Field>
            <Field label="Plafon" error={checked?.errors.cap}>
              <Input value={form?.cap ?? ''} suffix="%" numeric width={130} disabled={settingsDisabled} onChange={(e) => edit({ cap: e.target.value })} />
            </Field>
            <Button type="submit" variant="primary" loading={saving} disabled={!form || !checked?.values}>Salvează setările</Button>
          </form>
        )}
      </Panel>

      <FilterBar
        end={
          <span className="pn-filters-end">
            {selectedIds.length > 0 && (
              <Button variant="secondary" onClick={() => openWaiver(rows.filter((r) => selectedIds.includes(r.id)))}>
                Scutește {selectedIds.length} {pluralRo(selectedIds.length, 'selectată', 'selectate', 'selectate')}
              </Button>
            )}
            {list && <ResultCount shown={rows.length} total={list.total} noun={penaltiesNoun(list.total)} />}
          </span>
        }
      >
        <Field label="Caută" inline>
          <SearchField value={searchInput} onChange={setSearchInput} placeholder="Număr apartament…" ariaLabel="Caută" />
        </Field>
        <Field label="Stare" inline>
          <Select
            value={status}
            placeholder="Toate stările"
            options={[{ value: 'active', label: 'Aplicate' }, { value: 'waived', label: 'Scutite' }]}
            onChange={(v) => { setStatus(v as StatusFilter); setPage(1); setSelected(new Set()); }}
            width={160}
          />
        </Field>
      </FilterBar>

      {body}

      {list && list.lastPage > 1 && (
        <div className="pn-pager">
          <span>Pagina {list.page} din {list.lastPage}</span>
          <Button size="sm" disabled={list.page <= 1 || loading} onClick={() => setPage((p) => p - 1)}>Anterioară</Button>
          <Button size="sm" disabled={list.page >= list.lastPage || loading} onClick={() => setPage((p) => p + 1)}>Următoarea</Button>
        </div>
      )}

      {simOpen && <SimulationDialog onClose={() => setSimOpen(false)} onApplied={() => { setSimOpen(false); reload(); }} />}

      <Dialog
        open={waiveRows !== null}
        onClose={() => { if (!waiving) setWaiveRows(null); }}
        closeOnBackdrop={!waiving}
        title="Scutești penalizările?"
        subtitle="Scutirea scade datoria apartamentului. Motivul se salvează și apare în jurnalul de audit."
        onSubmit={() => void runWaive()}
        footer={
          <>
            <Button onClick={() => setWaiveRows(null)} disabled={waiving}>Renunță</Button>
            <Button type="submit" variant="primary" loading={waiving} disabled={!reasonValid(reason)}>Confirmă scutirea</Button>
          </>
        }
      >
        {waiveRows && <p className="pn-subject">{waiverSubject(waiveRows)}</p>}
        <Field label="Motiv" required error={(reasonTouched || reason.length > 0) && !reasonValid(reason) ? REASON_ERROR : undefined}>
          <Input value={reason} placeholder="Ex.: hotărârea AG nr. …" autoFocus onChange={(e) => setReason(e.target.value)} onBlur={() => setReasonTouched(true)} disabled={waiving} />
        </Field>
      </Dialog>
    </Page>
  );
}
