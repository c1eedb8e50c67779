// A split of the heat invoice as the service computed it: warnings, parameters, components, the
// reconciliation, the per-apartment grid and the explanation of one apartment. Shared by the live
// preview and the calculation sheet.
import { memo, useMemo, useState } from 'react';
import { compareApartmentNumbers, formatMoney, formatQuantity, toNumber } from '../../core/format';
import { DataTable, type Column } from '../../core/toolkit';
import { toneColor } from '../../core/toolkit/tones';
import { COMPONENTS, legalRef, stateInfo, type ComponentKey, type RefKey } from './heatCatalogue';
import { SEVERITY_LABEL, percentChip, reconciliationView, shareOf, type Severity } from './heatDistribution.logic';

type Raw = Record<string, unknown>;
const obj = (v: unknown): Raw => (typeof v === 'object' && v !== null && !Array.isArray(v) ? (v as Raw) : {});

export interface ResultLine {
  id: string;
  label: string;
  sort: string;
  status: string;
  units: number | null;
  estimated: boolean;
  energyShare: number;
  costShare: number;
  energy: Partial<Record<ComponentKey, number>>;
  cost: Partial<Record<ComponentKey, number>>;
  notes: string[];
}

function readResultLine(raw: Raw, labels: Map<string, string>): ResultLine {
  const id = String(raw.apartment_id ?? '');
  const status = typeof raw.status === 'string' ? raw.status : raw.is_connected === false || raw.is_connected === 0 ? 'disconnected_pipes' : 'connected';
  const label = labels.get(id) ?? (typeof raw.label === 'string' && raw.label ? raw.label : 'Apartament necunoscut');
  const num = /Ap\. ([^ ·]+)/.exec(label)?.[1] ?? '';
  const map = (v: unknown) => Object.fromEntries(Object.entries(obj(v)).map(([k, x]) => [k, toNumber(x)])) as Partial<Record<ComponentKey, number>>;
  return {
    id, label, sort: num, status,
    units: raw.units == null ? null : toNumber(raw.units),
    estimated: raw.estimated === true,
    energyShare: toNumber(raw.energy_share),
    costShare: toNumber(raw.cost_share),
    energy: map(raw.energy),
    cost: map(raw.cost),
    notes: Array.isArray(raw.notes) ? raw.notes.map(String) : [],
  };
}

const SEVERITY_ORDER: Record<string, number> = { error: 0, warn: 1, info: 2 };

