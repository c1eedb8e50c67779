// "Invită membru": name, e-mail, role and the apartments (required for a resident), checked before the
// confirmation "Trimite invitația?"; everything typed stays when the service refuses.
import { useEffect, useMemo, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, ConfirmDialog, Dialog, Field, Input, SearchField, Select, Checkbox, toast } from '../../core/toolkit';
import {
  readApartmentChoice,
  searchChoices,
  sortChoices,
  type ApartmentChoice,
} from '../_association-shared/apartmentChoices';
import '../_association-shared/association-shared.css';
import { fetchApartments, inviteMember } from './members.data';
import { ROLE_OPTIONS, chosenApartmentsHint, inviteBody, inviteErrors, newInvite, type InviteDraft } from './members.logic';

export interface InviteDialogProps {
  onClose: () => void;
  onSent: () => void;
}

type Apartments = { state: 'loading' } | { state: 'error'; error: unknown } | { state: 'ready'; list: ApartmentChoice[] };

export function InviteDialog({ onClose, onSent }: InviteDialogProps) {
  const [draft, setDraft] = useState<InviteDraft>(newInvite);
  const [tried, setTried] = useState(false);
  const [asking, setAsking] = useState(false);
  const [sending, setSending] = useState(false);
  const [query, setQuery] = useState('');
  const [apartments, setApartments] = useState<Apartments>({ state: 'loading' });

  useEffect(() => {
    const ctrl = new AbortController();
    fetchApartments(ctrl.signal).then(
      (rows) => {
        if (ctrl.signal.aborted) return;
        const list = rows.map(readApartmentChoice).filter((a): a is ApartmentChoice => a !== null);
        setApartments({ state: 'ready', list: sortChoices(list) });
      },
      (error) => { if (!ctrl.signal.aborted) setApartments({ state: 'error', error }); },
    );
    return () => ctrl.abort();
  }, []);

  const errors = inviteErrors(draft);
  const shownErrors = tried ? errors : {};
  const shown = useMemo(() => (apartments.state === 'ready' ? searchChoices(apartments.list, query) : []), [apartments, query]);
  const set = (patch: Partial<InviteDraft>) => setDraft((d) => ({ ...d, ...patch }));
  const toggle = (id: string, on: boolean) =>
    setDraft((d) => ({ ...d, apartmentIds: on ? [...d.apartmentIds, id] : d.apartmentIds.filter((x) => x !== id) }));

  const prepare = () => {
    setTried(true);
    if (Object.keys(errors).length === 0) setAsking(true);
  };

  const send = async () => {
    if (sending) return;
    setSending(true);
    try {
      await inviteMember(inviteBody(draft));
      toast.ok('Invitația a fost trimisă.');
      setAsking(false);
      onSent();
    } catch (error) {
      setAsking(false);
      toast.error(error, 'Invitația nu a fost trimisă');
    } finally {
      setSending(false);
    }
  };

  const resident = draft.role === 'resident';
  return (
    <>
      <Dialog
        open
        width={520}
        title="Invită membru"
        subtitle="Invitația creează acces în asociația curentă și trimite emailul de activare."
        onClose={() => { if (!sending) onClose(); }}
        onSubmit={prepare}
        footer={
          <>
            <Button onClick={onClose} disabled={sending}>Renunță</Button>
            <Button variant="primary" type="submit" disabled={ROLE_OPTIONS.length === 0 || sending}>Pregătește invitația</Button>
          </>
        }
      >
        <div className="mem-invite">
          <Field label="Nume complet" required error={shownErrors.name}>
            <Input value={draft.name} onChange={(e) => set({ name: e.target.value })} autoFocus />
          </Field>
          <Field label="Email" required error={shownErrors.email}>
            <Input type="email" value={draft.email} onChange={(e) => set({ email: e.target.value })} />
          </Field>
          <Field label="Rol" required error={shownErrors.role}>
            <Select value={draft.role} options={ROLE_OPTIONS.map((r) => ({ value: r.value, label: r.label }))} onChange={(role) => set({ role })} />
          </Field>
          <Field
            label={resident ? 'Apartamente' : 'Apartamente (opțional)'}
            required={resident}
            error={shownErrors.apartments}
            hint={chosenApartmentsHint(draft.apartmentIds.length)}
          >
            <div className="mem-invite__apts">
              <SearchField value={query} onChange={setQuery} placeholder="Caută după număr sau scară…" ariaLabel="Caută apartamente" width="100%" />
              <div className="cfg-checklist" role="group" aria-label="Apartamente">
                {apartments.state === 'loading' && <p className="cfg-checklist__empty">Se încarcă apartamentele…</p>}
                {apartments.state === 'error' && (
                  <p className="cfg-checklist__empty">Nu am putut încărca apartamentele: {errorMessage(apartments.error)}</p>
                )}
                {apartments.state === 'ready' && shown.length === 0 && (
                  <p className="cfg-checklist__empty">Niciun apartament nu se potrivește căutării.</p>
                )}
                {shown.length > 0 && (
                  <div className="cfg-checklist__group">
                    <div className="cfg-checklist__items">
                      {shown.map((a) => (
                        <div key={a.id} className="cfg-checklist__item">
                          <Checkbox
                            checked={draft.apartmentIds.includes(a.id)}
                            onChange={(on) => toggle(a.id, on)}
                            label={<>Ap. {a.number} <span className="cfg-checklist__sub">{a.staircaseLabel}</span></>}
                            aria-label={`Ap. ${a.number} · ${a.staircaseLabel}`}
                          />
                        </div>
                      ))}
                    </div>
                  </div>
                )}
              </div>
            </div>
          </Field>
        </div>
      </Dialog>
      <ConfirmDialog
        open={asking}
        title="Trimite invitația?"
        message="Membrul va primi un email de acces. După trimitere, invitația nu mai poate fi retrasă din acest ecran."
        confirmLabel="Trimite invitația"
        busy={sending}
        onConfirm={() => void send()}
        onClose={() => setAsking(false)}
      />
    </>
  );
}
