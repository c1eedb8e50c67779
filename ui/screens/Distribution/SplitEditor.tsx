// "Împarte pe coloane": what is left of an invoice cut into two to five
// percentage slices, each on its column and area, one line per slice.
import { useState } from 'react';
import { formatDecimal, formatMoney, parseAmount, pluralRo, round2 } from '../../core/format';
import { Button, IconButton, Icon, InlineError, Input, Select, toast } from '../../core/toolkit';
import { callErrorText, createLine } from './distribution.data';
import { sliceAmounts, splitCheck, splitFailureText, type Item } from './distribution.logic';
import type { Refs } from './refs';

interface Slice {
  key: number;
  categoryId: string;
  area: string;
  percent: string;
}

export function SplitEditor({ item, refs, onSaved, onPartial, onCancel }: { item: Item; refs: Refs; onSaved: () => void; onPartial: () => void; onCancel: () => void }) {
  const a = round2(item.mode === 'category' ? item.amountTotal : item.remaining);
  const firstColumn = refs.columns.find((c) => c.id === item.categoryId)?.id ?? refs.columns.find((c) => c.active)?.id ?? '';
  const initial = (): Slice[] => [
    { key: 1, categoryId: firstColumn, area: 'association', percent: '20' },
    { key: 2, categoryId: firstColumn, area: 'association', percent: '80' },
  ];
  const [slices, setSlices] = useState<Slice[]>(initial);
  const [nextKey, setNextKey] = useState(3);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const percents = slices.map((s) => parseAmount(s.percent));
  const amounts = sliceAmounts(a, percents.map((p) => p ?? 0));
  const sum = percents.reduce<number>((s, p) => s + (p ?? 0), 0);
  const check = splitCheck(a, slices.map((s, i) => ({ categoryId: s.categoryId, percent: percents[i] })));
  const update = (key: number, patch: Partial<Slice>) => setSlices((list) => list.map((s) => (s.key === key ? { ...s, ...patch } : s)));

  const areaOptions = [
    { value: 'association', label: 'Toată asociația' },
    ...(refs.staircases ?? []).map((s) => ({ value: `staircase:${s.id}`, label: s.label })),
    ...(refs.groups ?? []).map((g) => ({ value: `${g.kind}:${g.id}`, label: `${g.kind === 'section' ? 'Tronson' : 'Grup'} ${g.name}` })),
  ];
  const columnOptions = refs.columns.filter((c) => c.active).map((c) => ({ value: c.id, label: c.name }));

  const create = async () => {
    if (check || busy) return;
    setBusy(true);
    setError(null);
    let created = 0;
    try {
      for (let i = 0; i < slices.length; i += 1) {
        const s = slices[i];
        const [scope, id] = s.area.split(':');
        const column = refs.columns.find((c) => c.id === s.categoryId);
        await createLine(item.id, {
          category_id: s.categoryId,
          amount: amounts[i],
          scope_type: scope,
          ...(id ? { scope_id: id } : {}),
          method: column?.method ?? 'per_apartment',
        });
        created += 1;
      }
      toast.ok('Factura a fost împărțită', `${created} ${pluralRo(created, 'linie creată', 'linii create', 'de linii create')}`);
      onSaved();
    } catch (e) {
      // The editor stays open with the message; the expense is read again so its lines show.
      setError(splitFailureText(callErrorText(e), created));
      setBusy(false);
      if (created > 0) onPartial();
    }
  };

  return (
    <div className="ds-editor">
      {error && <InlineError>{error}</InlineError>}
      <p>
        Se împarte suma de {formatMoney(a)} lei în felii procentuale, fiecare pe coloana și aria ei. Ultima felie preia diferența de rotunjire, ca totalul să iasă exact.
      </p>
      <div className="ds-slices">
        {slices.map((s, i) => (
          <div key={s.key} className="ds-slice">
            <Select aria-label={`Coloana feliei ${i + 1}`} value={s.categoryId} placeholder="Coloana" options={columnOptions} onChange={(v) => update(s.key, { categoryId: v })} />
            <Select aria-label={`Aria feliei ${i + 1}`} value={s.area} options={areaOptions} onChange={(v) => update(s.key, { area: v })} />
            <Input aria-label={`Procentul feliei ${i + 1}`} value={s.percent} suffix="%" numeric width={90} onChange={(e) => update(s.key, { percent: e.target.value })} />
            <span className="ds-num ds-slice__amount">{formatMoney(amounts[i])}</span>
            <IconButton label={`Scoate felia ${i + 1}`} icon={<Icon name="close" />} disabled={slices.length <= 2} onClick={() => setSlices((l) => l.filter((x) => x.key !== s.key))} />
          </div>
        ))}
      </div>
      <div className="ds-editor__row">
        <Button size="sm" variant="ghost" disabled={slices.length >= 5} onClick={() => { setSlices((l) => [...l, { key: nextKey, categoryId: firstColumn, area: 'association', percent: '' }]); setNextKey((k) => k + 1); }}>
          Adaugă o felie
        </Button>
        <Button size="sm" variant="ghost" onClick={() => setSlices(initial())}>20% / 80%</Button>
        <span className={`ds-badge ds-badge--${Math.abs(sum - 100) <= 0.005 ? 'ok' : 'warn'}`}>Total {formatDecimal(sum, 2)}%</span>
      </div>
      {check && <p className="ds-dim">{check}</p>}
      <div className="ds-editor__actions">
        <Button variant="ghost" onClick={onCancel} disabled={busy}>Renunță</Button>
        <Button variant="primary" onClick={create} disabled={!!check || busy}>Creează liniile</Button>
      </div>
    </div>
  );
}
