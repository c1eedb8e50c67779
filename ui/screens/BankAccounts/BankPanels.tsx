// The bank books' two side panels: "Cont bancar nou" (with the IBAN checked while typing and on save)
// and "Tranzacție bancară". Closing a panel with something typed asks first; a failed save keeps the
// form as typed; a panel saves once at a time.
import { useState } from 'react';
import { errorMessage } from '../../core/api';
import { todayIso } from '../../core/format';
import { Button, ConfirmDialog, DateField, Field, InlineError, Input, Segmented, Select, Sheet, toast } from '../../core/toolkit';
import { addTransaction, createAccount } from './bankAccounts.data';
import {
  ACCOUNT_TYPES,
  BANK_CATEGORIES,
  EMPTY_ACCOUNT,
  accountBody,
  accountFormChanged,
  accountFormError,
  emptyTransaction,
  liveIbanMessage,
  transactionBody,
  transactionFormChanged,
  transactionFormError,
  type AccountField,
  type AccountForm,
  type TransactionField,
  type TransactionForm,
} from './bankAccounts.logic';

function LeaveQuestion({ open, onStay, onLeave }: { open: boolean; onStay: () => void; onLeave: () => void }) {
  return (
    <ConfirmDialog
      open={open}
      tone="warn"
      title="Renunți la modificări?"
      message="Datele nesalvate din panou se pierd."
      confirmLabel="Renunță"
      cancelLabel="Rămân în panou"
      onConfirm={onLeave}
      onClose={onStay}
    />
  );
}

