// The four dialogs of the meters tab: a new or edited meter, a replacement, taking a meter out of use,
// and one reading. Each keeps what was typed when the service refuses it and shows the service's text;
// its buttons are disabled while its call runs.
import { useState } from 'react';
import { monthName, todayIso } from '../../core/format';
import { Button, DateField, Dialog, Field, InlineError, Input, Segmented, Select, toast } from '../../core/toolkit';
import { createMeter, deactivateMeter, recordReading, replaceMeter, updateMeter } from './meters.data';
import {
  asksFinalConfirmation,
  deactivateBody,
  failureText,
  formFromMeter,
  isJumpRefusal,
  LOCATION_OPTIONS,
  meterBody,
  newMeterForm,
  newReadingForm,
  readingBody,
  replaceBody,
  replaceDefaults,
  STATUS_OPTIONS,
  validateDeactivate,
  validateMeterForm,
  validateReading,
  validateReplace,
  yearOptions,
  type DeactivateForm,
  type FormErrors,
  type Meter,
  type MeterForm,
  type ReadingForm,
  type ReadingMode,
  type ReplaceForm,
  type UtilityType,
} from './meters.logic';

const MONTH_OPTIONS = Array.from({ length: 12 }, (_, i) => ({ value: String(i + 1), label: monthName(i + 1) }));

function yearSelectOptions(today: string, current: string) {
  const years = yearOptions(today).map(String);
  if (current && !years.includes(current)) years.unshift(current);
  return years.map((y) => ({ value: y, label: y }));
}

const serialOf = (m: Meter) => m.serial || 'fără serie';

// ---------------------------------------------------------------------------

export function MeterFormDialog({ apartmentId, meter, types, onClose }: {
  apartmentId: string;
  /** The meter to edit; none for a new one. */
  meter: Meter | null;
  types: UtilityType[];
  onClose: (saved: boolean) => void;
}) {
  const adding = meter === null;
  const [form, setForm] = useState<MeterForm>(() => (meter ? formFromMeter(meter) : newMeterForm(todayIso(), types)));
  const [errors, setErrors] = useState<FormErrors<MeterForm>>({});
  const [saving, setSaving] = useState(false);
  const set = <K extends keyof MeterForm>(key: K, value: MeterForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const type = types.find((t) => t.id === form.utilityTypeId);

  const save = async () => {
    if (saving) return;
    const found = validateMeterForm(form, adding);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    try {
      if (meter) await updateMeter(meter.id, meterBody(form, null));
      else await createMeter(meterBody(form, apartmentId));
    } catch (err) {
      setErrors({ general: failureText(err, 'Salvarea a eșuat.') });
      setSaving(false);
      return;
    }
    toast.ok(adding ? 'Contorul a fost adăugat' : 'Contorul a fost modificat');
    onClose(true);
  };

  const typeOptions = types.map((t) => ({ value: t.id, label: `${t.label} (${t.unit})` }));
  if (meter && !type) typeOptions.unshift({ value: meter.utilityTypeId, label: 'Contor (mc)' });

  return (
    <Dialog
      open
      width={520}
      title={adding ? 'Contor nou' : 'Modifică contorul'}
      subtitle={adding ? 'Seria trebuie să fie unică pentru utilitatea aleasă. Prima citire va porni de la indexul inițial.' : undefined}
      onClose={() => { if (!saving) onClose(false); }}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={() => onClose(false)} disabled={saving}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving}>{adding ? 'Adaugă contorul' : 'Salvează'}</Button>
        </>
      }
    >
      {errors.general && <InlineError>{errors.general}</InlineError>}
      <div className="apt-form">
        <Field label="Utilitate" required error={errors.utilityTypeId}>
          <Select
            value={form.utilityTypeId}
            options={typeOptions}
            placeholder="Alege utilitatea"
            onChange={(v) => set('utilityTypeId', v)}
            disabled={saving || !adding}
          />
        </Field>
        <Field label="Serie" required error={errors.serial}>
          <Input value={form.serial} maxLength={50} onChange={(e) => set('serial', e.target.value)} disabled={saving} autoFocus />
        </Field>
        <Field label="Index inițial" hint="La montare" error={errors.initialIndex}>
          <Input
            value={form.initialIndex}
            inputMode="decimal"
            numeric
            suffix={type?.unit}
            onChange={(e) => set('initialIndex', e.target.value)}
            disabled={saving}
          />
        </Field>
        <Field label="Data montării" error={errors.installDate}>
          <DateField value={form.installDate} onChange={(v) => set('installDate', v)} disabled={saving} />
        </Field>
        <Field label="Locație" error={errors.location}>
          <Select
            value={form.location}
            options={form.location && !LOCATION_OPTIONS.some((o) => o.value === form.location)
              ? [{ value: form.location, label: form.location }, ...LOCATION_OPTIONS]
              : LOCATION_OPTIONS}
            placeholder="Nespecificată"
            onChange={(v) => set('location', v)}
            disabled={saving}
          />
        </Field>
        {!adding && (
          <Field label="Stare tehnică" error={errors.status}>
            <Select value={form.status} options={STATUS_OPTIONS} onChange={(v) => set('status', v)} disabled={saving} />
          </Field>
        )}
        <Field label="Ultima verificare" error={errors.calibrationDate}>
          <DateField value={form.calibrationDate} onChange={(v) => set('calibrationDate', v)} disabled={saving} />
        </Field>
        <Field label="Următoarea verificare" error={errors.nextCalibrationDate}>
          <DateField value={form.nextCalibrationDate} onChange={(v) => set('nextCalibrationDate', v)} disabled={saving} />
        </Field>
        <Field label="Observații" error={errors.notes} className="apt-form__full">
          <textarea
            className="apt-meter-notes"
            value={form.notes}
            maxLength={2000}
            rows={3}
            onChange={(e) => set('notes', e.target.value)}
            disabled={saving}
          />
        </Field>
      </div>
    </Dialog>
  );
}

