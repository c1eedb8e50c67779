// "Conturi bancare": the association's accounts with their current balance, and the sheet that adds or
// changes one.
import { useState } from 'react';
import { formatMoney } from '../../core/format';
import { Badge, Button, Checkbox, EmptyState, ErrorState, Field, Icon, InlineNote, Input, Select, Sheet, SkeletonCards, toast } from '../../core/toolkit';
import { compactIban, groupIban } from '../_association-shared/fiscal';
import { createAccount, updateAccount } from './associationSettings.data';
import { ACCOUNT_TYPES, accountBody, accountDraft, accountErrors, accountTypeLabel, type AccountDraft, type BankAccount } from './bankAccounts.logic';

export interface BankAccountsTabProps {
  accounts: BankAccount[] | null;
  error: unknown;
  readOnly: boolean;
  editing: BankAccount | 'new' | null;
  onEdit: (account: BankAccount | 'new' | null) => void;
  onReload: () => void;
}

export function BankAccountsTab({ accounts, error, readOnly, editing, onEdit, onReload }: BankAccountsTabProps) {
  let body;
  if (error && accounts === null) body = <ErrorState title="Nu am putut încărca conturile" error={error} onRetry={onReload} />;
  else if (accounts === null) body = <SkeletonCards count={2} />;
  else if (accounts.length === 0) {
    body = (
      <EmptyState
        title="Niciun cont bancar"
        description="Adaugă contul în care asociația încasează cotele de întreținere, ca să poți urmări extrasele și soldurile."
        actions={!readOnly && <Button variant="primary" icon={<Icon name="plus" />} onClick={() => onEdit('new')}>Adaugă cont</Button>}
      />
    );
  } else {
    body = (
      <ul className="set-accounts">
        {accounts.map((a) => (
          <li key={a.id} className={a.active ? 'set-account' : 'set-account set-account--inactive'}>
            <button type="button" className="set-account__open" onClick={() => onEdit(a)} disabled={readOnly} aria-label={`Modifică ${a.name}`}>
              <span className="set-account__name">
                {a.name}
                {a.primary && <Badge tone="brand">Principal</Badge>}
                {!a.active && <Badge tone="warn">Inactiv</Badge>}
              </span>
              <span className="set-account__meta">{`${accountTypeLabel(a.type)} · ${a.bankName || 'Banca nespecificată'}`}</span>
              <span className="set-mono">{groupIban(a.iban)}</span>
            </button>
            <span className="set-account__balance">
              <span className="set-mono">{`${formatMoney(a.currentBalance)} ${a.currency}`}</span>
              <span className="set-muted">sold curent</span>
            </span>
          </li>
        ))}
      </ul>
    );
  }
  return (
    <div className="set-form">
      <p className="set-muted">{accounts ? `${accounts.length} ${accounts.length === 1 ? 'cont' : 'conturi'}. ` : ''}Tranzacțiile și extrasele sunt în ecranul conturilor bancare din meniul de finanțe.</p>
      {body}
      {editing && <AccountSheet account={editing === 'new' ? null : editing} onClose={() => onEdit(null)} onSaved={() => { onEdit(null); onReload(); }} />}
    </div>
  );
}

function AccountSheet({ account, onClose, onSaved }: { account: BankAccount | null; onClose: () => void; onSaved: () => void }) {
  const [draft, setDraft] = useState<AccountDraft>(() => accountDraft(account));
  const [touched, setTouched] = useState(false);
  const [saving, setSaving] = useState(false);
  const errors = touched ? accountErrors(draft) : {};
  const set = (patch: Partial<AccountDraft>) => {
    setTouched(true);
    setDraft((d) => ({ ...d, ...patch }));
  };
  const save = async () => {
    setTouched(true);
    if (Object.keys(accountErrors(draft)).length > 0 || saving) return;
    setSaving(true);
    try {
      if (account) await updateAccount(account.id, accountBody(draft, true));
      else await createAccount(accountBody(draft, false));
      toast.ok(account ? 'Contul a fost actualizat.' : 'Contul a fost adăugat.');
      onSaved();
    } catch (error) {
      toast.error(error, 'Contul nu a fost salvat');
    } finally {
      setSaving(false);
    }
  };
  return (
    <Sheet
      open
      width={520}
      title={account ? 'Modifică contul' : 'Cont bancar nou'}
      subtitle="Contul apare la încasări, extrase și în registrul de bancă."
      onClose={() => { if (!saving) onClose(); }}
      footer={
        <div className="set-sheet-foot">
          <Button onClick={onClose} disabled={saving}>Renunță</Button>
          <Button variant="primary" loading={saving} onClick={() => void save()}>Salvează</Button>
        </div>
      }
    >
      <div className="set-form">
        <Field label="Denumire" required error={errors.name}>
          <Input value={draft.name} placeholder="Ex.: Cont curent BT" onChange={(e) => set({ name: e.target.value })} autoFocus />
        </Field>
        <Field label="Tip cont">
          <Select value={draft.type} options={ACCOUNT_TYPES.map((t) => ({ value: t.value, label: t.label }))} onChange={(type) => set({ type })} />
        </Field>
        <Field label="IBAN" required error={errors.iban}>
          <Input value={groupIban(draft.iban)} spellCheck={false} onChange={(e) => set({ iban: compactIban(e.target.value) })} />
        </Field>
        <Field label="Banca" required error={errors.bankName}>
          <Input value={draft.bankName} onChange={(e) => set({ bankName: e.target.value })} />
        </Field>
        <div className="set-row">
          <Field label="Moneda" error={errors.currency}>
            <Input value={draft.currency} onChange={(e) => set({ currency: e.target.value })} width={100} />
          </Field>
          <Field label="Sold inițial" error={errors.openingBalance}>
            <Input value={draft.openingBalance} inputMode="decimal" placeholder="0,00" suffix="lei" onChange={(e) => set({ openingBalance: e.target.value })} width={180} />
          </Field>
        </div>
        <Field label="Observații">
          <Input value={draft.notes} onChange={(e) => set({ notes: e.target.value })} />
        </Field>
        {account && (
          <>
            <Field hint="Contul folosit implicit la încasări.">
              <Checkbox checked={draft.primary} onChange={(primary) => set({ primary })} label="Cont principal" />
            </Field>
            <Field hint="Un cont inactiv nu mai apare la alegerea contului pentru plăți.">
              <Checkbox checked={draft.active} onChange={(active) => set({ active })} label="Cont activ" />
            </Field>
            {account.primary && !draft.primary && <InlineNote tone="warn">Asociația are mereu un cont principal: alege altul ca principal, din fișa lui.</InlineNote>}
          </>
        )}
      </div>
    </Sheet>
  );
}
