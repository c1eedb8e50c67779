// The line editor: one distribution line of an expense with its column, amount
// (typed, percent or the rest), area, method, source, manual amounts and
// description, and the live per-apartment preview of what it would charge.
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { formatMoney, parseAmount, pluralRo, round2 } from '../../core/format';
import { Button, Field, InlineError, Input, Segmented, Select, toast } from '../../core/toolkit';
import { METHOD_CODES, methodLabel, methodOrDefault, type MethodCode } from '../_distribution-shared/methods';
import { callErrorText, createLine, previewLine, updateLine } from './distribution.data';
import {
  closes,
  coverage,
  lineBody,
  lineCheck,
  lineQuantities,
  manualEntered,
  mergeSpreads,
  PARAMETERS,
  splitRest,
  type AmountMode,
  type Draft,
  type Item,
  type Line,
  type LineScope,
  type Spread,
} from './distribution.logic';
import { MultiPicker } from './MultiPicker';
import { areaApartments, buildingsOf, type Refs } from './refs';
import { CoverageBar, SpreadGrid } from './SpreadGrid';

export interface LineEditorProps {
  item: Item;
  line: Line | null;
  refs: Refs;
  year: number;
  month: number;
  onSaved: () => void;
  onCancel: () => void;
}

function initialDraft(item: Item, line: Line | null, refs: Refs): Draft {
  if (line) {
    return {
      categoryId: line.categoryId,
      amountMode: 'amount',
      amount: formatMoney(line.amount),
      percent: '',
      scopeType: (line.scopeType as LineScope) || 'association',
      scopeId: line.scopeId,
      apartmentIds: line.apartmentIds,
      method: methodOrDefault(line.method),
      parameterKey: line.parameterKey || 'quota',
      utilityTypeId: line.utilityTypeId,
      manual: line.manual,
      description: line.description,
    };
  }
  const known = refs.columns.find((c) => c.id === item.categoryId);
  const column = known ?? refs.columns.find((c) => c.active);
  const base = item.mode === 'category' ? item.amountTotal : item.remaining;
  return {
    categoryId: column?.id ?? '',
    amountMode: closes(base) ? 'amount' : 'rest',
    amount: '',
    percent: '',
    scopeType: 'association',
    scopeId: '',
    apartmentIds: [],
    method: column?.method ?? methodOrDefault(item.categoryMethod),
    parameterKey: 'quota',
    utilityTypeId: '',
    manual: {},
    description: '',
  };
}

type Preview = { status: 'idle' } | { status: 'loading'; last: Spread | null } | { status: 'ready'; spread: Spread } | { status: 'error'; message: string };

