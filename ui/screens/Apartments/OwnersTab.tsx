// The "Proprietari" tab of a unit's sheet: the co-owners with their shares and the tenants with
// limited access, and the two forms that add them.
import { useEffect, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { Badge, Button, EmptyState, Field, Icon, InlineError, Input, Spinner, toast } from '../../core/toolkit';
import { PersonFormShell } from './PersonFormShell';
import { addCoOwner, addTenant, fetchOwnership } from './residents.data';
import {
  EMPTY_OWNERSHIP_FORM,
  ownershipBody,
  ownershipHeader,
  shareText,
  validateOwnership,
  type Ownership,
  type OwnershipErrors,
  type OwnershipForm,
} from './residents.logic';

type Adding = 'owner' | 'tenant' | null;

export function OwnersTab({ apartmentId, canWrite, onChanged }: { apartmentId: string; canWrite: boolean; onChanged: () => void }) {
  const [data, setData] = useState<Ownership | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [adding, setAdding] = useState<Adding>(null);

  useEffect(() => {
    setAdding(null);
    setData(null);
  }, [apartmentId]);

  useEffect(() => {
    const ctrl = new AbortController();
    setError(null);
    fetchOwnership(apartmentId, ctrl.signal).then(
      (answer) => { if (!ctrl.signal.aborted) setData(answer); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [apartmentId, attempt]);

  if (adding) {
    return (
      <OwnershipFormView
        kind={adding}
        apartmentId={apartmentId}
        onDone={(saved) => {
          setAdding(null);
          if (saved) {
            setAttempt((n) => n + 1);
            onChanged();
          }
        }}
      />
    );
  }
  if (error && data === null) {
    return (
      <div className="apt-people__error">
        <InlineError>Nu am putut încărca proprietarii și chiriașii. {errorMessage(error)}</InlineError>
        <Button size="sm" onClick={() => setAttempt((n) => n + 1)}>Încearcă din nou</Button>
      </div>
    );
  }
  if (data === null) {
    return (
      <p role="status" className="apt-people__loading">
        <Spinner /> Se încarcă…
      </p>
    );
  }

  const buttons = canWrite && (
    <>
      <Button size="sm" icon={<Icon name="plus" />} onClick={() => setAdding('owner')}>Coproprietar</Button>
      <Button size="sm" icon={<Icon name="plus" />} onClick={() => setAdding('tenant')}>Chiriaș</Button>
    </>
  );

  if (data.owners.length === 0 && data.tenants.length === 0) {
    return (
      <EmptyState
        title="Niciun coproprietar sau chiriaș"
        description="Proprietarii există în fila „Locatari”; aici poți adăuga coproprietari (cu cotă-parte) și chiriași cu acces limitat."
        actions={canWrite && <Button size="sm" variant="primary" icon={<Icon name="plus" />} onClick={() => setAdding('owner')}>Adaugă coproprietar</Button>}
      />
    );
  }

  return (
    <div className="apt-people">
      <div className="apt-people__head">
        <strong>{ownershipHeader(data)}</strong>
        <span className="apt-people__buttons">{buttons}</span>
      </div>
      {data.owners.length > 0 && (
        <section aria-label="Coproprietari">
          <h4 className="apt-people__title">Coproprietari</h4>
          <ul className="apt-people__list">
            {data.owners.map((o, i) => (
              <li key={`o${i}`} className="apt-person apt-person--row">
                <strong className="apt-person__name">{o.name}</strong>
                {o.isPrimaryContact && <Badge tone="brand">Contact principal</Badge>}
                <span className="apt-person__share">{shareText(o.share)}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
      {data.tenants.length > 0 && (
        <section aria-label="Chiriași">
          <h4 className="apt-people__title">Chiriași</h4>
          <ul className="apt-people__list">
            {data.tenants.map((t, i) => (
              <li key={`t${i}`} className="apt-person apt-person--row">
                <strong className="apt-person__name">{t.name}</strong>
                <span className="apt-person__share">{t.phone || '—'}</span>
              </li>
            ))}
          </ul>
        </section>
      )}
    </div>
  );
}

function OwnershipFormView({ kind, apartmentId, onDone }: { kind: 'owner' | 'tenant'; apartmentId: string; onDone: (saved: boolean) => void }) {
  const [form, setForm] = useState<OwnershipForm>(EMPTY_OWNERSHIP_FORM);
  const [errors, setErrors] = useState<OwnershipErrors>({});
  const [saving, setSaving] = useState(false);
  const withShare = kind === 'owner';
  const set = (key: keyof OwnershipForm, value: string) => setForm((f) => ({ ...f, [key]: value }));

  const save = async () => {
    if (saving) return;
    const found = validateOwnership(form, withShare);
    setErrors(found);
    if (Object.keys(found).length > 0) return;
    setSaving(true);
    try {
      const body = ownershipBody(form, withShare);
      await (withShare ? addCoOwner(apartmentId, body) : addTenant(apartmentId, body));
    } catch (err) {
      const body = err instanceof ApiError ? (err.body as { errors?: Record<string, string[]> } | null) : null;
      const share = body?.errors?.ownership_share?.[0];
      setErrors(share ? { share } : { general: errorMessage(err) || 'Persoana nu a putut fi adăugată.' });
      setSaving(false);
      return;
    }
    toast.ok(withShare ? 'Coproprietarul a fost adăugat.' : 'Chiriașul a fost adăugat.');
    onDone(true);
  };

  return (
    <PersonFormShell
      title={withShare ? 'Coproprietar nou' : 'Chiriaș nou'}
      general={errors.general}
      lastName={form.lastName}
      firstName={form.firstName}
      lastNameError={errors.lastName}
      firstNameError={errors.firstName}
      onLastName={(v) => set('lastName', v)}
      onFirstName={(v) => set('firstName', v)}
      saving={saving}
      submitLabel={withShare ? 'Adaugă coproprietarul' : 'Adaugă chiriașul'}
      onSubmit={() => void save()}
      onCancel={() => onDone(false)}
    >
      {withShare && (
        <Field label="Cotă-parte" hint="Procentul deținut din apartament, 0–100. Poate rămâne gol." error={errors.share}>
          <Input value={form.share} inputMode="decimal" numeric suffix="%" onChange={(e) => set('share', e.target.value)} disabled={saving} />
        </Field>
      )}
      <Field label="Telefon" hint="Opțional" error={errors.phone}>
        <Input value={form.phone} type="tel" maxLength={20} onChange={(e) => set('phone', e.target.value)} disabled={saving} />
      </Field>
    </PersonFormShell>
  );
}
