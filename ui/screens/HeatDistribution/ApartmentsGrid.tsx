// Step 3 of the configuration: one row per apartment with its state, allocator and the method's
// fields; selection, bulk actions, keyboard moves and blocks pasted from a spreadsheet.
import { useMemo, useRef, useState } from 'react';
import type { ClipboardEvent, KeyboardEvent } from 'react';
import { compareApartmentNumbers, countWithDe, formatDecimalPlain } from '../../core/format';
import { Button, Checkbox, EmptyState, Select, toast } from '../../core/toolkit';
import { FIELDS, STATES, type MethodInfo, type StateCode } from './heatCatalogue';
import {
  cellNeedsAttention, gridColumns, isDisconnected, parseBlock, pasteIntoLines, readCell,
  type Line, type NumberField, type RegisterApartment,
} from './heatDistribution.logic';

const COLUMN_LABEL: Record<NumberField, { label: string; short: string; unit: string; hint: string }> = {
  ...Object.fromEntries(Object.values(FIELDS).map((f) => [f.key, { label: f.label, short: f.short, unit: f.unit, hint: f.hint }])),
  radiators_connected: { label: 'Calorifere rămase', short: 'Rămase', unit: '', hint: FIELDS.radiators.hint },
  radiators_total: { label: 'Calorifere total', short: 'Total', unit: '', hint: FIELDS.radiators.hint },
} as Record<NumberField, { label: string; short: string; unit: string; hint: string }>;

function shown(v: number | undefined): string {
  if (v === undefined) return '';
  return formatDecimalPlain(v, 4);
}

