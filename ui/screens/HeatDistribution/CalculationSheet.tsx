// One stored calculation: the current engine's full split, or the old formula's three totals and
// its lines.
import { compareApartmentNumbers, formatDate, formatMoney, formatPeriod, formatQuantity, toNumber } from '../../core/format';
import { DataTable, EmptyState, Sheet, type Column } from '../../core/toolkit';
import { HeatResult } from './HeatResult';
import { legalRef, methodInfo } from './heatCatalogue';
import type { Calculation } from './heatDistribution.logic';

type Raw = Record<string, unknown>;

interface LegacyLine { id: string; label: string; sort: string; connected: boolean; set: number; energy: number; cost: number }

export function CalculationSheet({ calculation, labels, labelsLoading, onClose }: {
  calculation: Calculation;
  labels: Map<string, string>;
  labelsLoading: boolean;
  onClose: () => void;
}) {
  const data = calculation.data;
  const methodLabel = typeof data.method_label === 'string' ? data.method_label : '';
  const method = methodInfo(typeof data.method === 'string' ? data.method : null);
  const subtitle = `Calculat pe ${formatDate(calculation.calculatedAt)} · ${formatMoney(calculation.totalCost)} lei · ${formatQuantity(calculation.totalEnergy)} Gcal${methodLabel ? ` · ${methodLabel}` : ''}`;
  const lines = Array.isArray(data.per_apartment) ? (data.per_apartment as Raw[]) : [];
  const estimated = lines.some((l) => l.estimated === true);

  return (
    <Sheet open onClose={onClose} width={920} title={`Repartizare ${formatPeriod(calculation.year, calculation.month).toLowerCase()}`} subtitle={subtitle}>
      {labelsLoading && <p className="heat-muted">Se încarcă numerele apartamentelor…</p>}
      {calculation.current ? (
        <>
          <HeatResult data={data} labels={labels} unit={method?.readings ?? 'Gcal'} readsConsumption={!!method?.readings} gridTitle="Repartizarea pe apartamente" />
          {estimated && <p className="heat-muted">* unități estimate, nu citite.</p>}
          <p className="heat-muted" title={legalRef('disconnected').text}>Fiecare apartament plătește cota din consumul comun (inclusiv cei debranșați, chiar cu țevi prin casă). Verifică cu contabilul.</p>
        </>
      ) : (
        <LegacyCalculation calculation={calculation} lines={lines} labels={labels} />
      )}
    </Sheet>
  );
}

function LegacyCalculation({ calculation: c, lines, labels }: { calculation: Calculation; lines: Raw[]; labels: Map<string, string> }) {
  const rows: LegacyLine[] = lines.map((l) => {
    const id = String(l.apartment_id ?? '');
    const label = labels.get(id) ?? (typeof l.label === 'string' ? l.label : 'Apartament necunoscut');
    return {
      id, label, sort: /Ap\. ([^ ·]+)/.exec(label)?.[1] ?? '',
      connected: !(l.is_connected === false || l.is_connected === 0),
      set: toNumber(l.set_value), energy: toNumber(l.energy_share), cost: toNumber(l.cost_share),
    };
  }).sort((a, b) => compareApartmentNumbers(a.sort, b.sort));
  const sum = (f: (r: LegacyLine) => number) => rows.reduce((s, r) => s + f(r), 0);
  const columns: Column<LegacyLine>[] = [
    { key: 'label', label: 'Apartament', identity: true, width: 170, cell: (r) => r.label, footer: 'Total' },
    { key: 'state', label: 'Stare', width: 110, cell: (r) => (r.connected ? 'Branșat' : 'Debranșat') },
    { key: 'set', label: 'SET', numeric: true, width: 100, cell: (r) => formatQuantity(r.set), footer: formatQuantity(sum((r) => r.set)) },
    { key: 'energy', label: 'Energie (Gcal)', numeric: true, width: 120, cell: (r) => formatQuantity(r.energy), footer: formatQuantity(sum((r) => r.energy)) },
    { key: 'cost', label: 'Cost', numeric: true, width: 120, cell: (r) => formatMoney(r.cost), footer: formatMoney(sum((r) => r.cost)) },
  ];
  return (
    <div className="heat-result">
      <table className="heat-components">
        <thead><tr><th>Componentă</th><th className="num">Gcal</th><th className="num">Cost (lei)</th></tr></thead>
        <tbody>
          <tr><td>Spații comune</td><td className="num">{formatQuantity(c.energyCommon)}</td><td className="num">{formatMoney(c.costCommon)}</td></tr>
          <tr><td>Apartamente branșate</td><td className="num">{formatQuantity(c.energyConnected)}</td><td className="num">{formatMoney(c.costConnected)}</td></tr>
          <tr><td>Apartamente debranșate</td><td className="num">{formatQuantity(c.energyDisconnected)}</td><td className="num">{formatMoney(c.costDisconnected)}</td></tr>
          <tr className="heat-components__total"><td>Total factură</td><td className="num">{formatQuantity(c.totalEnergy)}</td><td className="num">{formatMoney(c.totalCost)}</td></tr>
        </tbody>
      </table>
      <p className="heat-muted">Calcul făcut cu formula veche, simplificată (fără suprafață utilă, citiri sau stări detaliate). Pentru un calcul conform, refă configurarea cu una dintre metodele noi.</p>
      {rows.length > 0 ? (
        <DataTable rows={rows} columns={columns} rowKey={(r) => r.id} footer ariaLabel="Repartizarea pe apartamente" height={Math.min(420, 78 + rows.length * 36)} />
      ) : (
        <EmptyState title="Calculul nu are detaliu pe apartamente" description="Configurarea nu avea apartamente în momentul calculului." />
      )}
    </div>
  );
}