export function AccountPanel({ onClose, onSaved }: { onClose: () => void; onSaved: () => void }) {
  const [form, setForm] = useState<AccountForm>(EMPTY_ACCOUNT);
  const [problem, setProblem] = useState<{ field: AccountField | null; message: string } | null>(null);
  const [saving, setSaving] = useState(false);
  const [leaving, setLeaving] = useState(false);
  const set = <K extends keyof AccountForm>(key: K, value: AccountForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    if (problem?.field === key) setProblem(null);
  };
  const ibanLive = liveIbanMessage(form.iban);
  const errorOf = (field: AccountField) => (problem?.field === field ? problem.message : undefined);

  const close = () => {
    if (saving) return;
    if (accountFormChanged(form)) setLeaving(true);
    else onClose();
  };

  const save = async () => {
    if (saving) return;
    const error = accountFormError(form);
    if (error) {
      setProblem(error);
      return;
    }
    setSaving(true);
    setProblem(null);
    try {
      await createAccount(accountBody(form));
      toast.ok('Contul bancar a fost adăugat.');
      onSaved();
      onClose();
    } catch (err) {
      setProblem({ field: null, message: errorMessage(err) || 'Nu am putut salva contul.' });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Sheet
      open
      onClose={close}
      title="Cont bancar nou"
      subtitle="Soldul curent pornește din soldul inițial și tranzacțiile viitoare."
      footer={<>
        <Button onClick={close} disabled={saving}>Renunță</Button>
        <Button variant="primary" onClick={() => void save()} disabled={saving}>{saving ? 'Se salvează…' : 'Salvează contul'}</Button>
      </>}
    >
      <form className="ba-form" noValidate onSubmit={(e) => { e.preventDefault(); void save(); }}>
        <Field label="Nume cont" required error={errorOf('name')}>
          <Input value={form.name} maxLength={120} onChange={(e) => set('name', e.target.value)} disabled={saving} />
        </Field>
        <div className="ba-form__pair">
          <Field label="Tip cont">
            <Select value={form.type} options={ACCOUNT_TYPES} onChange={(v) => set('type', v)} disabled={saving} />
          </Field>
          <Field label="Monedă">
            <Input value={form.currency} maxLength={3} onChange={(e) => set('currency', e.target.value.toUpperCase())} disabled={saving} />
          </Field>
        </div>
        <Field label="IBAN" required error={errorOf('iban') ?? ibanLive ?? undefined}>
          <Input value={form.iban} maxLength={42} spellCheck={false} autoComplete="off"
            onChange={(e) => set('iban', e.target.value.toUpperCase())} disabled={saving} />
        </Field>
        <Field label="Bancă" required error={errorOf('bank')}>
          <Input value={form.bank} maxLength={120} onChange={(e) => set('bank', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Sold inițial" error={errorOf('opening')}>
          <Input numeric inputMode="decimal" suffix="lei" placeholder="0,00" value={form.opening}
            onChange={(e) => set('opening', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Observații">
          <Input value={form.notes} maxLength={1000} onChange={(e) => set('notes', e.target.value)} disabled={saving} />
        </Field>
        {problem?.field === null && <InlineError>{problem.message}</InlineError>}
        <button type="submit" hidden />
      </form>
      <LeaveQuestion open={leaving} onStay={() => setLeaving(false)} onLeave={() => { setLeaving(false); onClose(); }} />
    </Sheet>
  );
}

export function TransactionPanel({ accountId, accountName, onClose, onSaved }: {
  accountId: string;
  accountName: string;
  onClose: () => void;
  onSaved: () => void;
}) {
  const [form, setForm] = useState<TransactionForm>(() => emptyTransaction(todayIso()));
  const [problem, setProblem] = useState<{ field: TransactionField | null; message: string } | null>(null);
  const [saving, setSaving] = useState(false);
  const [leaving, setLeaving] = useState(false);
  const set = <K extends keyof TransactionForm>(key: K, value: TransactionForm[K]) => {
    setForm((f) => ({ ...f, [key]: value }));
    if (problem?.field === key) setProblem(null);
  };
  const errorOf = (field: TransactionField) => (problem?.field === field ? problem.message : undefined);

  const close = () => {
    if (saving) return;
    if (transactionFormChanged(form)) setLeaving(true);
    else onClose();
  };

  const save = async () => {
    if (saving) return;
    const error = transactionFormError(form);
    if (error) {
      setProblem(error);
      return;
    }
    setSaving(true);
    setProblem(null);
    try {
      await addTransaction(accountId, transactionBody(form));
      toast.ok('Tranzacția a fost înregistrată.');
      onSaved();
      onClose();
    } catch (err) {
      setProblem({ field: null, message: errorMessage(err) || 'Nu am putut salva tranzacția.' });
    } finally {
      setSaving(false);
    }
  };

  return (
    <Sheet
      open
      onClose={close}
      title="Tranzacție bancară"
      subtitle={accountName}
      footer={<>
        <Button onClick={close} disabled={saving}>Renunță</Button>
        <Button variant="primary" onClick={() => void save()} disabled={saving}>{saving ? 'Se salvează…' : 'Salvează tranzacția'}</Button>
      </>}
    >
      <form className="ba-form" noValidate onSubmit={(e) => { e.preventDefault(); void save(); }}>
        <div className="ba-form__pair">
          <Field label="Dată" required error={errorOf('date')}>
            <DateField value={form.date} onChange={(d) => set('date', d)} disabled={saving} />
          </Field>
          <Field label="Tip">
            <Segmented<'credit' | 'debit'>
              ariaLabel="Tip"
              value={form.type}
              options={[{ value: 'credit', label: 'Încasare' }, { value: 'debit', label: 'Plată' }]}
              onChange={(t) => set('type', t)}
            />
          </Field>
        </div>
        <Field label="Descriere" required error={errorOf('description')}>
          <Input value={form.description} maxLength={500} onChange={(e) => set('description', e.target.value)} disabled={saving} />
        </Field>
        <Field label="Sumă" required error={errorOf('amount')}>
          <Input numeric inputMode="decimal" suffix="lei" placeholder="0,00" value={form.amount}
            onChange={(e) => set('amount', e.target.value)} disabled={saving} />
        </Field>
        <div className="ba-form__pair">
          <Field label="Document">
            <Input value={form.document} maxLength={100} onChange={(e) => set('document', e.target.value)} disabled={saving} />
          </Field>
          <Field label="Referință">
            <Input value={form.reference} maxLength={140} onChange={(e) => set('reference', e.target.value)} disabled={saving} />
          </Field>
        </div>
        <Field label="Categorie">
          <Select value={form.category} placeholder="Fără categorie" options={BANK_CATEGORIES} onChange={(v) => set('category', v)} disabled={saving} />
        </Field>
        {problem?.field === null && <InlineError>{problem.message}</InlineError>}
        <button type="submit" hidden />
      </form>
      <LeaveQuestion open={leaving} onStay={() => setLeaving(false)} onLeave={() => { setLeaving(false); onClose(); }} />
    </Sheet>
  );
}