export function ApartmentsGrid({ method, lines, onChange, register }: {
  method: MethodInfo;
  lines: Line[];
  onChange: (lines: Line[]) => void;
  register: readonly RegisterApartment[];
}) {
  const columns = gridColumns(method);
  const usesRepartitor = method.fields.includes('has_repartitor');
  const [selected, setSelected] = useState<Set<string>>(new Set());
  const [bulkState, setBulkState] = useState<StateCode>('connected');
  const [editing, setEditing] = useState<Record<string, string>>({});
  const [cellError, setCellError] = useState<string | null>(null);
  const refs = useRef(new Map<string, HTMLInputElement>());
  const order = useMemo(
    () => lines.map((_, i) => i).sort((a, b) => compareApartmentNumbers(lines[a].sort, lines[b].sort)),
    [lines],
  );

  if (lines.length === 0) {
    return <EmptyState title="Nu sunt apartamente" description="Adaugă apartamente în registru, apoi redeschide configurarea." />;
  }

  const targets = (): Set<number> => {
    const out = new Set<number>();
    lines.forEach((l, i) => { if (selected.size === 0 || selected.has(l.apartmentId)) out.add(i); });
    return out;
  };
  const update = (fn: (l: Line) => Line) => {
    const t = targets();
    onChange(lines.map((l, i) => (t.has(i) ? fn(l) : l)));
  };
  const setState = (l: Line, status: StateCode): Line => ({ ...l, status, hasRepartitor: isDisconnected(status) ? false : l.hasRepartitor });
  const fromRegister = () => {
    const byId = new Map(register.map((a) => [a.id, a]));
    let n = 0;
    update((l) => {
      const a = byId.get(l.apartmentId);
      if (!a) return l;
      const values = { ...l.values };
      if (a.surface > 0) values.useful_area = a.surface;
      if (a.shares > 0) values.cota = a.shares;
      n += 1;
      return { ...l, values };
    });
    toast.ok('Suprafețele au fost luate din registrul apartamentelor', countWithDe(n, 'apartament', 'apartamente'));
  };
  const setFromArea = () => {
    update((l) => (l.values.useful_area !== undefined ? { ...l, values: { ...l.values, set_value: l.values.useful_area } } : l));
    toast.info('SET = suprafața utilă', 'Valorile sunt orientative: înlocuiește-le cu cele din tabelul centralizator.');
  };

  const toggle = (id: string) => setSelected((s) => {
    const n = new Set(s);
    if (n.has(id)) n.delete(id); else n.add(id);
    return n;
  });
  const key = (id: string, f: NumberField) => `${id}:${f}`;
  const commit = (index: number, field: NumberField, text: string) => {
    const read = readCell(text);
    const k = key(lines[index].apartmentId, field);
    if (!read.ok) {
      setCellError(`${lines[index].label}, ${COLUMN_LABEL[field].label}: ${read.message}`);
      return;
    }
    setCellError(null);
    setEditing((e) => { const n = { ...e }; delete n[k]; return n; });
    const values = { ...lines[index].values };
    if (read.value === null) delete values[field];
    else values[field] = read.value;
    onChange(lines.map((l, i) => (i === index ? { ...l, values } : l)));
  };
  const focusCell = (row: number, col: number) => {
    if (row < 0 || row >= order.length || col < 0 || col >= columns.length) return;
    refs.current.get(key(lines[order[row]].apartmentId, columns[col]))?.focus();
  };
  const onKey = (e: KeyboardEvent<HTMLInputElement>, row: number, col: number) => {
    // Numbers never hold a space, so the space bar selects the row instead.
    if (e.key === ' ') {
      e.preventDefault();
      toggle(lines[order[row]].apartmentId);
      return;
    }
    if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      commit(order[row], columns[col], e.currentTarget.value);
      focusCell(row + 1, col);
    }
  };
  const onPaste = (e: ClipboardEvent<HTMLInputElement>, row: number, col: number) => {
    const text = e.clipboardData.getData('text');
    if (!/[\t\n]/.test(text)) return;
    e.preventDefault();
    onChange(pasteIntoLines(lines, order, columns, row, col, parseBlock(text)));
  };

  return (
    <div className="heat-grid">
      <div className="heat-grid__bulk" role="toolbar" aria-label="Acțiuni pe apartamente">
        <span className="heat-muted">{selected.size > 0 ? `${selected.size} selectate` : 'Toate apartamentele'}</span>
        <Select aria-label="Stare de aplicat" value={bulkState} onChange={(v) => setBulkState(v as StateCode)} options={STATES.map((s) => ({ value: s.value, label: s.short }))} width={170} />
        <Button size="sm" onClick={() => update((l) => setState(l, bulkState))}>Setează starea</Button>
        {usesRepartitor && <Button size="sm" onClick={() => update((l) => (isDisconnected(l.status) ? l : { ...l, hasRepartitor: true }))}>Cu repartitor</Button>}
        {usesRepartitor && <Button size="sm" onClick={() => update((l) => (isDisconnected(l.status) ? l : { ...l, hasRepartitor: false }))}>Fără repartitor</Button>}
        <Button size="sm" onClick={fromRegister}>Suprafața din registru</Button>
        {method.fields.includes('set_value') && <span title="Orientativ: înlocuiește cu SET-urile din inventar"><Button size="sm" onClick={setFromArea}>SET = suprafața</Button></span>}
        <Button size="sm" variant="ghost" onClick={() => setSelected(new Set())} disabled={selected.size === 0}>Golește selecția</Button>
      </div>
      <p className="heat-muted heat-grid__hint">Enter ↓ · Tab → · lipește din Excel · bară de spațiu selectează</p>
      {cellError && <p className="heat-note heat-note--danger" role="alert">{cellError}</p>}
      <div className="heat-grid__scroll">
        <table className="heat-table heat-table--grid">
          <thead>
            <tr>
              <th aria-label="Selecție" />
              <th>Apartament</th>
              <th>Stare</th>
              {usesRepartitor && <th title={FIELDS.has_repartitor.hint}>{FIELDS.has_repartitor.label}</th>}
              {columns.map((f) => (
                <th key={f} className="num" title={COLUMN_LABEL[f].hint}>
                  {COLUMN_LABEL[f].short}{COLUMN_LABEL[f].unit ? ` (${COLUMN_LABEL[f].unit})` : ''}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {order.map((index, row) => {
              const l = lines[index];
              return (
                <tr key={l.apartmentId} className={selected.has(l.apartmentId) ? 'is-selected' : undefined}>
                  <td>
                    <Checkbox
                      aria-label={`Selectează ${l.label}`}
                      checked={selected.has(l.apartmentId)}
                      onChange={() => toggle(l.apartmentId)}
                    />
                  </td>
                  <td className="heat-grid__label">{l.label}</td>
                  <td>
                    <Select
                      aria-label={`Stare ${l.label}`}
                      value={l.status}
                      onChange={(v) => onChange(lines.map((x, i) => (i === index ? setState(x, v as StateCode) : x)))}
                      options={STATES.map((s) => ({ value: s.value, label: s.short }))}
                      width={160}
                    />
                  </td>
                  {usesRepartitor && (
                    <td>
                      <Checkbox
                        aria-label={`Repartitor ${l.label}`}
                        checked={l.hasRepartitor}
                        disabled={isDisconnected(l.status)}
                        onChange={(checked) => onChange(lines.map((x, i) => (i === index ? { ...x, hasRepartitor: checked } : x)))}
                      />
                    </td>
                  )}
                  {columns.map((f, col) => {
                    const k = key(l.apartmentId, f);
                    const text = editing[k] ?? shown(l.values[f]);
                    const attention = cellNeedsAttention(method.value, l, f);
                    return (
                      <td key={f} className="num">
                        <input
                          ref={(el) => { if (el) refs.current.set(k, el); else refs.current.delete(k); }}
                          className={`heat-cell${attention ? ' heat-cell--attention' : ''}${editing[k] !== undefined && !readCell(editing[k]).ok ? ' heat-cell--invalid' : ''}`}
                          inputMode="decimal"
                          aria-label={`${COLUMN_LABEL[f].label} ${l.label}`}
                          value={text}
                          onChange={(e) => setEditing((m) => ({ ...m, [k]: e.target.value }))}
                          onBlur={(e) => { if (editing[k] !== undefined) commit(index, f, e.target.value); }}
                          onKeyDown={(e) => onKey(e, row, col)}
                          onPaste={(e) => onPaste(e, row, col)}
                        />
                      </td>
                    );
                  })}
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
