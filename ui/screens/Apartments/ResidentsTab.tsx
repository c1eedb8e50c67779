// The "Locatari" tab of a unit's sheet: who lives there and who left, the person form, the primary
// contact, moving out and back, and residents' own declarations waiting for a decision.
import { useEffect, useRef, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { formatDate, todayIso } from '../../core/format';
import {
  Badge,
  Button,
  Checkbox,
  DateField,
  Dialog,
  EmptyState,
  Field,
  Icon,
  InlineError,
  Input,
  Select,
  Skeleton,
  StatusPill,
  toast,
} from '../../core/toolkit';
import { PersonFormShell } from './PersonFormShell';
import { addResident, fetchResidents, moderateResident, updateResident } from './residents.data';
import {
  checkMoveOut,
  formFromResident,
  maskIdentity,
  moveOutDefault,
  newPersonForm,
  orderResidents,
  personBody,
  personErrorsFrom,
  personFormsEqual,
  QUALITY_OPTIONS,
  qualityLabel,
  residentsHeader,
  residentState,
  rowActions,
  STATE_PILL,
  validatePerson,
  withQuality,
  type PersonErrors,
  type PersonForm,
  type Quality,
  type Resident,
} from './residents.logic';

export interface ResidentsTabProps {
  apartmentId: string;
  apartmentNumber: string;
  canWrite: boolean;
  /** Whether the person form holds unsaved changes, for the sheet's question before leaving. */
  onDirtyChange: (dirty: boolean) => void;
  /** After every change, so the register re-reads the unit. */
  onChanged: () => void;
}

type Editing = { adding: true } | { adding: false; resident: Resident };

function failureOf(error: unknown): PersonErrors {
  if (error instanceof ApiError && error.status === 422) {
    return personErrorsFrom((error.body as { errors?: unknown } | null)?.errors, error.message);
  }
  return { general: errorMessage(error) };
}

export function ResidentsTab({ apartmentId, apartmentNumber, canWrite, onDirtyChange, onChanged }: ResidentsTabProps) {
  const [list, setList] = useState<Resident[] | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [editing, setEditing] = useState<Editing | null>(null);
  const [revealed, setRevealed] = useState<ReadonlySet<string>>(new Set());
  const [leaving, setLeaving] = useState<Resident | null>(null);
  const [busy, setBusy] = useState(false);
  const today = todayIso();

  // Another unit: back to the list, the dialog closed, every identity hidden again.
  useEffect(() => {
    setEditing(null);
    setLeaving(null);
    setRevealed(new Set());
    setList(null);
  }, [apartmentId]);

  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchResidents(apartmentId, ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setList(rows); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [apartmentId, attempt]);

  const reload = () => {
    setAttempt((n) => n + 1);
    onChanged();
  };

  /** Runs a row action: one at a time, a toast either way, then the list again. */
  const act = async (run: () => Promise<unknown>, done: string, failTitle: string) => {
    if (busy) return;
    setBusy(true);
    try {
      await run();
      toast.ok(done);
    } catch (err) {
      toast.error(err, failTitle);
    } finally {
      setBusy(false);
      reload();
    }
  };

  /** Makes one person the primary contact; the service clears the others in the same write. */
  const makePrimary = (r: Resident) =>
    act(() => updateResident(apartmentId, r.id, { is_primary_contact: true }), `${r.name} e acum contactul principal.`, 'Nu am putut schimba contactul principal');

  if (editing) {
    return (
      <PersonFormView
        apartmentId={apartmentId}
        editing={editing}
        start={editing.adding ? newPersonForm(list ?? [], today) : formFromResident(editing.resident)}
        onDirtyChange={onDirtyChange}
        onDone={(saved) => {
          onDirtyChange(false);
          setEditing(null);
          if (saved) reload();
        }}
      />
    );
  }

  if (error && list === null) {
    return (
      <div className="apt-people__error">
        <InlineError>Nu am putut încărca locatarii. {errorMessage(error)}</InlineError>
        <Button size="sm" onClick={() => setAttempt((n) => n + 1)}>Încearcă din nou</Button>
      </div>
    );
  }

  const ordered = list ? orderResidents(list, today) : [];
  const addButton = canWrite && (
    <Button size="sm" variant="primary" icon={<Icon name="plus" />} onClick={() => setEditing({ adding: true })} disabled={busy}>
      {list && list.length === 0 ? 'Adaugă primul locatar' : 'Adaugă locatar'}
    </Button>
  );

  return (
    <div className="apt-people">
      <div className="apt-people__head">
        <strong role="status">{list ? residentsHeader(list, today) : 'Se încarcă…'}</strong>
        {list && list.length > 0 && addButton}
      </div>
      {list === null ? (
        <div className="apt-people__list" aria-busy="true">
          <Skeleton height={64} />
          <Skeleton height={64} />
        </div>
      ) : list.length === 0 ? (
        <EmptyState
          title="Niciun locatar înregistrat"
          description="Fără locatari, lista de plată nu are către cine fi trimisă și cartea de imobil rămâne goală."
          actions={addButton}
        />
      ) : (
        <ul className="apt-people__list" aria-label="Locatarii apartamentului">
          {ordered.map((r) => {
            const state = residentState(r, today);
            const pill = STATE_PILL[state];
            const shown = revealed.has(r.id);
            const identity = canWrite && (r.cnp || r.idSeries || r.idNumber);
            const document = [r.idSeries, r.idNumber].filter(Boolean).join(' ');
            const contact = r.phone || r.phoneSecondary || r.contactEmail || identity;
            return (
              <li key={r.id} className={`apt-person${state === 'moved' ? ' apt-person--moved' : ''}`} data-resident={r.id}>
                <div className="apt-person__top">
                  <div className="apt-person__who">
                    <strong className="apt-person__name">{r.name}</strong>
                    <span className="apt-person__meta">
                      {qualityLabel(r)}
                      {r.moveInDate && ` · din ${formatDate(r.moveInDate)}`}
                      {r.moveOutDate && ` · până la ${formatDate(r.moveOutDate)}`}
                    </span>
                    <span className="apt-person__marks">
                      {r.isPrimaryContact && state !== 'moved' && <Badge tone="brand">Contact principal</Badge>}
                      {r.isOwner && <Badge tone="info">Proprietar</Badge>}
                      {r.hasAccount && <Badge>Are cont</Badge>}
                    </span>
                  </div>
                  <StatusPill label={pill.label} tone={pill.tone} />
                </div>
                {contact && (
                  <dl className="apt-person__contact">
                    {r.phone && (<><dt>Telefon</dt><dd>{r.phone}</dd></>)}
                    {r.phoneSecondary && (<><dt>Telefon 2</dt><dd>{r.phoneSecondary}</dd></>)}
                    {r.contactEmail && (<><dt>E-mail</dt><dd>{r.contactEmail}</dd></>)}
                    {canWrite && r.cnp && (
                      <>
                        <dt>CNP</dt>
                        <dd>
                          <span className="apt-person__secret">{shown ? r.cnp : maskIdentity(r.cnp)}</span>{' '}
                          <Button
                            size="sm"
                            variant="ghost"
                            onClick={() => setRevealed((s) => {
                              const next = new Set(s);
                              if (next.has(r.id)) next.delete(r.id);
                              else next.add(r.id);
                              return next;
                            })}
                          >
                            {shown ? 'Ascunde' : 'Arată'}
                          </Button>
                        </dd>
                      </>
                    )}
                    {canWrite && document && (<><dt>Act</dt><dd className="apt-person__secret">{shown ? document : maskIdentity(document)}</dd></>)}
                  </dl>
                )}
                {canWrite && (
                  <div className="apt-person__actions">
                    {rowActions(r, state).map((action) => {
                      switch (action) {
                        case 'approve':
                          return <Button key={action} size="sm" variant="primary" disabled={busy} onClick={() => void act(() => moderateResident(apartmentId, r.id, 'approve'), 'Persoana a fost confirmată.', 'Declarația nu a fost procesată')}>Confirmă</Button>;
                        case 'reject':
                          return <Button key={action} size="sm" disabled={busy} onClick={() => void act(() => moderateResident(apartmentId, r.id, 'reject'), 'Declarația a fost respinsă.', 'Declarația nu a fost procesată')}>Respinge</Button>;
                        case 'edit':
                          return <Button key={action} size="sm" icon={<Icon name="edit" />} disabled={busy} onClick={() => setEditing({ adding: false, resident: r })}>Editează</Button>;
                        case 'primary':
                          return <Button key={action} size="sm" disabled={busy} onClick={() => void makePrimary(r)}>Contact principal</Button>;
                        case 'moveOut':
                          return <Button key={action} size="sm" variant="ghost" disabled={busy} onClick={() => setLeaving(r)}>Marchează plecat</Button>;
                        case 'undoMoveOut':
                          return <Button key={action} size="sm" variant="ghost" disabled={busy} onClick={() => void act(() => updateResident(apartmentId, r.id, { move_out_date: null }), `${r.name} figurează din nou ca locatar.`, 'Nu am putut anula plecarea')}>Anulează plecarea</Button>;
                        default:
                          return null;
                      }
                    })}
                  </div>
                )}
              </li>
            );
          })}
        </ul>
      )}
      <p className="apt-note">Plecarea nu șterge persoana: rămâne în cartea de imobil ca istoric, cu data plecării.</p>
      {leaving && (
        <MoveOutDialog
          apartmentId={apartmentId}
          apartmentNumber={apartmentNumber}
          resident={leaving}
          today={today}
          onClose={(saved) => {
            setLeaving(null);
            if (saved) reload();
          }}
        />
      )}
    </div>
  );
}

// ---------------------------------------------------------------------------

function MoveOutDialog({ apartmentId, apartmentNumber, resident, today, onClose }: {
  apartmentId: string;
  apartmentNumber: string;
  resident: Resident;
  today: string;
  onClose: (saved: boolean) => void;
}) {
  const [date, setDate] = useState(() => moveOutDefault(resident.moveInDate, today));
  const [problem, setProblem] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  const save = async () => {
    if (saving) return;
    const found = checkMoveOut(date, resident.moveInDate);
    setProblem(found);
    if (found) return;
    setSaving(true);
    try {
      const body: Record<string, unknown> = { move_out_date: date };
      if (resident.isPrimaryContact) body.is_primary_contact = false;
      await updateResident(apartmentId, resident.id, body);
      toast.ok(`${resident.name} figurează ca plecat(ă).`);
      onClose(true);
    } catch (err) {
      setProblem(errorMessage(err) || 'Plecarea nu a fost salvată.');
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      onClose={() => { if (!saving) onClose(false); }}
      title={`Marchezi plecat pe ${resident.name}?`}
      onSubmit={() => void save()}
      footer={
        <>
          <Button onClick={() => onClose(false)} disabled={saving}>Renunță</Button>
          <Button variant="primary" type="submit" loading={saving}>Marchează plecat</Button>
        </>
      }
    >
      <p>
        Persoana nu mai apare printre locatarii activi ai apartamentului {apartmentNumber} și nu mai e contact principal.
        Poți anula plecarea oricând.
      </p>
      <Field label="Data plecării" required error={problem}>
        <DateField value={date} onChange={setDate} disabled={saving} autoFocus />
      </Field>
    </Dialog>
  );
}

// ---------------------------------------------------------------------------

function PersonFormView({ apartmentId, editing, start, onDirtyChange, onDone }: {
  apartmentId: string;
  editing: Editing;
  start: PersonForm;
  onDirtyChange: (dirty: boolean) => void;
  onDone: (saved: boolean) => void;
}) {
  const initial = useRef(start);
  const [form, setForm] = useState<PersonForm>(start);
  const [errors, setErrors] = useState<PersonErrors>({});
  const [saving, setSaving] = useState(false);
  const adding = editing.adding;

  const dirty = !personFormsEqual(form, initial.current);
  useEffect(() => onDirtyChange(dirty), [dirty, onDirtyChange]);
  useEffect(() => () => onDirtyChange(false), [onDirtyChange]);

  const set = <K extends keyof PersonForm>(key: K, value: PersonForm[K]) => setForm((f) => ({ ...f, [key]: value }));

  const save = async () => {
    if (saving) return;
    const found = validatePerson(form, adding);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    try {
      if (editing.adding) await addResident(apartmentId, personBody(form, true));
      else await updateResident(apartmentId, editing.resident.id, personBody(form, false));
    } catch (err) {
      setErrors(failureOf(err));
      setSaving(false);
      return;
    }
    toast.ok(adding ? 'Locatarul a fost adăugat.' : 'Datele locatarului au fost salvate.');
    onDone(true);
  };

  return (
    <PersonFormShell
      title={adding ? 'Locatar nou' : 'Editează locatarul'}
      general={errors.general}
      lastName={form.lastName}
      firstName={form.firstName}
      lastNameError={errors.lastName}
      firstNameError={errors.firstName}
      onLastName={(v) => set('lastName', v)}
      onFirstName={(v) => set('firstName', v)}
      saving={saving}
      submitLabel={adding ? 'Adaugă locatarul' : 'Salvează'}
      onSubmit={() => void save()}
      onCancel={() => onDone(false)}
    >
      <Field label="Calitate" error={errors.quality}>
        <Select value={form.quality} options={QUALITY_OPTIONS} onChange={(v) => setForm((f) => withQuality(f, v as Quality))} disabled={saving} />
      </Field>
      <div className="apt-person-form__checks">
        <Checkbox label="Proprietar" checked={form.isOwner} onChange={(v) => set('isOwner', v)} disabled={saving} />
        <Checkbox label="Contact principal" checked={form.isPrimaryContact} onChange={(v) => set('isPrimaryContact', v)} disabled={saving} />
      </div>
      <Field label="CNP" hint="Vizibil doar administratorilor" error={errors.cnp}>
        <Input value={form.cnp} inputMode="numeric" maxLength={13} onChange={(e) => set('cnp', e.target.value)} disabled={saving} />
      </Field>
      <Field label="Serie act" error={errors.idSeries}>
        <Input value={form.idSeries} maxLength={10} onChange={(e) => set('idSeries', e.target.value)} disabled={saving} />
      </Field>
      <Field label="Număr act" error={errors.idNumber}>
        <Input value={form.idNumber} maxLength={20} onChange={(e) => set('idNumber', e.target.value)} disabled={saving} />
      </Field>
      <Field label="Telefon" hint="Opțional" error={errors.phone}>
        <Input value={form.phone} type="tel" maxLength={20} onChange={(e) => set('phone', e.target.value)} disabled={saving} />
      </Field>
      <Field label="Telefon 2" hint="Opțional" error={errors.phoneSecondary}>
        <Input value={form.phoneSecondary} type="tel" maxLength={20} onChange={(e) => set('phoneSecondary', e.target.value)} disabled={saving} />
      </Field>
      <Field
        label="E-mail de contact"
        hint="Opțional. Doar dată de contact: nu creează cont și nu pornește trimiteri."
        error={errors.contactEmail}
        className="apt-form__full"
      >
        <Input value={form.contactEmail} type="email" maxLength={255} onChange={(e) => set('contactEmail', e.target.value)} disabled={saving} />
      </Field>
      <Field label="Data mutării" error={errors.moveInDate}>
        <DateField value={form.moveInDate} onChange={(v) => set('moveInDate', v)} disabled={saving} />
      </Field>
      {!adding && (
        <Field label="Data plecării" error={errors.moveOutDate}>
          <DateField value={form.moveOutDate} onChange={(v) => set('moveOutDate', v)} disabled={saving} />
        </Field>
      )}
      {adding && (
        <div className="apt-form__full">
          <Checkbox
            label="Creează cont de acces în aplicație"
            checked={form.createAccount}
            onChange={(v) => set('createAccount', v)}
            disabled={saving}
          />
          <span className="apt-person-form__hint">Trimite pe e-mail o parolă generată.</span>
        </div>
      )}
      {adding && form.createAccount && (
        <Field label="E-mail" required error={errors.accountEmail} className="apt-form__full">
          <Input value={form.accountEmail} type="email" maxLength={255} onChange={(e) => set('accountEmail', e.target.value)} disabled={saving} />
        </Field>
      )}
    </PersonFormShell>
  );
}
