// The compose sheet: a message to the whole association, one apartment or several (the broadcast),
// with its type and priority. The apartments are read only while the sheet is open.
import { useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { modShortcut } from '../../core/format';
import { Button, Checkbox, ErrorState, Field, InlineError, InlineNote, Input, Kbd, SearchField, Segmented, Select, Sheet, SkeletonForm, toast } from '../../core/toolkit';
import { isSendShortcut } from '../_communication-shared/communication';
import { TextArea } from '../_communication-shared/TextArea';
import { fetchApartmentChoices, sendComposed } from './messages.data';
import {
  checkCompose,
  composeRequest,
  COMPOSE_TYPES,
  EMPTY_COMPOSE,
  PRIORITIES,
  readApartmentChoice,
  searchApartments,
  selectedText,
  typeLabel,
  type ApartmentChoice,
  type ComposeForm,
  type RecipientMode,
} from './messages.logic';

export interface ComposeSheetProps {
  onClose: () => void;
  onSent: () => void;
}

export function ComposeSheet({ onClose, onSent }: ComposeSheetProps) {
  const [form, setForm] = useState<ComposeForm>(EMPTY_COMPOSE);
  const [problem, setProblem] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const busy = useRef(false);
  const [apartments, setApartments] = useState<ApartmentChoice[] | null>(null);
  const [apartmentsError, setApartmentsError] = useState<unknown>(null);
  const [apartmentsAttempt, setApartmentsAttempt] = useState(0);
  const [query, setQuery] = useState('');
  const set = <K extends keyof ComposeForm>(key: K, value: ComposeForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  useEffect(() => {
    const ctrl = new AbortController();
    setApartmentsError(null);
    fetchApartmentChoices(ctrl.signal).then(
      (list) => {
        if (!ctrl.signal.aborted) setApartments(list.map(readApartmentChoice));
      },
      (err) => {
        if (!ctrl.signal.aborted) setApartmentsError(err);
      },
    );
    return () => ctrl.abort();
  }, [apartmentsAttempt]);

  const found = useMemo(() => searchApartments(apartments ?? [], query), [apartments, query]);

  const send = async () => {
    if (busy.current) return;
    const check = checkCompose(form);
    setProblem(check);
    if (check) return;
    busy.current = true;
    setSending(true);
    try {
      await sendComposed(composeRequest(form));
      toast.ok('Mesajul a fost trimis.');
      setForm(EMPTY_COMPOSE);
      onSent();
    } catch (err) {
      setProblem(errorMessage(err));
    }
    busy.current = false;
    setSending(false);
  };

  const close = () => {
    if (!busy.current) onClose();
  };

  const chooseMode = (mode: RecipientMode) => setForm((f) => ({ ...f, mode, apartmentId: '' }));
  const toggle = (id: string, on: boolean) =>
    setForm((f) => ({ ...f, apartmentIds: on ? [...f.apartmentIds.filter((x) => x !== id), id] : f.apartmentIds.filter((x) => x !== id) }));

  let recipients = null;
  if (form.mode !== 'all') {
    if (apartmentsError) {
      recipients = <ErrorState title="Nu am putut încărca apartamentele" error={apartmentsError} onRetry={() => setApartmentsAttempt((n) => n + 1)} />;
    } else if (apartments === null) {
      recipients = <SkeletonForm fields={2} />;
    } else if (form.mode === 'one') {
      recipients = (
        <Field label="Apartament">
          <Select
            value={form.apartmentId}
            placeholder="Alege apartamentul"
            options={apartments.map((a) => ({ value: a.id, label: a.label }))}
            onChange={(v) => set('apartmentId', v)}
          />
        </Field>
      );
    } else {
      recipients = (
        <div className="msg-many">
          <div className="msg-many__head">
            <SearchField value={query} onChange={setQuery} placeholder="Număr sau scară…" ariaLabel="Caută apartamentul" width="100%" />
            <span className="msg-dim">{selectedText(form.apartmentIds.length)}</span>
          </div>
          <div className="msg-many__list" role="group" aria-label="Apartamente">
            {found.map((a) => (
              <label key={a.id} className="msg-many__item">
                <Checkbox checked={form.apartmentIds.includes(a.id)} onChange={(on) => toggle(a.id, on)} aria-label={`Ap. ${a.number}`} />
                <span>Ap. {a.number}</span>
                {a.staircase && <span className="msg-dim">Scara {a.staircase}</span>}
              </label>
            ))}
          </div>
          <InlineNote>Pentru mai multe apartamente, serverul folosește ruta de broadcast și salvează mesajul ca anunț.</InlineNote>
        </div>
      );
    }
  }

  return (
    <Sheet
      open
      width={560}
      title="Compune mesaj"
      subtitle="Trimite către toată asociația, un apartament sau mai multe apartamente."
      onClose={close}
      footer={
        <div className="msg-form-foot">
          <Button onClick={close} disabled={sending}>Renunță</Button>
          <Button variant="primary" icon={undefined} loading={sending} disabled={sending} onClick={() => void send()}>
            Trimite mesajul <Kbd>{modShortcut('Enter')}</Kbd>
          </Button>
        </div>
      }
    >
      <div className="msg-form">
        {problem && <InlineError>{problem}</InlineError>}
        <Field label="Destinatar">
          <Segmented<RecipientMode>
            ariaLabel="Destinatar"
            value={form.mode}
            onChange={chooseMode}
            options={[
              { value: 'all', label: 'Toată asociația' },
              { value: 'one', label: 'Un apartament' },
              { value: 'many', label: 'Mai multe' },
            ]}
          />
        </Field>
        {recipients}
        <div className="msg-form__pair">
          <Field label="Tip">
            <Select
              value={form.type}
              disabled={form.mode === 'many'}
              options={COMPOSE_TYPES.map((t) => ({ value: t, label: typeLabel(t).label }))}
              onChange={(v) => set('type', v)}
            />
          </Field>
          <Field label="Prioritate">
            <Select value={form.priority} options={Object.entries(PRIORITIES).map(([value, label]) => ({ value, label }))} onChange={(v) => set('priority', v)} />
          </Field>
        </div>
        <Field label="Subiect">
          <Input value={form.subject} onChange={(e) => set('subject', e.target.value)} placeholder="Ex. Revizie lift luni dimineață" />
        </Field>
        <Field label="Conținut">
          <TextArea
            rows={8}
            value={form.body}
            onChange={(e) => set('body', e.target.value)}
            placeholder="Scrie mesajul pe care îl primesc locatarii…"
            onKeyDown={(e) => {
              if (isSendShortcut(e)) {
                e.preventDefault();
                void send();
              }
            }}
          />
        </Field>
      </div>
    </Sheet>
  );
}
