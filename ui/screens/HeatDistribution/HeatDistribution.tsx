// "Repartizare căldură" (/finance/heat-distribution): the heat configurations, their figures and
// monthly calculations, the configuration dialog, the month's calculation and the calculation sheet.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { formatDate, formatInteger, formatMoney, formatMoneyOrDash, formatPeriod, formatQuantity } from '../../core/format';
import { usePermissions } from '../../core/shell/stores';
import {
  Badge, Button, DataTable, EmptyState, ErrorState, Icon, Page, PageHeader, Panel, Skeleton, SkeletonTable, StatCard, Tabs,
  type Column,
} from '../../core/toolkit';
import { CalculateDialog } from './CalculateDialog';
import { CalculationSheet } from './CalculationSheet';
import { ConfigDialog } from './ConfigDialog';
import { methodInfo, methodLabel, methodShort } from './heatCatalogue';
import { fetchCalculations, fetchConfig, fetchConfigs, fetchRegister, probePreview } from './heatDistribution.data';
import {
  apartmentsHint, calculationsSubtitle, detectEngine, readCalculation, readConfig, readRegisterApartment, sortCalculations,
  tabLabel, apartmentLabelOf,
  type Calculation, type Engine, type HeatConfig, type RegisterApartment,
} from './heatDistribution.logic';
import './heatDistribution.css';

const WRITERS = new Set(['admin', 'president', 'accountant']);

type DialogState = { kind: 'config'; config: HeatConfig | null } | { kind: 'calculate' } | null;

