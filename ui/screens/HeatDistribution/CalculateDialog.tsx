// "Calculează repartizarea lunii": the month's invoice, the readings of the reading methods, the live
// preview on the current engine, and the calculation stored by the service.
import { useEffect, useMemo, useRef, useState } from 'react';
import type { ClipboardEvent, KeyboardEvent } from 'react';
import { MONTH_NAMES, compareApartmentNumbers, formatPeriod, parseAmount } from '../../core/format';
import { Button, Dialog, Field, Input, Select, toast } from '../../core/toolkit';
import { HeatPreview, useLivePreview } from './HeatPreview';
import { methodInfo, stateInfo } from './heatCatalogue';
import { calculateMonth } from './heatDistribution.data';
import {
  amountOf, calculateChecks, filterError, isDisconnected, missingReadingNote, missingReadings, monthState, parseBlock,
  previewBody, priceText, readingsSent, DEFAULT_SETTINGS,
  type Calculation, type Engine, type HeatConfig,
} from './heatDistribution.logic';

function previousMonth(): { year: number; month: number } {
  const today = new Date();
  const m = today.getMonth(); // 0-based: the previous month in 1-based terms
  return m === 0 ? { year: today.getFullYear() - 1, month: 12 } : { year: today.getFullYear(), month: m };
}

