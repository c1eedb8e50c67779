// The notice form sheet: a new notice, or a new version that replaces the one being edited, with the
// preview of what residents read.
import { useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { todayIso } from '../../core/format';
import { Badge, Button, Checkbox, DateField, Field, InlineError, Input, Kbd, Sheet, Switch, toast } from '../../core/toolkit';
import { TextArea } from '../_communication-shared/TextArea';
import { publishNotice, withdrawNotice } from './noticeBoard.data';
import {
  checkNoticeForm,
  createdId,
  halfSavedMessage,
  MAX_TITLE,
  newNoticeForm,
  noticeBody,
  noticeFormFrom,
  previewLine,
  publishVersion,
  type FormErrors,
  type Notice,
  type NoticeForm,
} from './noticeBoard.logic';

export interface NoticeFormSheetProps {
  /** The notice to replace, or null for a new one. */
  notice: Notice | null;
  authorName: string | null;
  onClose: () => void;
  /** Saved completely: the sheet closes. */
  onSaved: () => void;
  /** The list changed while the sheet stays open (a half-way save). */
  onChanged: () => void;
}

export function NoticeFormSheet({ notice, authorName, onClose, onSaved, onChanged }: NoticeFormSheetProps) {
  const today = todayIso();
  const [form, setForm] = useState<NoticeForm>(() => (notice ? noticeFormFrom(notice, today) : newNoticeForm(today)));
  const [errors, setErrors] = useState<FormErrors>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  // A second click lands before React disables the button: the ref refuses it at once.
  const busy = useRef(false);
  const editing = form.id !== null;
  const set = <K extends keyof NoticeForm>(key: K, value: NoticeForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = async () => {
    if (busy.current) return;
    const found = checkNoticeForm(form, today);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    busy.current = true;
    setSaving(true);
    setFailure(null);
    const oldId = form.id;
    try {
      const outcome = await publishVersion(() => publishNotice(noticeBody(form, today)), oldId ? () => withdrawNotice(oldId) : null);
      if (outcome.status === 'half') {
        // The new version stands: from now on the sheet edits it, so another save replaces it rather
        // than publishing a third copy.
        const id = createdId(outcome.created);
        setForm((f) => ({ ...f, id: id ?? f.id }));
        setFailure(halfSavedMessage(outcome.error));
        onChanged();
      } else {
        toast.ok(oldId ? 'Anunțul a fost actualizat' : 'Anunțul a fost publicat');
        onSaved();
      }
    } catch (err) {
      setFailure(errorMessage(err));
    }
    busy.current = false;
    setSaving(false);
  };

  const close = () => {
    if (!busy.current) onClose();
  };

  return (
    <Sheet
      open
      width={560}
      title={notice ? 'Editează anunțul' : 'Anunț nou'}
      subtitle={notice ? 'Salvarea înlocuiește anunțul cu varianta nouă.' : 'Locatarii îl văd în avizier imediat ce data publicării sosește.'}
      onClose={close}
      footer={
        <div className="nb-form-foot">
          <Button onClick={close} disabled={saving}>Renunță <Kbd>Esc</Kbd></Button>
          <Button variant="primary" loading={saving} disabled={saving} onClick={() => void save()}>
            {editing ? 'Salvează modificările' : 'Publică anunțul'}
          </Button>
        </div>
      }
    >
      <form
        className="nb-form"
        noValidate
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        {failure && <InlineError>{failure}</InlineError>}
        <Field label="Titlu" required error={errors.title}>
          <Input
            value={form.title}
            maxLength={MAX_TITLE + 50}
            onChange={(e) => set('title', e.target.value)}
            placeholder="De exemplu: Oprirea apei calde, 12 octombrie"
            autoFocus
          />
        </Field>
        <Field label="Conținut" required error={errors.content}>
          <TextArea rows={7} value={form.content} onChange={(e) => set('content', e.target.value)} placeholder="Scrie ce trebuie să afle locatarii." />
        </Field>
        <div className="nb-form-dates">
          <Field label="Publică la">
            <DateField value={form.publishedDate} onChange={(v) => set('publishedDate', v)} />
          </Field>
          <Field label="Expiră la" hint="Gol = fără expirare" error={errors.expiresDate}>
            <DateField value={form.expiresDate} min={form.publishedDate || today} onChange={(v) => set('expiresDate', v)} />
          </Field>
        </div>
        <Field label="Vizibil pentru" hint="API-ul afișează anunțul întregii asociații; ținta pe bloc sau scară nu e disponibilă încă.">
          <Input value="Toată asociația" disabled readOnly />
        </Field>
        <Switch checked={form.pinned} onChange={(v) => set('pinned', v)} label="Fixează în capul listei" />
        {!notice && <Checkbox checked={form.notify} onChange={(v) => set('notify', v)} label="Anunță locatarii prin notificare" />}
        <button type="submit" hidden aria-hidden="true" tabIndex={-1} />
      </form>
      <section className="nb-preview" aria-label="Cum îl vede locatarul">
        <h3 className="nb-preview__heading">Cum îl vede locatarul</h3>
        <div className="nb-preview__card">
          <div className="nb-preview__title">
            <span>{form.title.trim() || 'Titlul anunțului'}</span>
            {form.pinned && <Badge tone="brand">Fixat</Badge>}
          </div>
          <p className={form.content.trim() ? 'nb-preview__text' : 'nb-preview__text nb-preview__text--empty'}>
            {form.content.trim() || 'Aici apare textul anunțului, așa cum îl citesc locatarii.'}
          </p>
          <p className="nb-preview__meta">{previewLine(authorName, form.publishedDate, form.expiresDate, today)}</p>
        </div>
      </section>
    </Sheet>
  );
}