export default function HeatDistribution() {
  const { gate } = usePermissions();
  const canWrite = gate.isPlatformAdmin || (!!gate.role && WRITERS.has(gate.role));
  const [configs, setConfigs] = useState<HeatConfig[] | null>(null);
  const [engine, setEngine] = useState<Engine>('current');
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [detail, setDetail] = useState<HeatConfig | null>(null);
  const [calculations, setCalculations] = useState<Calculation[] | null>(null);
  const [calcError, setCalcError] = useState<unknown>(null);
  const [register, setRegister] = useState<RegisterApartment[]>([]);
  const [registerLoaded, setRegisterLoaded] = useState(false);
  const [dialog, setDialog] = useState<DialogState>(null);
  const [openCalc, setOpenCalc] = useState<Calculation | null>(null);
  const [pendingOpen, setPendingOpen] = useState<string | null>(null);

  // The configurations and the engine in use; a newer load drops the older one.
  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchConfigs(ctrl.signal).then(
      async ({ configs: raw, engineVersion }) => {
        const list = raw.map(readConfig);
        const probe = engineVersion == null && list.length === 0 ? await probePreview() : null;
        if (ctrl.signal.aborted) return;
        setEngine(detectEngine(engineVersion, list, probe));
        setConfigs(list);
      },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  // The register gives the apartments' labels and the lines of a new configuration.
  useEffect(() => {
    const ctrl = new AbortController();
    fetchRegister(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) { setRegister(rows.map(readRegisterApartment)); setRegisterLoaded(true); } },
      () => { if (!ctrl.signal.aborted) setRegisterLoaded(true); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  // A selection that disappears falls back to the first configuration.
  const selected = useMemo(() => {
    if (!configs || configs.length === 0) return null;
    return configs.find((c) => c.id === selectedId) ?? configs[0];
  }, [configs, selectedId]);

  useEffect(() => {
    if (!selected) return;
    const ctrl = new AbortController();
    setCalculations(null);
    setCalcError(null);
    setDetail(null);
    Promise.all([fetchConfig(selected.id, ctrl.signal), fetchCalculations(selected.id, ctrl.signal)]).then(
      ([raw, calcs]) => {
        if (ctrl.signal.aborted) return;
        setDetail(readConfig(raw));
        const list = sortCalculations(calcs.map(readCalculation));
        setCalculations(list);
        if (pendingOpen) {
          setOpenCalc(list.find((c) => c.id === pendingOpen) ?? null);
          setPendingOpen(null);
        }
      },
      (err) => { if (!ctrl.signal.aborted) setCalcError(err); },
    );
    return () => ctrl.abort();
  }, [selected, attempt]); // eslint-disable-line react-hooks/exhaustive-deps

  const labels = useMemo(() => new Map(register.map((a) => [a.id, apartmentLabelOf(a.number, a.staircase)])), [register]);
  const reload = useCallback(() => setAttempt((n) => n + 1), []);
  const config = detail ?? selected;

  const columns: Column<Calculation>[] = [
    { key: 'period', label: 'Perioadă', identity: true, width: 150, sample: 'Septembrie 2026', cell: (c) => formatPeriod(c.year, c.month), sortValue: (c) => c.year * 12 + c.month, descFirst: true },
    { key: 'cost', label: 'Cost total', numeric: true, width: 130, cell: (c) => formatMoney(c.totalCost) },
    { key: 'energy', label: 'Energie (Gcal)', shortLabel: 'Gcal', numeric: true, width: 120, priority: 'high', cell: (c) => formatQuantity(c.totalEnergy) },
    { key: 'price', label: 'Preț pe Gcal', shortLabel: 'Preț', numeric: true, width: 120, priority: 'normal', cell: (c) => formatMoneyOrDash(c.pricePerGcal) },
    { key: 'connected', label: 'Cost branșate', shortLabel: 'Branșate', numeric: true, width: 130, priority: 'normal', cell: (c) => formatMoney(c.costConnected) },
    { key: 'disconnected', label: 'Cost debranșate', shortLabel: 'Debranșate', numeric: true, width: 130, priority: 'low', cell: (c) => formatMoney(c.costDisconnected) },
    { key: 'common', label: 'Spații comune', shortLabel: 'Comune', numeric: true, width: 130, priority: 'low', cell: (c) => formatMoney(c.costCommon) },
    { key: 'at', label: 'Calculat la', width: 120, priority: 'low', cell: (c) => formatDate(c.calculatedAt) },
  ];

  const header = (
    <PageHeader
      title="Repartizare căldură"
      subtitle="Repartizezi costul încălzirii pe apartamente, după Ordinul ANRE 7/2024 (repartitoare) sau Ordinul 483/2008 (SET): spații comune, apartamente branșate și debranșate."
      actions={(
        <>
          <Button icon={<Icon name="refresh" />} onClick={reload}>Reîmprospătează</Button>
          {canWrite && <Button icon={<Icon name="plus" />} onClick={() => setDialog({ kind: 'config', config: null })}>Configurare nouă</Button>}
          {canWrite && <Button variant="primary" onClick={() => setDialog({ kind: 'calculate' })} disabled={!config || !detail}>Calculează luna</Button>}
        </>
      )}
    />
  );

  let body;
  if (error && configs === null) {
    body = <ErrorState error={error} onRetry={reload} />;
  } else if (configs === null) {
    body = <SkeletonTable columns={6} rows={6} />;
  } else if (configs.length === 0 || !config) {
    body = (
      <EmptyState
        title="Nu ai nicio configurare de căldură"
        description="Configurarea spune cum se împarte căldura: metoda (repartitoare, SET sau alta), datele clădirii și starea fiecărui apartament — branșat, debranșat cu sau fără țevi. Cu ea poți calcula lunar costul pe apartament."
        actions={canWrite && <Button variant="primary" onClick={() => setDialog({ kind: 'config', config: null })}>Creează configurarea</Button>}
      />
    );
  } else {
    const m = methodInfo(config.method);
    const settings = config.settings;
    const zoneText = settings?.temperatureZone === 'cold' ? 'rece' : settings?.temperatureZone === 'temperate' ? 'caldă / temperată' : 'nealeasă';
    body = (
      <>
        {configs.length > 1 && (
          <Tabs
            ariaLabel="Configurări de căldură"
            value={config.id}
            onChange={setSelectedId}
            tabs={configs.map((c, i) => ({ value: c.id, label: tabLabel(c, i, methodShort(c.method)) }))}
          />
        )}
        <div className="heat-figures">
          <StatCard label="Metodă" value={methodShort(config.method)} hint={<>{methodLabel(config.method)} <Badge tone={config.isActive ? 'ok' : 'neutral'}>{config.isActive ? 'Activă' : 'Inactivă'}</Badge></>} />
          {m?.setTotals ? (
            <StatCard label="Suprafață termică" value={formatQuantity(config.totalHeatedArea)} unit="SET" hint="SET asociație, cu scări și subsol" />
          ) : (
            <StatCard
              label="Consum comun"
              value={m?.zone && (settings?.commonPercentMode ?? 'table') === 'table' ? 'din tabel' : `${formatInteger(settings?.commonPercentManual ?? 0)}%`}
              hint={m?.zone ? `Zonă ${zoneText} · anexa 2, Ordin 7/2024` : 'Plătit de toți, pe suprafața utilă'}
            />
          )}
          <StatCard label="Pierdere punct termic" value={`${config.lossPercent.toFixed(1).replace('.', ',')}%`} hint={m?.setTotals ? `Spații comune ${formatQuantity(config.commonAreaSet)} SET` : 'Împărțită ca consum comun'} />
          <StatCard label="Apartamente" value={formatInteger(config.apartmentsCount)} hint={detail ? apartmentsHint(detail.lines) : <Skeleton width={120} />} />
        </div>
        <Panel
          title="Calcule lunare"
          subtitle={calculations ? calculationsSubtitle(calculations.length) : undefined}
          actions={canWrite && <Button size="sm" onClick={() => detail && setDialog({ kind: 'config', config: detail })} disabled={!detail}>Configurare</Button>}
          flush
        >
          {calcError ? (
            <ErrorState error={calcError} onRetry={reload} />
          ) : calculations && calculations.length === 0 ? (
            <EmptyState
              title="Nu s-a calculat nicio lună"
              description="Introdu energia și costul din factura de căldură ca să vezi cât revine fiecărui apartament."
              actions={canWrite && <Button variant="primary" onClick={() => setDialog({ kind: 'calculate' })} disabled={!detail}>Calculează luna</Button>}
            />
          ) : (
            <DataTable
              rows={calculations ?? []}
              loading={calculations === null}
              columns={columns}
              rowKey={(c) => c.id}
              onRowClick={(c) => setOpenCalc(c)}
              ariaLabel="Calculele de repartizare a căldurii"
            />
          )}
        </Panel>
      </>
    );
  }

  return (
    <Page className="heat-page">
      {header}
      {body}
      {dialog?.kind === 'config' && (
        <ConfigDialog
          config={dialog.config}
          engine={engine}
          register={register}
          labels={labels}
          onClose={() => setDialog(null)}
          onSaved={(id) => { setDialog(null); setSelectedId(id); reload(); }}
        />
      )}
      {dialog?.kind === 'calculate' && detail && (
        <CalculateDialog
          config={detail}
          engine={engine}
          calculations={calculations ?? []}
          labels={labels}
          onClose={() => setDialog(null)}
          onDone={(id) => { setDialog(null); setPendingOpen(id); reload(); }}
        />
      )}
      {openCalc && <CalculationSheet calculation={openCalc} labels={labels} labelsLoading={!registerLoaded} onClose={() => setOpenCalc(null)} />}
    </Page>
  );
}
