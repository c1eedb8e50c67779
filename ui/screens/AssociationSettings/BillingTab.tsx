// "Facturare": issue day, payment term and currency, receipt numbering, the window in which residents
// send meter readings; then, saved on their own, the documents a payer receives and when a provider
// invoice counts as paid.
import { Field, Input, Segmented, Select } from '../../core/toolkit';
import { DocumentsSection } from './DocumentsSection';
import { ProviderTimingSection } from './ProviderTimingSection';
import { METER_TYPES, periodKeys, type Association, type BillingDraft, type BillingErrors } from './associationSettings.logic';

export interface BillingTabProps {
  association: Association;
  draft: BillingDraft;
  errors: BillingErrors;
  readOnly: boolean;
  onChange: (draft: BillingDraft) => void;
  onSavedElsewhere: () => void;
}

const CURRENCIES = [
  { value: 'RON', label: 'RON — leu' },
  { value: 'EUR', label: 'EUR — euro' },
];

export function BillingTab({ association, draft, errors, readOnly, onChange, onSavedElsewhere }: BillingTabProps) {
  const set = (patch: Partial<BillingDraft>) => onChange({ ...draft, ...patch });
  const setPeriod = (key: string, patch: Partial<{ start: string; end: string }>) =>
    set({ periods: { ...draft.periods, [key]: { ...(draft.periods[key] ?? { start: '1', end: '31' }), ...patch } } });
  const currencies = CURRENCIES.some((c) => c.value === draft.currency.toUpperCase())
    ? CURRENCIES
    : [...CURRENCIES, { value: draft.currency.toUpperCase(), label: draft.currency.toUpperCase() }];
  const numberChanged = draft.nextNumber.trim() !== String(association.receipt.nextNumber);

  return (
    <div className="set-form">
      <h3 className="set-subhead">Liste de plată</h3>
      <div className="set-row">
        <Field label="Ziua emiterii" hint="Ziua din lună în care se emit listele." error={errors.issueDay}>
          <Input value={draft.issueDay} readOnly={readOnly} inputMode="numeric" onChange={(e) => set({ issueDay: e.target.value })} width={140} />
        </Field>
        <Field label="Termen de plată" hint="Zile de la emitere până la scadență." error={errors.dueDays}>
          <Input value={draft.dueDays} readOnly={readOnly} inputMode="numeric" suffix="zile" onChange={(e) => set({ dueDays: e.target.value })} width={140} />
        </Field>
        <Field label="Moneda" error={errors.currency}>
          <Select value={draft.currency.toUpperCase()} options={currencies} disabled={readOnly} onChange={(currency) => set({ currency })} width={160} />
        </Field>
      </div>
      <h3 className="set-subhead">Numerotarea chitanțelor</h3>
      <div className="set-row">
        <Field label="Serie" hint="Ex.: CHT." error={errors.series}>
          <Input value={draft.series} readOnly={readOnly} onChange={(e) => set({ series: e.target.value })} width={140} />
        </Field>
        <Field
          label="Următorul număr"
          hint={numberChanged ? 'Serverul refuză un număr mai mic sau egal cu o chitanță deja emisă.' : 'Se incrementează singur la fiecare chitanță.'}
          error={errors.nextNumber}
        >
          <Input value={draft.nextNumber} readOnly={readOnly} inputMode="numeric" onChange={(e) => set({ nextNumber: e.target.value })} width={160} />
        </Field>
        <Field label="Resetare">
          <Select
            value={draft.reset}
            disabled={readOnly}
            options={[{ value: 'continuous', label: 'Continuă, fără resetare' }, { value: 'yearly', label: 'Se resetează în fiecare an' }]}
            onChange={(reset) => set({ reset: reset as BillingDraft['reset'] })}
            width={240}
          />
        </Field>
      </div>
      <h3 className="set-subhead">Perioada de transmitere a indexurilor</h3>
      <p className="set-muted">Zilele din lună în care locatarii pot trimite indexurile contoarelor.</p>
      <Segmented
        ariaLabel="Perioada de transmitere a indexurilor"
        value={draft.mode}
        options={[{ value: 'all', label: 'La fel pentru toate' }, { value: 'per_type', label: 'Pe tip de contor' }]}
        onChange={(mode) => { if (!readOnly) set({ mode }); }}
      />
      {periodKeys(draft.mode).map((key) => {
        const label = key === 'all' ? 'Toate contoarele' : METER_TYPES.find((t) => t.key === key)?.label ?? key;
        const p = draft.periods[key] ?? { start: '1', end: '31' };
        return (
          <div key={key} className="set-period">
            <span className="set-period__label">{label}</span>
            <Field label="De la ziua" error={errors[`period.${key}`]}>
              <Input aria-label={`${label}: de la ziua`} value={p.start} readOnly={readOnly} inputMode="numeric" onChange={(e) => setPeriod(key, { start: e.target.value })} width={110} />
            </Field>
            <Field label="Până la ziua">
              <Input aria-label={`${label}: până la ziua`} value={p.end} readOnly={readOnly} inputMode="numeric" onChange={(e) => setPeriod(key, { end: e.target.value })} width={110} />
            </Field>
          </div>
        );
      })}
      <DocumentsSection associationId={association.id} readOnly={readOnly} />
      <ProviderTimingSection association={association} readOnly={readOnly} onSaved={onSavedElsewhere} />
    </div>
  );
}
