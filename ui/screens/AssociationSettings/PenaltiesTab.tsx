// "Penalizări": the daily rate, the grace days and the cap, with the example of what they give.
import { Field, Input, InlineNote, Switch } from '../../core/toolkit';
import { penaltyExample, type PenaltyDraft, type PenaltyErrors } from './associationSettings.logic';

export interface PenaltiesTabProps {
  draft: PenaltyDraft;
  errors: PenaltyErrors;
  readOnly: boolean;
  onChange: (draft: PenaltyDraft) => void;
}

export function PenaltiesTab({ draft, errors, readOnly, onChange }: PenaltiesTabProps) {
  const set = (patch: Partial<PenaltyDraft>) => onChange({ ...draft, ...patch });
  const off = !draft.enabled || readOnly;
  const example = penaltyExample(draft);
  return (
    <div className="set-form">
      <Field hint="Se calculează pentru apartamentele care nu plătesc la termen.">
        <Switch checked={draft.enabled} disabled={readOnly} onChange={(enabled) => set({ enabled })} label="Penalizări automate" />
      </Field>
      <div className="set-row">
        <Field label="Cotă zilnică" hint="Maximum 0,2% pe zi." error={errors.rate}>
          <Input value={draft.rate} disabled={off} inputMode="decimal" suffix="% / zi" onChange={(e) => set({ rate: e.target.value })} width={170} />
        </Field>
        <Field label="Zile de grație" hint="Câte zile după scadență nu se penalizează." error={errors.grace}>
          <Input value={draft.grace} disabled={off} inputMode="numeric" suffix="zile" onChange={(e) => set({ grace: e.target.value })} width={170} />
        </Field>
        <Field label="Plafon" hint="Maximum 100% din suma datorată." error={errors.cap}>
          <Input value={draft.cap} disabled={off} inputMode="decimal" suffix="%" onChange={(e) => set({ cap: e.target.value })} width={170} />
        </Field>
      </div>
      {example && <InlineNote>{example}</InlineNote>}
    </div>
  );
}
