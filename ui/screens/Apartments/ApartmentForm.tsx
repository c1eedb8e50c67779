// The add and edit form of a unit: its fields, hints and the messages under them.
import type { ReactNode } from 'react';
import { Checkbox, Field, InlineError, Input, Select, Switch } from '../../core/toolkit';
import {
  formWithBuilding,
  formWithStaircase,
  type ApartmentForm as FormValues,
  type BuildingOption,
  type FieldErrors,
} from './apartments.logic';

export interface ApartmentFormProps {
  value: FormValues;
  onChange: (next: FormValues) => void;
  errors: FieldErrors;
  general: string | null;
  adding: boolean;
  structure: BuildingOption[];
  disabled?: boolean;
  extra?: ReactNode;
}

export function ApartmentForm({ value, onChange, errors, general, adding, structure, disabled, extra }: ApartmentFormProps) {
  const set = <K extends keyof FormValues>(key: K, v: FormValues[K]) => onChange({ ...value, [key]: v });
  const building = structure.find((b) => b.id === value.buildingId) ?? null;
  const staircases = building ? building.staircases : structure.flatMap((b) => b.staircases);

  return (
    <div className="apt-form">
      {general && (
        <div className="apt-form__full">
          <InlineError>{general}</InlineError>
        </div>
      )}
      <Field label="Număr" required error={errors.number}>
        <Input value={value.number} maxLength={40} onChange={(e) => set('number', e.target.value)} disabled={disabled} autoFocus />
      </Field>
      <Field label="Tip" error={errors.type}>
        <Select
          value={value.type}
          onChange={(v) => set('type', v === 'commercial' ? 'commercial' : 'apartment')}
          options={[
            { value: 'apartment', label: 'Apartament' },
            { value: 'commercial', label: 'Spațiu comercial' },
          ]}
          disabled={disabled}
        />
      </Field>
      <Field label="Bloc" required={adding && structure.length > 0} error={errors.building}>
        <Select
          value={value.buildingId}
          placeholder="Alege blocul"
          onChange={(v) => onChange(formWithBuilding(value, structure, v))}
          options={structure.map((b) => ({ value: b.id, label: b.name }))}
          disabled={disabled}
        />
      </Field>
      <Field label="Scară" error={errors.staircase}>
        <Select
          value={value.staircaseId}
          placeholder="Fără scară"
          onChange={(v) => onChange(formWithStaircase(value, structure, v))}
          options={staircases.map((s) => ({ value: s.id, label: s.name }))}
          disabled={disabled}
        />
      </Field>
      <Field label="Etaj" hint="0 = parter, −1 = demisol" error={errors.floor}>
        <Input value={value.floor} inputMode="numeric" numeric onChange={(e) => set('floor', e.target.value)} disabled={disabled} />
      </Field>
      <Field label="Camere" error={errors.rooms}>
        <Input value={value.rooms} inputMode="numeric" numeric onChange={(e) => set('rooms', e.target.value)} disabled={disabled} />
      </Field>
      <Field label="Suprafață utilă" error={errors.surface}>
        <Input
          value={value.surface}
          inputMode="decimal"
          numeric
          suffix="m²"
          placeholder="0,00"
          onChange={(e) => set('surface', e.target.value)}
          disabled={disabled}
        />
      </Field>
      <Field label="Cotă-parte" hint="Din proprietatea comună" error={errors.share}>
        <Input value={value.share} inputMode="decimal" numeric suffix="%" onChange={(e) => set('share', e.target.value)} disabled={disabled} />
      </Field>
      <Field
        label="Persoane declarate"
        hint={adding ? 'Lasă gol ca să se numere locatarii.' : 'Se declară pentru luna curentă.'}
        error={errors.persons}
      >
        <Input value={value.persons} inputMode="numeric" numeric onChange={(e) => set('persons', e.target.value)} disabled={disabled} />
      </Field>
      {extra && <div>{extra}</div>}

      {!adding && (
        <>
          <h3 className="apt-form__section">Situații speciale</h3>
          <div className="apt-form__full">
            <Switch checked={value.isExempt} onChange={(v) => set('isExempt', v)} label="Exemptat de la plată" disabled={disabled} />
          </div>
          {value.isExempt && (
            <Field label="Motiv" error={errors.reason} className="apt-form__full">
              <Input value={value.exemptReason} maxLength={600} onChange={(e) => set('exemptReason', e.target.value)} disabled={disabled} />
            </Field>
          )}
          <div className="apt-form__full">
            <Switch checked={value.hotWaterDisconnected} onChange={(v) => set('hotWaterDisconnected', v)} label="Debranșat de la apa caldă" disabled={disabled} />
          </div>
          <div className="apt-form__full">
            <Switch checked={value.heatingDisconnected} onChange={(v) => set('heatingDisconnected', v)} label="Debranșat de la căldură" disabled={disabled} />
          </div>
        </>
      )}

      {adding && (
        <>
          <h3 className="apt-form__section">Proprietar inițial</h3>
          <p className="apt-form__intro">
            Opțional. Se adaugă ca proprietar și contact principal; restul locatarilor se adaugă după aceea.
          </p>
          <Field label="Nume" error={errors.ownerLastName}>
            <Input value={value.ownerLastName} maxLength={100} onChange={(e) => set('ownerLastName', e.target.value)} disabled={disabled} />
          </Field>
          <Field label="Prenume" error={errors.ownerFirstName}>
            <Input value={value.ownerFirstName} maxLength={100} onChange={(e) => set('ownerFirstName', e.target.value)} disabled={disabled} />
          </Field>
          <Field hint="Trimite pe e-mail o parolă generată." className="apt-form__full">
            <Checkbox
              checked={value.createAccount}
              onChange={(v) => set('createAccount', v)}
              label="Creează cont de acces în aplicație"
              disabled={disabled}
            />
          </Field>
          {value.createAccount && (
            <Field label="E-mail" required error={errors.ownerEmail} className="apt-form__full">
              <Input type="email" value={value.ownerEmail} onChange={(e) => set('ownerEmail', e.target.value)} disabled={disabled} />
            </Field>
          )}
        </>
      )}
    </div>
  );
}