function HeatResultView({ data, labels, unit, readsConsumption, gridTitle, dimmed }: {
  data: Raw;
  labels: Map<string, string>;
  unit: string;
  readsConsumption: boolean;
  gridTitle: string;
  dimmed?: boolean;
}) {
  const [selected, setSelected] = useState<string | null>(null);
  const lines = useMemo(
    () => (Array.isArray(data.per_apartment) ? data.per_apartment.map((r) => readResultLine(obj(r), labels)) : [])
      .sort((a, b) => compareApartmentNumbers(a.sort, b.sort)),
    [data, labels],
  );
  const parameters = obj(data.parameters);
  const totals = obj(data.totals);
  const energyTotals = obj(totals.energy);
  const costTotals = obj(totals.cost);
  const reconciliation = obj(data.reconciliation);
  const warnings = (Array.isArray(data.warnings) ? data.warnings.map(obj) : [])
    .sort((a, b) => (SEVERITY_ORDER[String(a.severity)] ?? 3) - (SEVERITY_ORDER[String(b.severity)] ?? 3));
  const components = COMPONENTS.filter((c) => toNumber(energyTotals[c.key]) !== 0 || toNumber(costTotals[c.key]) !== 0);
  const lineComponents = COMPONENTS.filter((c) => lines.some((l) => (l.cost[c.key] ?? 0) !== 0));
  const totalUnits = lines.reduce((s, l) => s + (l.units ?? 0), 0);
  const view = reconciliationView(toNumber(reconciliation.total_cost), toNumber(reconciliation.difference_cost));

  const chips: { label: string; value: string; ref?: RefKey }[] = [];
  const p = (k: string) => (parameters[k] == null ? null : toNumber(parameters[k]));
  if (p('common_percent') != null) chips.push({ label: 'Consum comun', value: percentChip(p('common_percent')!), ref: 'common' });
  if (p('disconnection_degree') != null) chips.push({ label: 'Grad de deconectare', value: percentChip(p('disconnection_degree')!), ref: 'disconnected' });
  if (parameters.temperature_zone) chips.push({ label: 'Zonă', value: parameters.temperature_zone === 'cold' ? 'rece' : 'caldă / temperată', ref: 'zone' });
  if (parameters.month_band) chips.push({ label: 'Luni în tabel', value: String(parameters.month_band) });
  if (p('X1') != null) chips.push({ label: 'X1 branșate', value: percentChip(p('X1')! * 100), ref: 'SET' });
  if ((p('X2') ?? 0) > 0) chips.push({ label: 'X2 țevi debranșați', value: percentChip(p('X2')! * 100), ref: 'SET pipes' });
  if (p('X3') != null) chips.push({ label: 'X3 spații comune', value: percentChip(p('X3')! * 100), ref: 'SET' });
  if ((p('X4') ?? 0) > 0) chips.push({ label: 'X4 comerciale', value: percentChip(p('X4')! * 100), ref: 'commercial' });
  if (p('fixed_percent') != null) chips.push({ label: 'Parte fixă', value: percentChip(p('fixed_percent')!) });
  if ((p('disconnected_pipes_percent') ?? 0) > 0) chips.push({ label: 'Pondere țevi', value: percentChip(p('disconnected_pipes_percent')!) });
  if (p('loss_percent') != null) chips.push({ label: 'Pierderi punct termic', value: percentChip(p('loss_percent')!) });

  const sum = (f: (l: ResultLine) => number) => lines.reduce((s, l) => s + f(l), 0);
  const columns: Column<ResultLine>[] = [
    { key: 'label', label: 'Apartament', identity: true, width: 170, cell: (l) => l.label, footer: 'Total' },
    { key: 'status', label: 'Stare', width: 130, sample: 'Debranșat', priority: 'high', cell: (l) => stateInfo(l.status).short },
    ...(readsConsumption ? [{
      key: 'units', label: 'Unități', numeric: true, width: 100, priority: 'normal' as const,
      cell: (l: ResultLine) => (l.units == null ? '—' : <span title={l.estimated ? 'Estimat' : undefined}>{formatQuantity(l.units)}{l.estimated ? '*' : ''}</span>),
    }] : []),
    ...lineComponents.map((c): Column<ResultLine> => ({
      key: c.key, label: c.label, shortLabel: c.short, headerTitle: c.hint, numeric: true, width: 130, priority: 'normal',
      cell: (l) => formatMoney(l.cost[c.key] ?? 0), footer: formatMoney(sum((l) => l.cost[c.key] ?? 0)),
    })),
    { key: 'energy', label: 'Energie (Gcal)', shortLabel: 'Gcal', numeric: true, width: 110, priority: 'low', cell: (l) => formatQuantity(l.energyShare), footer: formatQuantity(sum((l) => l.energyShare)) },
    { key: 'total', label: 'Total cost', shortLabel: 'Total', numeric: true, width: 120, cell: (l) => <strong>{formatMoney(l.costShare)}</strong>, footer: <strong>{formatMoney(sum((l) => l.costShare))}</strong> },
  ];
  const chosen = lines.find((l) => l.id === selected) ?? null;

  return (
    <div className={`heat-result${dimmed ? ' heat-result--dimmed' : ''}`}>
      {warnings.length > 0 && (
        <ul className="heat-warnings">
          {warnings.map((w, i) => (
            <li key={i} className={`heat-warning heat-warning--${String(w.severity)}`}>
              <strong>{SEVERITY_LABEL[(w.severity as Severity) ?? 'info'] ?? 'Notă'}</strong> {String(w.message ?? '')}
              {w.basis ? ` · ${String(w.basis)}` : ''}
            </li>
          ))}
        </ul>
      )}
      {chips.length > 0 && (
        <div className="heat-chips">
          {chips.map((c) => (
            <span key={c.label} className="heat-chip" title={c.ref ? legalRef(c.ref).text : undefined}>
              {c.label}: <strong>{c.value}</strong>
            </span>
          ))}
        </div>
      )}
      <table className="heat-components">
        <thead><tr><th>Componentă</th><th className="num">{unit}</th><th className="num">Cost (lei)</th></tr></thead>
        <tbody>
          {components.map((c) => (
            <tr key={c.key} title={c.hint}><td>{c.label}</td><td className="num">{formatQuantity(toNumber(energyTotals[c.key]))}</td><td className="num">{formatMoney(toNumber(costTotals[c.key]))}</td></tr>
          ))}
          <tr className="heat-components__total">
            <td>Total repartizat</td>
            <td className="num">{formatQuantity(components.reduce((s, c) => s + toNumber(energyTotals[c.key]), 0))}</td>
            <td className="num">{formatMoney(components.reduce((s, c) => s + toNumber(costTotals[c.key]), 0))}</td>
          </tr>
        </tbody>
      </table>
      <p className="heat-reconciliation" data-tone={view.tone} style={{ color: toneColor(view.tone) }}>{view.text}</p>
      <h4 className="heat-subtitle">{gridTitle}</h4>
      <DataTable
        rows={lines}
        columns={columns}
        rowKey={(l) => l.id}
        footer
        activeRowKey={selected}
        onRowClick={(l) => setSelected(l.id)}
        ariaLabel={gridTitle}
        height={Math.min(420, 38 + 36 + lines.length * 36 + 4)}
      />
      <div className="heat-explain" aria-live="polite">
        {chosen ? (
          <Explanation line={chosen} totals={costTotals} parameters={parameters} totalUnits={totalUnits} />
        ) : (
          <p className="heat-muted">Alege un apartament din tabel ca să vezi cum s-a calculat suma lui.</p>
        )}
      </div>
    </div>
  );
}