export function CalculateDialog({ config, engine, calculations, labels, onClose, onDone }: {
  config: HeatConfig;
  engine: Engine;
  calculations: readonly Calculation[];
  labels: Map<string, string>;
  onClose: () => void;
  onDone: (id: string, year: number, month: number) => void;
}) {
  const method = methodInfo(config.method);
  const start = useMemo(previousMonth, []);
  const [year, setYear] = useState(start.year);
  const [month, setMonth] = useState(start.month);
  const [energyText, setEnergyText] = useState('');
  const [costText, setCostText] = useState('');
  const [readingText, setReadingText] = useState<Record<string, string>>({});
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const inputs = useRef<Array<HTMLInputElement | null>>([]);

  const readsConsumption = engine === 'current' && !!method?.readings;
  const unit = method?.readings ?? 'Gcal';
  const rows = useMemo(() => [...config.lines].sort((a, b) => compareApartmentNumbers(a.sort, b.sort)), [config.lines]);
  const readings = useMemo(() => {
    const out: Record<string, number> = {};
    for (const [id, text] of Object.entries(readingText)) {
      const n = amountOf(text);
      if (n !== null && text.trim() !== '') out[id] = n;
    }
    return out;
  }, [readingText]);
  const energy = amountOf(energyText);
  // Read on every keystroke (not on leaving the field), so the preview follows the typing.
  const cost = amountOf(costText);
  const state = monthState(engine, calculations, year, month);
  const price = priceText(energy, cost);
  const missing = readsConsumption ? missingReadings(config.lines, readings) : 0;

  const building = { totalSet: config.totalHeatedArea ? String(config.totalHeatedArea) : '', commonSet: String(config.commonAreaSet), loss: String(config.lossPercent) };
  const previewReady = engine === 'current' && !!method && !!energy && energy > 0 && !!cost && cost > 0 && config.lines.length > 0;
  // Built only when an input changes: a thousand lines are not rebuilt on every render.
  const body = useMemo(
    () => (previewReady && method
      ? previewBody(method, config.lines, building, config.settings ?? DEFAULT_SETTINGS, { year, month, energy: energy!, cost: cost! }, readsConsumption ? readings : {})
      : null),
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [previewReady, method, config, year, month, energy, cost, readsConsumption, readings],
  );
  const preview = useLivePreview(body);

  const submit = async () => {
    if (busy || state.refused) return;
    const problem = calculateChecks(energy, cost);
    if (problem) {
      setError(problem);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      const payload: Record<string, unknown> = { period_year: year, period_month: month, total_energy: energy, total_cost: cost };
      if (readsConsumption) payload.readings = readingsSent(readings);
      const saved = await calculateMonth(config.id, payload);
      toast.ok('Repartizarea a fost calculată', formatPeriod(year, month));
      onDone(String(saved?.id ?? ''), year, month);
    } catch (err) {
      setError(filterError(err instanceof Error ? err.message : '', 'Nu am putut calcula repartizarea.'));
      setBusy(false);
    }
  };

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key === 'Enter' && (e.ctrlKey || e.metaKey)) {
        e.preventDefault();
        void submit();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  const moveDown = (i: number) => inputs.current[i + 1]?.focus();
  const onReadingKey = (e: KeyboardEvent<HTMLInputElement>, i: number) => {
    if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      moveDown(i);
    }
  };
  const onReadingPaste = (e: ClipboardEvent<HTMLInputElement>, i: number) => {
    const text = e.clipboardData.getData('text');
    if (!/[\t\n]/.test(text)) return;
    e.preventDefault();
    const block = parseBlock(text);
    setReadingText((prev) => {
      const next = { ...prev };
      let r = i;
      for (const cells of block) {
        while (r < rows.length && isDisconnected(rows[r].status)) r += 1;
        if (r >= rows.length) break;
        const cell = cells[0] ?? '';
        if (cell.trim() === '' || parseAmount(cell) !== null) next[rows[r].apartmentId] = cell.trim();
        r += 1;
      }
      return next;
    });
  };

  const years = Array.from({ length: 8 }, (_, i) => new Date().getFullYear() + 1 - i);
  return (
    <Dialog
      open
      onClose={onClose}
      width={980}
      title="Calculează repartizarea lunii"
      subtitle={`${method?.label ?? config.method} · scrie energia și costul din factura furnizorului`}
      footer={(
        <>
          <Button onClick={onClose}>Renunță</Button>
          <Button variant="primary" onClick={() => void submit()} disabled={busy || !!state.refused}>{state.button}</Button>
        </>
      )}
    >
      <div className="heat-calc">
        <div className="heat-calc__fields">
          <Field label="Luna">
            <Select value={String(month)} onChange={(v) => setMonth(Number(v))} options={MONTH_NAMES.map((n, i) => ({ value: String(i + 1), label: n }))} />
          </Field>
          <Field label="Anul">
            <Select value={String(year)} onChange={(v) => setYear(Number(v))} options={years.map((y) => ({ value: String(y), label: String(y) }))} />
          </Field>
          <Field label="Energie totală">
            <Input numeric value={energyText} onChange={(e) => setEnergyText(e.target.value)} placeholder="0,000" suffix="Gcal" aria-label="Energie totală" />
          </Field>
          <Field label="Cost total">
            <Input numeric value={costText} onChange={(e) => setCostText(e.target.value)} placeholder="0,00" suffix="lei" aria-label="Cost total" />
          </Field>
        </div>
        {price && <p className="heat-price">{price}</p>}
        {state.refused && <p className="heat-note heat-note--danger" role="alert">{state.refused}</p>}
        {state.note && <p className="heat-note heat-note--info">{state.note}</p>}
        {error && <p className="heat-note heat-note--danger" role="alert">{error}</p>}
        {readsConsumption && (
          <section className="heat-readings">
            <h4 className="heat-subtitle">Citirile lunii ({unit})</h4>
            <p className="heat-muted">{missing > 0 ? `${missing} fără citire (se estimează) · ` : ''}Enter ↓ · lipește din Excel</p>
            <table className="heat-table">
              <thead><tr><th>Apartament</th><th>Stare</th><th className="num">Citire ({unit})</th><th>Lipsă citire</th></tr></thead>
              <tbody>
                {rows.map((l, i) => {
                  const off = isDisconnected(l.status);
                  const text = readingText[l.apartmentId] ?? '';
                  const bad = text.trim() !== '' && amountOf(text) === null;
                  return (
                    <tr key={l.apartmentId}>
                      <td>{labels.get(l.apartmentId) ?? l.label}</td>
                      <td>{stateInfo(l.status).short}</td>
                      <td className="num">
                        {off ? <span title="Deconectat: fără consum individual">—</span> : (
                          <Input
                            ref={(el) => { inputs.current[i] = el; }}
                            numeric
                            invalid={bad}
                            value={text}
                            placeholder="fără citire"
                            aria-label={`Citire ${l.label}`}
                            onChange={(e) => setReadingText((p) => ({ ...p, [l.apartmentId]: e.target.value }))}
                            onKeyDown={(e) => onReadingKey(e, i)}
                            onPaste={(e) => onReadingPaste(e, i)}
                          />
                        )}
                      </td>
                      <td className="heat-muted">{!off && readings[l.apartmentId] === undefined ? missingReadingNote(config.method) : ''}</td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </section>
        )}
        {engine === 'current' && (
          <section className="heat-preview">
            <HeatPreview
              state={preview}
              ready={previewReady}
              waiting="Scrie energia și costul ca să vezi cum se împarte, înainte de a calcula."
              labels={labels}
              unit={method?.readings ?? 'Gcal'}
              readsConsumption={!!method?.readings}
            />
          </section>
        )}
      </div>
    </Dialog>
  );
}