export function LineEditor({ item, line, refs, year, month, onSaved, onCancel }: LineEditorProps) {
  const [draft, setDraft] = useState<Draft>(() => initialDraft(item, line, refs));
  const [methodByHand, setMethodByHand] = useState(false);
  const [busy, setBusy] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [preview, setPreview] = useState<Preview>({ status: 'idle' });
  const [retry, setRetry] = useState(0);
  const seq = useRef(0);
  const set = (patch: Partial<Draft>) => setDraft((d) => ({ ...d, ...patch }));

  const q = lineQuantities(item, line, draft, parseAmount);
  const check = lineCheck(draft, q, parseAmount);
  const body = useMemo(() => lineBody(draft, q), [draft, q.lineAmount]); // eslint-disable-line react-hooks/exhaustive-deps
  const bodyKey = JSON.stringify(body);
  const area = useMemo(() => areaApartments(refs, draft.scopeType, draft.scopeId, draft.apartmentIds), [refs, draft.scopeType, draft.scopeId, draft.apartmentIds]);
  const cov = coverage(item.amountTotal, q.covered);

  // The live preview: 450 ms after the last change; an older answer never overwrites a newer one.
  useEffect(() => {
    if (check) {
      seq.current += 1;
      setPreview({ status: 'idle' });
      return undefined;
    }
    const timer = window.setTimeout(() => {
      const mine = ++seq.current;
      setPreview((p) => ({ status: 'loading', last: p.status === 'ready' ? p.spread : p.status === 'loading' ? p.last : null }));
      previewLine({ ...body, period_year: year, period_month: month }).then(
        (answer) => mine === seq.current && setPreview({ status: 'ready', spread: mergeSpreads([answer]) }),
        (error) => mine === seq.current && setPreview({ status: 'error', message: callErrorText(error) }),
      );
    }, 450);
    return () => window.clearTimeout(timer);
  }, [bodyKey, check, year, month, retry]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => { seq.current += 1; }, []);

  const submit = async (e?: FormEvent) => {
    e?.preventDefault();
    if (check || busy) return;
    setBusy(true);
    setSaveError(null);
    try {
      if (line) await updateLine(line.id, body);
      else await createLine(item.id, body);
      toast.ok(line ? 'Linia a fost salvată' : 'Linia a fost adăugată', `${formatMoney(q.lineAmount)} lei`);
      onSaved();
    } catch (error) {
      setSaveError(callErrorText(error));
      setBusy(false);
    }
  };

  const columnOptions = refs.columns.filter((c) => c.active || c.id === draft.categoryId).map((c) => ({ value: c.id, label: c.name }));
  const hasBuildings = refs.apartments.some((a) => a.buildingId);
  const scopeOptions: { value: LineScope; label: string }[] = [{ value: 'association', label: 'Toată asociația' }];
  if (hasBuildings || draft.scopeType === 'building') scopeOptions.push({ value: 'building', label: 'Un bloc' });
  if ((refs.staircases?.length ?? 0) > 0 || draft.scopeType === 'staircase') scopeOptions.push({ value: 'staircase', label: 'O scară' });
  if (refs.groups?.some((g) => g.kind === 'section') || draft.scopeType === 'section') scopeOptions.push({ value: 'section', label: 'Un tronson' });
  if (refs.groups?.some((g) => g.kind === 'group') || draft.scopeType === 'group') scopeOptions.push({ value: 'group', label: 'Un grup de apartamente' });
  scopeOptions.push({ value: 'apartments', label: 'Apartamente alese' });

  const targetOptions =
    draft.scopeType === 'building'
      ? buildingsOf(refs.apartments).map((b) => ({ value: b.id, label: b.label }))
      : draft.scopeType === 'staircase'
        ? (refs.staircases ?? []).map((s) => ({ value: s.id, label: s.label }))
        : draft.scopeType === 'section' || draft.scopeType === 'group'
          ? (refs.groups ?? []).filter((g) => g.kind === draft.scopeType).map((g) => ({ value: g.id, label: `${g.name} (${g.apartmentIds.length} ap.)` }))
          : [];
  const targetPlaceholder = { building: 'Alege blocul', staircase: 'Alege scara', section: 'Alege tronsonul', group: 'Alege grupul' }[draft.scopeType as string] ?? '';

  const amountInvalid = draft.amountMode === 'amount' && draft.amount.trim() !== '' && parseAmount(draft.amount) === null;
  const entered = manualEntered(draft.manual, area.map((a) => a.id));
  const rest = round2(q.lineAmount - entered);
  const shownSpread = preview.status === 'ready' ? preview.spread : preview.status === 'loading' ? preview.last : null;

  return (
    <form className="ds-editor" onSubmit={submit}>
      {saveError && <InlineError>{saveError}</InlineError>}
      <Field label="Coloana" hint="Coloana în care apare suma pe lista de plată.">
        <Select
          value={draft.categoryId}
          placeholder="Alege coloana"
          options={columnOptions}
          onChange={(v) => {
            const col = refs.columns.find((c) => c.id === v);
            set({ categoryId: v, ...(!methodByHand && !line && col ? { method: col.method } : {}) });
          }}
        />
      </Field>
      <Field label="Suma">
        <Segmented<AmountMode>
          ariaLabel="Cum se dă suma"
          value={draft.amountMode}
          onChange={(v) => set({ amountMode: v })}
          options={[
            { value: 'amount', label: 'Sumă' },
            { value: 'percent', label: 'Procent' },
            { value: 'rest', label: 'Restul' },
          ]}
        />
      </Field>
      {draft.amountMode === 'amount' && (
        <Input
          aria-label="Suma liniei"
          value={draft.amount}
          placeholder="0,00"
          suffix="lei"
          numeric
          invalid={amountInvalid}
          onChange={(e) => set({ amount: e.target.value })}
          onBlur={() => {
            const v = parseAmount(draft.amount);
            if (v !== null) set({ amount: formatMoney(v) });
          }}
        />
      )}
      {draft.amountMode === 'percent' && (
        <>
          <Input aria-label="Procent din totalul facturii" value={draft.percent} suffix="%" numeric onChange={(e) => set({ percent: e.target.value })} />
          <p className="ds-dim">
            {draft.percent || '0'}% din {formatMoney(item.amountTotal)} lei = {formatMoney(q.lineAmount)} lei
          </p>
        </>
      )}
      {draft.amountMode === 'rest' && <p className="ds-dim">Restul nerepartizat al facturii: {formatMoney(q.available)} lei</p>}
      <CoverageBar total={item.amountTotal} covered={q.covered} {...cov} />

      <Field label="Aria" hint={`${area.length} ${pluralRo(area.length, 'apartament', 'apartamente', 'de apartamente')} în aria aleasă.`}>
        <Select
          value={draft.scopeType}
          options={scopeOptions}
          onChange={(v) => set({ scopeType: v as LineScope, scopeId: '', apartmentIds: v === 'apartments' ? draft.apartmentIds : [] })}
        />
      </Field>
      {targetOptions.length > 0 || targetPlaceholder ? (
        <Select aria-label="Ținta ariei" value={draft.scopeId} placeholder={targetPlaceholder} options={targetOptions} onChange={(v) => set({ scopeId: v })} />
      ) : null}
      {draft.scopeType === 'apartments' && <MultiPicker apartments={refs.apartments} value={draft.apartmentIds} onChange={(ids) => set({ apartmentIds: ids })} />}

      <Field label="Metoda" hint="Cum se împarte suma liniei între apartamentele din arie.">
        <Select
          value={draft.method}
          options={METHOD_CODES.map((m) => ({ value: m, label: methodLabel(m, 'distribution') }))}
          onChange={(v) => {
            setMethodByHand(true);
            set({ method: v as MethodCode });
          }}
        />
      </Field>
      {draft.method === 'per_parameter' && (
        <Field label="Sursa" hint="Parametrul apartamentului după care se face proporția.">
          <Select value={draft.parameterKey} options={PARAMETERS.map((p) => ({ value: p.key, label: p.label }))} onChange={(v) => set({ parameterKey: v })} />
        </Field>
      )}
      {(draft.method === 'per_consumption' || draft.method === 'per_meter_count') && (
        <Field label="Sursa" hint="Tipul de contor din care se citește consumul.">
          <Select
            value={draft.utilityTypeId}
            placeholder="Contorul coloanei (implicit)"
            options={[{ value: '', label: 'Contorul coloanei (implicit)' }, ...refs.utilities.map((u) => ({ value: u.id, label: u.unit ? `${u.name} (${u.unit})` : u.name }))]}
            onChange={(v) => set({ utilityTypeId: v })}
          />
        </Field>
      )}
      {draft.method === 'manual' && (
        <div className="ds-manual">
          <div className="ds-manual__head">
            <strong>Sume pe apartament</strong>
            <span className="ds-dim">Introdus {formatMoney(entered)} din {formatMoney(q.lineAmount)} lei</span>
            <Button size="sm" variant="secondary" disabled={closes(rest) || area.length === 0} onClick={() => set({ manual: splitRest(draft.manual, area.map((a) => a.id), q.lineAmount) })}>
              Împarte restul ({formatMoney(rest)})
            </Button>
          </div>
          {area.length === 0 && <p className="ds-dim">Alege întâi aria: sumele se introduc pe apartamentele ei.</p>}
          {area.map((a) => (
            <ManualRow key={a.id} number={a.number} area={a.area} value={draft.manual[a.id] ?? 0} onChange={(v) => {
              const next = { ...draft.manual };
              if (v === null || closes(v)) delete next[a.id];
              else next[a.id] = v;
              set({ manual: next });
            }} />
          ))}
        </div>
      )}
      <Field label="Descriere pe nota de consum" hint="Opțional, cel mult 255 de caractere.">
        <Input value={draft.description} maxLength={255} placeholder="ex. Apă rece – consum septembrie" onChange={(e) => set({ description: e.target.value })} />
      </Field>

      <section className="ds-preview" aria-label="Previzualizare">
        {check ? (
          <p className="ds-dim">{check}</p>
        ) : preview.status === 'error' ? (
          <div>
            <InlineError>Nu am putut calcula previzualizarea: {preview.message}</InlineError>
            <Button size="sm" variant="ghost" onClick={() => setRetry((r) => r + 1)}>Încearcă din nou</Button>
          </div>
        ) : shownSpread ? (
          <>
            <div className="ds-preview__figures">
              <span>Apartamente <strong>{shownSpread.count}</strong></span>
              <span>Alocat <strong>{formatMoney(shownSpread.allocated)}</strong></span>
              <span className={closes(round2(q.lineAmount - shownSpread.allocated)) ? 'ds-ok' : 'ds-danger'}>
                Nealocat <strong>{formatMoney(round2(q.lineAmount - shownSpread.allocated))}</strong>
              </span>
            </div>
            {shownSpread.estimate && <p className="ds-dim">Estimare pe consum: consumurile reale se iau la generarea listelor.</p>}
            <SpreadGrid spread={shownSpread} dimmed={preview.status === 'loading'} />
          </>
        ) : preview.status === 'loading' ? (
          <p className="ds-dim">Se calculează…</p>
        ) : (
          <p className="ds-dim">Completează linia ca să vezi cum se împarte pe apartamente.</p>
        )}
      </section>

      <div className="ds-editor__actions">
        <Button variant="ghost" onClick={onCancel} disabled={busy}>Renunță</Button>
        <Button variant="primary" type="submit" disabled={!!check || busy}>{line ? 'Salvează linia' : 'Adaugă linia'}</Button>
      </div>
    </form>
  );
}

function ManualRow({ number, area, value, onChange }: { number: string; area: string; value: number; onChange: (v: number | null) => void }) {
  const [text, setText] = useState(value ? formatMoney(value) : '');
  useEffect(() => setText(value ? formatMoney(value) : ''), [value]);
  const invalid = text.trim() !== '' && parseAmount(text) === null;
  return (
    <div className="ds-manual__row">
      <span>Ap. {number} <span className="ds-dim">{area}</span></span>
      <Input
        aria-label={`Suma pentru apartamentul ${number}`}
        value={text}
        placeholder="0,00"
        numeric
        invalid={invalid}
        width={120}
        onChange={(e) => setText(e.target.value)}
        onBlur={() => {
          if (text.trim() === '') onChange(null);
          else {
            const v = parseAmount(text);
            if (v !== null) onChange(round2(v));
          }
        }}
      />
    </div>
  );
}