// Typing in the dialog above re-renders its parent; the split itself changes only with a new answer.
export const HeatResult = memo(HeatResultView);

function Explanation({ line, totals, parameters, totalUnits }: { line: ResultLine; totals: Raw; parameters: Raw; totalUnits: number }) {
  const rows = COMPONENTS.filter((c) => (line.cost[c.key] ?? 0) !== 0 || (line.energy[c.key] ?? 0) !== 0).map((c) => {
    const amount = line.cost[c.key] ?? 0;
    let detail = c.hint;
    if (c.key === 'common' || c.key === 'loss') {
      const share = shareOf(amount, toNumber(totals[c.key]));
      detail = c.key === 'common'
        ? `Cota ta din consumul comun: ${share}% (suprafața ta utilă față de a tuturor apartamentelor, conectate sau nu).`
          + (parameters.common_percent != null ? ` Consumul comun e ${percentChip(toNumber(parameters.common_percent))} din energie.` : '')
        : `Cota ta din pierderi: ${share}% (suprafața ta utilă față de a tuturor apartamentelor, conectate sau nu).`;
    } else if (c.key === 'variable') {
      detail = line.units != null && totalUnits > 0
        ? `${formatQuantity(line.units)} din ${formatQuantity(totalUnits)} unități de consum${line.estimated ? ' (estimat)' : ''} = ${shareOf(line.units, totalUnits)}% din partea variabilă.`
        : 'Partea care depinde de consum.';
    } else if (c.key === 'pipes') {
      detail = 'Apartament debranșat cu țevi: plătește și pentru coloanele blocului care trec prin locuință.';
    } else if (c.key === 'fixed' && parameters.fixed_percent != null) {
      detail = `Parte fixă (${percentChip(toNumber(parameters.fixed_percent))} din cost), după baza aleasă.`;
    }
    return { key: c.key, label: c.label, amount, detail };
  });
  return (
    <div>
      <div className="heat-explain__head"><strong>{line.label} · cum s-a calculat</strong><strong>{formatMoney(line.costShare)} lei</strong></div>
      <ul className="heat-explain__list">
        {rows.map((r) => <li key={r.key}><span>{r.label}: <strong>{formatMoney(r.amount)} lei</strong></span> <span className="heat-muted">{r.detail}</span></li>)}
        {line.notes.map((n, i) => <li key={`n${i}`} className="heat-muted">{n}</li>)}
      </ul>
    </div>
  );
}
