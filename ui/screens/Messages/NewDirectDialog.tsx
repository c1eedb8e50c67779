// The dialog of a new direct message: to the association (a resident's only recipient) or to a
// member or an apartment chosen from the contacts.
import { useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, Dialog, ErrorState, Field, InlineError, Input, Select, SkeletonForm, toast } from '../../core/toolkit';
import { isSendShortcut } from '../_communication-shared/communication';
import { TextArea } from '../_communication-shared/TextArea';
import { sendReply } from './messages.data';
import { checkNewDirect, contactLabel, contactValue, EMPTY_DIRECT, newDirectBody, onlyTenantContact, type Contact, type NewDirectForm } from './messages.logic';

export interface NewDirectDialogProps {
  contacts: Contact[] | null;
  contactsError: unknown;
  onRetryContacts: () => void;
  onClose: () => void;
  onSent: () => void;
}

export function NewDirectDialog({ contacts, contactsError, onRetryContacts, onClose, onSent }: NewDirectDialogProps) {
  const [form, setForm] = useState<NewDirectForm>(EMPTY_DIRECT);
  const [problem, setProblem] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const busy = useRef(false);
  const set = <K extends keyof NewDirectForm>(key: K, value: NewDirectForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const send = async () => {
    if (busy.current || !contacts) return;
    const check = checkNewDirect(form, contacts);
    setProblem(check);
    if (check) return;
    busy.current = true;
    setSending(true);
    try {
      await sendReply(newDirectBody(form, contacts));
      toast.ok('Mesajul a fost trimis.');
      onSent();
    } catch (err) {
      setProblem(errorMessage(err));
    }
    busy.current = false;
    setSending(false);
  };

  let recipient;
  if (contactsError && !contacts) {
    recipient = <ErrorState title="Nu am putut încărca destinatarii" error={contactsError} onRetry={onRetryContacts} />;
  } else if (!contacts) {
    recipient = <SkeletonForm fields={1} />;
  } else if (onlyTenantContact(contacts)) {
    recipient = (
      <Field label="Destinatar">
        <Input value="Asociația" disabled readOnly />
      </Field>
    );
  } else {
    recipient = (
      <Field label="Destinatar">
        <Select
          value={form.recipient}
          placeholder="Alege destinatarul"
          options={contacts.map((c) => ({ value: contactValue(c), label: contactLabel(c) }))}
          onChange={(v) => set('recipient', v)}
        />
      </Field>
    );
  }

  return (
    <Dialog
      open
      width={520}
      title="Mesaj direct nou"
      subtitle="Scrie asociației sau unui membru al ei."
      onClose={() => { if (!busy.current) onClose(); }}
      closeOnBackdrop={!sending}
      onSubmit={() => void send()}
      footer={
        <>
          <Button onClick={onClose} disabled={sending}>Renunță</Button>
          <Button type="submit" variant="primary" loading={sending} disabled={sending || !contacts}>Trimite</Button>
        </>
      }
    >
      <div className="msg-form">
        {problem && <InlineError>{problem}</InlineError>}
        {recipient}
        <Field label="Subiect (opțional)">
          <Input value={form.subject} onChange={(e) => set('subject', e.target.value)} placeholder="Subiect scurt…" />
        </Field>
        <Field label="Conținut">
          <TextArea
            rows={6}
            value={form.message}
            onChange={(e) => set('message', e.target.value)}
            placeholder="Scrie mesajul…"
            onKeyDown={(e) => {
              if (isSendShortcut(e)) {
                e.preventDefault();
                void send();
              }
            }}
          />
        </Field>
      </div>
    </Dialog>
  );
}
