// Editing, ending and deleting one consumption convention. A refused write keeps the dialog open with
// everything typed and the service's reason.
import { useState } from 'react';
import { todayIso } from '../../core/format';
import { Button, ConfirmDialog, DateField, Dialog, Field, InlineError, InlineNote, Input, Switch, toast } from '../../core/toolkit';
import {
  apartmentLabel, conventionErrorText, defaultEndMonth, editBody, editDraft, monthText, unitOf, type Convention, type EditDraft,
} from './conventions.logic';
import { deleteConvention, endConvention, updateConvention } from './conventions.data';
import { MonthPicker } from './MonthPicker';
import './conventions.css';

const currentMonth = () => todayIso().slice(0, 7);

export function EditConventionDialog({ convention: c, onClose, onSaved }: { convention: Convention; onClose: () => void; onSaved: () => void }) {
  const [draft, setDraft] = useState<EditDraft>(() => editDraft(c, currentMonth()));
  const [problems, setProblems] = useState<Record<string, string>>({});
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const set = (patch: Partial<EditDraft>) => setDraft((d) => ({ ...d, ...patch }));
  const unit = unitOf(c);

  const save = async () => {
    const { body, problems: found } = editBody(c, draft);
    setProblems(found);
    if (!body) return;
    setSaving(true);
    setError(null);
    try {
      await updateConvention(c.id, body);
      toast.ok('Convenția a fost modificată');
      onSaved();
      onClose();
    } catch (e) {
      setError(conventionErrorText(e));
    } finally {
      setSaving(false);
    }
  };

  const valueLabel =
    c.ruleType === 'per_person' ? `Cantitate pe persoană (${unit})` : c.ruleType === 'average' ? 'Numărul de luni din medie' : `Cantitate pe lună (${unit})`;

  return (
    <Dialog
      open
      width={520}
      onClose={() => { if (!saving) onClose(); }}
      title={`Modifică convenția · ${apartmentLabel(c.apartment)}`}
      subtitle="Valoarea nouă se aplică tuturor lunilor din perioadă. Ca să schimbi doar de la o lună încolo, încheie convenția și creează una nouă."
      onSubmit={() => void save()}
      footer={
        <>
          <Button variant="ghost" disabled={saving} onClick={onClose}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving} disabled={saving}>Salvează</Button>
        </>
      }
    >
      <div className="cv-dialog">
        {error && <InlineError>{error}</InlineError>}
        {c.isAuto ? (
          <InlineNote>Convenția automată (media ultimelor 6 luni) nu are o valoare de editat; se recalculează lunar.</InlineNote>
        ) : (
          <Field label={valueLabel} error={problems.value}>
            <Input numeric value={draft.value} onChange={(e) => set({ value: e.target.value })} />
          </Field>
        )}
        <Switch checked={draft.openEnded} onChange={(openEnded) => set({ openEnded })} label="Fără dată de sfârșit" />
        {!draft.openEnded && (
          <Field label="Până la luna (inclusiv)" error={problems.toMonth}>
            <MonthPicker label="Până la luna (inclusiv)" value={draft.toMonth} onChange={(toMonth) => set({ toMonth })} />
          </Field>
        )}
        <Field label="Motiv" required error={problems.reason}>
          <Input value={draft.reason} maxLength={255} onChange={(e) => set({ reason: e.target.value })} />
        </Field>
        <div className="cv-two">
          <Field label="Aprobat de">
            <Input value={draft.approvedBy} maxLength={255} onChange={(e) => set({ approvedBy: e.target.value })} />
          </Field>
          <Field label="Data aprobării">
            <DateField value={draft.approvedAt} onChange={(approvedAt) => set({ approvedAt })} />
          </Field>
        </div>
      </div>
    </Dialog>
  );
}

export function EndConventionDialog({ convention: c, onClose, onSaved }: { convention: Convention; onClose: () => void; onSaved: () => void }) {
  const [month, setMonth] = useState(() => defaultEndMonth(c, currentMonth()));
  const [note, setNote] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    setSaving(true);
    setError(null);
    try {
      await endConvention(c.id, month, note);
      toast.ok('Convenția a fost încheiată', `Ultima lună facturată pe convenție: ${monthText(month)}`);
      onSaved();
      onClose();
    } catch (e) {
      setError(conventionErrorText(e));
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      width={500}
      onClose={() => { if (!saving) onClose(); }}
      title={`Încheie convenția · ${apartmentLabel(c.apartment)}`}
      subtitle="Convenția nu se mai aplică după luna aleasă. Lunile deja generate rămân neschimbate; o lună închisă contabil nu poate fi afectată."
      onSubmit={() => void save()}
      footer={
        <>
          <Button variant="ghost" disabled={saving} onClick={onClose}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving} disabled={saving}>Încheie</Button>
        </>
      }
    >
      <div className="cv-dialog">
        {error && <InlineError>{error}</InlineError>}
        <Field label="Ultima lună facturată pe convenție">
          <MonthPicker label="Ultima lună facturată pe convenție" value={month} onChange={setMonth} />
        </Field>
        <Field label="Observație (opțional)">
          <Input placeholder="ex. contor montat" maxLength={255} value={note} onChange={(e) => setNote(e.target.value)} />
        </Field>
      </div>
    </Dialog>
  );
}

export function DeleteConventionDialog({ convention: c, onClose, onSaved }: { convention: Convention; onClose: () => void; onSaved: () => void }) {
  const [busy, setBusy] = useState(false);
  const remove = async () => {
    setBusy(true);
    try {
      await deleteConvention(c.id);
      toast.ok('Convenția a fost ștearsă');
      onSaved();
      onClose();
    } catch (e) {
      toast.show({ title: 'Nu am putut șterge convenția', description: conventionErrorText(e), tone: 'danger' });
    } finally {
      setBusy(false);
    }
  };
  return (
    <ConfirmDialog
      open
      tone="danger"
      title="Ștergi convenția?"
      message={`Convenția de la ${apartmentLabel(c.apartment)} dispare de tot, iar lunile următoare fără citire vor fi facturate cu 0. Ștergerea rămâne în jurnalul de activitate. Dacă doar nu mai e valabilă, e mai bine s-o încheie.`}
      confirmLabel="Șterge convenția"
      busy={busy}
      onConfirm={() => void remove()}
      onClose={() => { if (!busy) onClose(); }}
    />
  );
}

/** Which dialog is open for which convention. */
export type ConventionAction = { kind: 'edit' | 'end' | 'delete'; convention: Convention } | null;

export function ConventionActionDialogs({ action, onClose, onSaved }: { action: ConventionAction; onClose: () => void; onSaved: () => void }) {
  if (!action) return null;
  const props = { convention: action.convention, onClose, onSaved };
  if (action.kind === 'edit') return <EditConventionDialog key={action.convention.id} {...props} />;
  if (action.kind === 'end') return <EndConventionDialog key={action.convention.id} {...props} />;
  return <DeleteConventionDialog key={action.convention.id} {...props} />;
}