// ---------------------------------------------------------------------------

export function ReplaceMeterDialog({ meter, unit, onClose }: { meter: Meter; unit: string; onClose: (saved: boolean) => void }) {
  const today = todayIso();
  const [form, setForm] = useState<ReplaceForm>(() => replaceDefaults(meter, today));
  const [errors, setErrors] = useState<FormErrors<ReplaceForm>>({});
  const [problem, setProblem] = useState<string | null>(null);
  const [canConfirm, setCanConfirm] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [saving, setSaving] = useState(false);
  // A confirmation holds for the values it was given: any change asks again.
  const set = <K extends keyof ReplaceForm>(key: K, value: ReplaceForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setConfirmed(false);
  };

  const save = async () => {
    if (saving) return;
    const found = validateReplace(form);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    setProblem(null);
    try {
      await replaceMeter(meter.id, replaceBody(form, meter, confirmed));
    } catch (err) {
      const message = failureText(err, 'Înlocuirea a eșuat.');
      setProblem(message);
      setCanConfirm(asksFinalConfirmation(message));
      setConfirmed(false);
      setSaving(false);
      return;
    }
    toast.ok('Contorul a fost înlocuit', 'Consumul rămâne continuu; istoricul contorului vechi a fost păstrat.');
    onClose(true);
  };

  return (
    <Dialog
      open
      width={540}
      title="Înlocuiește contorul"
      subtitle="Contorul vechi se închide cu indexul final (citire în luna aleasă), iar cel nou pornește de la indexul lui inițial. Consumul apartamentului rămâne continuu, fără reset."
      onClose={() => { if (!saving) onClose(false); }}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={() => onClose(false)} disabled={saving}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving}>Înlocuiește contorul</Button>
        </>
      }
    >
      <p className="apt-meter-dialog__who">Contor vechi: <strong>{serialOf(meter)}</strong></p>
      {problem && (
        <div className="apt-meter-dialog__problem">
          <InlineError>{problem}</InlineError>
          {canConfirm && (
            <Button size="sm" variant={confirmed ? 'primary' : 'secondary'} disabled={saving || confirmed} onClick={() => setConfirmed(true)}>
              {confirmed ? 'Index final confirmat' : 'Confirm indexul final'}
            </Button>
          )}
        </div>
      )}
      <div className="apt-form">
        <Field label="Luna citirii finale">
          <Select value={form.month} options={MONTH_OPTIONS} onChange={(v) => set('month', v)} disabled={saving} />
        </Field>
        <Field label="An">
          <Select value={form.year} options={yearSelectOptions(today, form.year)} onChange={(v) => set('year', v)} disabled={saving} />
        </Field>
        <Field label={`Index final vechi (${unit})`} required error={errors.finalIndex}>
          <Input value={form.finalIndex} inputMode="decimal" numeric onChange={(e) => set('finalIndex', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Serie contor nou" required error={errors.serial}>
          <Input value={form.serial} maxLength={50} onChange={(e) => set('serial', e.target.value)} disabled={saving} autoFocus />
        </Field>
        <Field label={`Index inițial nou (${unit})`} error={errors.initialIndex}>
          <Input value={form.initialIndex} inputMode="decimal" numeric onChange={(e) => set('initialIndex', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Data montării noului contor" error={errors.installDate}>
          <DateField value={form.installDate} onChange={(v) => set('installDate', v)} disabled={saving} />
        </Field>
        <Field label="Motiv" required error={errors.reason} className="apt-form__full">
          <Input value={form.reason} maxLength={255} onChange={(e) => set('reason', e.target.value)} disabled={saving} />
        </Field>
      </div>
    </Dialog>
  );
}

// ---------------------------------------------------------------------------

export function DeactivateMeterDialog({ meter, onClose }: { meter: Meter; onClose: (saved: boolean) => void }) {
  const [form, setForm] = useState<DeactivateForm>({ reason: '', finalIndex: '' });
  const [errors, setErrors] = useState<FormErrors<DeactivateForm>>({});
  const [saving, setSaving] = useState(false);
  const set = (key: keyof DeactivateForm, value: string) => setForm((f) => ({ ...f, [key]: value }));

  const save = async () => {
    if (saving) return;
    const found = validateDeactivate(form);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    try {
      await deactivateMeter(meter.id, deactivateBody(form, todayIso()));
    } catch (err) {
      setErrors({ general: failureText(err, 'Operația a eșuat.') });
      setSaving(false);
      return;
    }
    toast.ok('Contorul a fost scos din uz', 'Istoricul citirilor rămâne.');
    onClose(true);
  };

  return (
    <Dialog
      open
      tone="warn"
      width={480}
      title="Scoate contorul din uz"
      subtitle="Contorul nu va mai apărea în grila de citiri, dar citirile lui rămân în istoric. Poți adăuga oricând alt contor."
      onClose={() => { if (!saving) onClose(false); }}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={() => onClose(false)} disabled={saving}>Renunță</Button>
          <Button variant="danger" type="submit" loading={saving}>Scoate din uz</Button>
        </>
      }
    >
      <p className="apt-meter-dialog__who">Contor: <strong>{serialOf(meter)}</strong></p>
      {errors.general && <InlineError>{errors.general}</InlineError>}
      <Field label="Motiv" required error={errors.reason}>
        <Input
          value={form.reason}
          maxLength={255}
          placeholder="ex. apartament fără contor, contor demontat"
          onChange={(e) => set('reason', e.target.value)}
          disabled={saving}
          autoFocus
        />
      </Field>
      <Field label="Index final (opțional, luna curentă)" error={errors.finalIndex}>
        <Input value={form.finalIndex} inputMode="decimal" numeric onChange={(e) => set('finalIndex', e.target.value)} disabled={saving} />
      </Field>
    </Dialog>
  );
}

// ---------------------------------------------------------------------------

export function QuickReadingDialog({ meter, unit, onClose }: { meter: Meter; unit: string; onClose: (saved: boolean) => void }) {
  const today = todayIso();
  const [form, setForm] = useState<ReadingForm>(() => newReadingForm(today));
  const [errors, setErrors] = useState<FormErrors<ReadingForm>>({});
  const [problem, setProblem] = useState<string | null>(null);
  const [canConfirm, setCanConfirm] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [saving, setSaving] = useState(false);
  // A confirmation holds for the value it was given: any change asks again.
  const set = <K extends keyof ReadingForm>(key: K, value: ReadingForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    setConfirmed(false);
  };

  const save = async () => {
    if (saving) return;
    const found = validateReading(form);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    setProblem(null);
    try {
      await recordReading(meter.id, readingBody(form, confirmed));
    } catch (err) {
      setProblem(failureText(err, 'Citirea nu a putut fi salvată.'));
      setCanConfirm(isJumpRefusal(err));
      setConfirmed(false);
      setSaving(false);
      return;
    }
    toast.ok('Citirea a fost înregistrată');
    onClose(true);
  };

  const label = form.mode === 'index' ? `Index nou (${unit})` : `Consum (${unit})`;
  return (
    <Dialog
      open
      width={480}
      title="Citire rapidă"
      subtitle={`Contor ${serialOf(meter)} · aceleași reguli ca în grila de citiri (index sub cel anterior, salt mare, lună închisă).`}
      onClose={() => { if (!saving) onClose(false); }}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={() => onClose(false)} disabled={saving}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving}>Salvează citirea</Button>
        </>
      }
    >
      {problem && (
        <div className="apt-meter-dialog__problem">
          <InlineError>{problem}</InlineError>
          {canConfirm && (
            <Button size="sm" variant={confirmed ? 'primary' : 'secondary'} disabled={saving || confirmed} onClick={() => setConfirmed(true)}>
              {confirmed ? 'Valoare confirmată' : 'Confirm valoarea'}
            </Button>
          )}
        </div>
      )}
      <div className="apt-meter-dialog__period">
        <Field label="Luna">
          <Select value={form.month} options={MONTH_OPTIONS} onChange={(v) => set('month', v)} disabled={saving} />
        </Field>
        <Field label="An">
          <Select value={form.year} options={yearSelectOptions(today, form.year)} onChange={(v) => set('year', v)} disabled={saving} />
        </Field>
      </div>
      <Field label="Ce introduci">
        <Segmented<ReadingMode>
          ariaLabel="Ce introduci"
          value={form.mode}
          onChange={(v) => set('mode', v)}
          options={[{ value: 'index', label: 'Index nou' }, { value: 'consumption', label: 'Consum' }]}
        />
      </Field>
      <Field label={label} required error={errors.value}>
        <Input value={form.value} inputMode="decimal" numeric onChange={(e) => set('value', e.target.value)} disabled={saving} autoFocus />
      </Field>
    </Dialog>
  );
}
