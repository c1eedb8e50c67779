// "Adaugă operațiune în registrul de casă": an income or a payment typed by hand; a payment may name a
// provider invoice, which fills the amount and the explanation not typed yet and caps the amount at
// the invoice's remainder. A failed save keeps everything typed.
import { useEffect, useMemo, useState } from 'react';
import { errorMessage } from '../../core/api';
import { todayIso } from '../../core/format';
import { Button, DateField, Dialog, Field, Input, InlineError, Segmented, Select, toast } from '../../core/toolkit';
import { addCashOperation, fetchOpenInvoices } from './cashRegister.data';
import {
  CATEGORIES,
  DOCUMENT_TYPES,
  emptyOperation,
  hasErrors,
  invoiceChoices,
  operationBody,
  operationErrors,
  savedToast,
  withInvoice,
  type EntryType,
  type InvoiceChoice,
  type OperationForm,
} from './cashRegister.logic';

interface Props {
  open: boolean;
  onClose: () => void;
  onSaved: () => void;
}

type InvoiceList = { status: 'idle' | 'loading' | 'ready' | 'failed'; choices: InvoiceChoice[] };

export function CashOperationDialog({ open, onClose, onSaved }: Props) {
  const [form, setForm] = useState<OperationForm>(() => emptyOperation(todayIso()));
  const [attempted, setAttempted] = useState(false);
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [invoices, setInvoices] = useState<InvoiceList>({ status: 'idle', choices: [] });
  const wantsInvoices = open && form.type === 'expense';

  // The invoices are read only while a payment is being typed.
  useEffect(() => {
    if (!wantsInvoices) return undefined;
    const ctrl = new AbortController();
    setInvoices((l) => ({ ...l, status: 'loading' }));
    fetchOpenInvoices(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setInvoices({ status: 'ready', choices: invoiceChoices(rows) }); },
      () => { if (!ctrl.signal.aborted) setInvoices({ status: 'failed', choices: [] }); },
    );
    return () => ctrl.abort();
  }, [wantsInvoices]);

  const invoice = useMemo(
    () => (form.type === 'expense' ? invoices.choices.find((c) => c.id === form.invoiceId) ?? null : null),
    [form.type, form.invoiceId, invoices.choices],
  );
  const errors = operationErrors(form, invoice, attempted);
  const set = <K extends keyof OperationForm>(key: K, value: OperationForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const reset = () => {
    setForm(emptyOperation(todayIso()));
    setAttempted(false);
    setFailure(null);
    setInvoices({ status: 'idle', choices: [] });
  };
  const close = () => {
    if (saving) return;
    reset();
    onClose();
  };

  const save = async () => {
    if (saving) return;
    setAttempted(true);
    if (hasErrors(operationErrors(form, invoice, true))) return;
    setSaving(true);
    setFailure(null);
    try {
      await addCashOperation(operationBody(form));
      const done = savedToast(form);
      toast.ok(done.title, done.text);
      reset();
      onSaved();
      onClose();
    } catch (err) {
      setFailure(errorMessage(err) || 'Operațiunea nu a putut fi salvată.');
    } finally {
      setSaving(false);
    }
  };

  const invoicePlaceholder =
    invoices.status === 'loading' || invoices.status === 'idle' ? 'Se încarcă facturile…'
      : invoices.choices.length === 0 ? 'Nicio factură cu rest de plată'
        : 'Plată fără factură';

  return (
    <Dialog
      open={open}
      onClose={close}
      title="Adaugă operațiune în registrul de casă"
      width={560}
      onSubmit={() => void save()}
      footer={<>
        <Button onClick={close} disabled={saving}>Renunță</Button>
        <Button variant="primary" type="submit" disabled={saving || (attempted && hasErrors(errors))}>
          {saving ? 'Se salvează…' : 'Salvează'}
        </Button>
      </>}
    >
      <div className="cr-form">
        <Field label="Tip operațiune" className="cr-form__wide">
          <Segmented<EntryType>
            ariaLabel="Tip operațiune"
            value={form.type}
            options={[{ value: 'income', label: 'Încasare' }, { value: 'expense', label: 'Plată' }]}
            onChange={(t) => set('type', t)}
          />
        </Field>
        <Field label="Data" required>
          <DateField value={form.date} onChange={(d) => set('date', d)} disabled={saving} />
        </Field>
        <Field label="Suma" required error={errors.amount}>
          <Input numeric inputMode="decimal" suffix="lei" placeholder="0,00" value={form.amount}
            onChange={(e) => set('amount', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Tip document">
          <Select value={form.documentType} options={DOCUMENT_TYPES} onChange={(v) => set('documentType', v)} disabled={saving} />
        </Field>
        <Field label="Număr document">
          <Input placeholder="ex. 001" maxLength={100} value={form.documentNumber}
            onChange={(e) => set('documentNumber', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Explicație" required error={errors.description} className="cr-form__wide">
          <Input placeholder="ex. Plată servicii curățenie" maxLength={500} value={form.description}
            onChange={(e) => set('description', e.target.value)} disabled={saving} />
        </Field>
        {form.type === 'expense' && (
          <Field label="Factură de furnizor" className="cr-form__wide"
            hint="Opțional. Dacă alegi factura, plata din casă o achită (total sau parțial) la data operațiunii.">
            <Select
              value={form.invoiceId}
              placeholder={invoicePlaceholder}
              options={invoices.choices.map((c) => ({ value: c.id, label: c.label }))}
              onChange={(id) => setForm((f) => withInvoice(f, invoices.choices.find((c) => c.id === id) ?? null))}
              disabled={saving || invoices.status === 'loading'}
            />
          </Field>
        )}
        <Field label="Categorie" hint="Opțional, dar decide unde se duce suma în contabilitate.">
          <Select value={form.category} placeholder="Fără categorie" options={CATEGORIES} onChange={(v) => set('category', v)} disabled={saving} />
        </Field>
        <Field label="Note">
          <Input placeholder="Observații" value={form.notes} onChange={(e) => set('notes', e.target.value)} disabled={saving} />
        </Field>
        {form.type === 'income' && form.documentType === 'chitanta' && (
          <p className="cr-note cr-form__wide">
            Pentru o încasare cu chitanță se emite automat și chitanța. Dacă încasezi de la un apartament, folosește ecranul{' '}
            <strong>Chitanțe</strong> — acolo alegi apartamentul și vezi ce are de plată.
          </p>
        )}
        {failure && <div className="cr-form__wide"><InlineError>{failure}</InlineError></div>}
      </div>
    </Dialog>
  );
}
