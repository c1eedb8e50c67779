// The resident's proposal of a consumption convention: the utility, how the quantity is computed, from
// which month and for how long, and why. Sending stays off until the form can be sent; the dialog keeps
// everything typed when the service refuses it.
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, Dialog, Field, Input, Segmented, Select } from '../../core/toolkit';
import { proposeConvention } from './residentReadings.data';
import { mayPropose, proposalBody, proposalValueError, startMonths, type ProposalForm, type RuleType } from './residentReadings.logic';

const RULES: { value: RuleType; label: string }[] = [
  { value: 'fixed', label: 'Cantitate fixă' },
  { value: 'per_person', label: 'Pe persoană' },
  { value: 'average', label: 'Media lunilor' },
];

const DURATIONS = [
  { value: '12', label: '12 luni (un an)' },
  { value: '6', label: '6 luni' },
  { value: '3', label: '3 luni' },
  { value: '0', label: 'Fără dată de sfârșit' },
];

const AVERAGES = [
  { value: '3', label: '3 luni' },
  { value: '6', label: '6 luni' },
  { value: '12', label: '12 luni' },
];

export interface ProposalDialogProps {
  open: boolean;
  apartmentId: string;
  utilityTypes: { id: string; name: string; unit: string }[];
  period: { year: number; month: number };
  onClose: () => void;
  onSent: () => void;
}

function emptyForm(types: ProposalDialogProps['utilityTypes'], months: { value: string }[]): ProposalForm {
  return {
    utilityTypeId: types[0]?.id ?? '',
    ruleType: 'fixed',
    value: '',
    averageMonths: '6',
    fromMonth: months[1]?.value ?? months[0]?.value ?? '',
    months: '12',
    reason: '',
  };
}

export function ProposalDialog({ open, apartmentId, utilityTypes, period, onClose, onSent }: ProposalDialogProps) {
  const months = startMonths(period.year, period.month);
  const [form, setForm] = useState<ProposalForm>(() => emptyForm(utilityTypes, months));
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');

  // A fresh form each time the dialog opens.
  useEffect(() => {
    if (open) {
      setForm(emptyForm(utilityTypes, startMonths(period.year, period.month)));
      setError('');
    }
  }, [open]); // eslint-disable-line react-hooks/exhaustive-deps

  const set = <K extends keyof ProposalForm>(key: K, value: ProposalForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  const unit = utilityTypes.find((t) => t.id === form.utilityTypeId)?.unit ?? '';
  const valueError = proposalValueError(form);
  const canSend = mayPropose(form) && !sending;

  const send = async () => {
    if (!canSend) return;
    setSending(true);
    setError('');
    try {
      await proposeConvention(proposalBody(apartmentId, form));
      onSent();
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setSending(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      title="Propune o convenție de consum"
      subtitle="O propunere, nu o hotărâre: o decide administratorul."
      width={520}
      onSubmit={() => void send()}
      footer={
        <>
          <Button variant="ghost" onClick={onClose} disabled={sending}>Renunță</Button>
          <Button variant="primary" type="submit" disabled={!canSend}>{sending ? 'Se trimite…' : 'Trimite propunerea'}</Button>
        </>
      }
    >
      <div className="rr-proposal">
        <Field label="Utilitate" htmlFor="rr-proposal-utility">
          <Select
            id="rr-proposal-utility"
            value={form.utilityTypeId}
            options={utilityTypes.map((t) => ({ value: t.id, label: t.unit ? `${t.name} (${t.unit})` : t.name }))}
            onChange={(v) => set('utilityTypeId', v)}
          />
        </Field>
        <Field label="Cum să se calculeze">
          <Segmented ariaLabel="Cum să se calculeze" options={RULES} value={form.ruleType} onChange={(v) => set('ruleType', v)} />
        </Field>
        {form.ruleType === 'average' ? (
          <Field label="Media ultimelor luni cu citire" hint="Automat: media consumurilor reale din ultimele luni." htmlFor="rr-proposal-average">
            <Select id="rr-proposal-average" value={form.averageMonths} options={AVERAGES} onChange={(v) => set('averageMonths', v)} />
          </Field>
        ) : (
          <Field
            label={form.ruleType === 'fixed' ? `Cantitate pe lună${unit ? ` (${unit})` : ''}` : `Normă pe persoană pe lună${unit ? ` (${unit})` : ''}`}
            hint={form.ruleType === 'fixed' ? 'Cantitatea facturată în lunile fără index transmis.' : 'Se înmulțește cu numărul de persoane declarate în apartament.'}
            error={valueError || undefined}
            htmlFor="rr-proposal-value"
          >
            <Input
              id="rr-proposal-value"
              numeric
              value={form.value}
              invalid={valueError !== ''}
              placeholder={form.ruleType === 'fixed' ? 'ex. 4,5' : 'ex. 3,2'}
              onChange={(e) => set('value', e.target.value)}
            />
          </Field>
        )}
        <div className="rr-proposal__pair">
          <Field label="De la" htmlFor="rr-proposal-from">
            <Select id="rr-proposal-from" value={form.fromMonth} options={months} onChange={(v) => set('fromMonth', v)} />
          </Field>
          <Field label="Pentru" htmlFor="rr-proposal-months">
            <Select id="rr-proposal-months" value={form.months} options={DURATIONS} onChange={(v) => set('months', v)} />
          </Field>
        </div>
        <Field label="Motivul propunerii" required hint="De ex. lipsesc din apartament, contor defect, apartament nelocuit." htmlFor="rr-proposal-reason">
          <textarea
            id="rr-proposal-reason"
            className="rr-textarea"
            rows={3}
            maxLength={1000}
            value={form.reason}
            onChange={(e) => set('reason', e.target.value)}
          />
        </Field>
        <p className="rr-dim">
          Convențiile de consum se hotărăsc de adunarea generală (AGA) sau sunt prevăzute în regulamentul intern al asociației.
          Administratorul va nota pe ce se sprijină decizia lui.
        </p>
        {error && <p className="rr-error" role="alert">{error}</p>}
      </div>
    </Dialog>
  );
}
