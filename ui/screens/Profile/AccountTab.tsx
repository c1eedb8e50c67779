// Tab "Cont": the profile form, the e-mail addresses, the associations and the apartments.
import { useEffect, useRef, useState } from 'react';
import { session } from '../../core/api';
import { isApplePlatform, modShortcut } from '../../core/format';
import { appContext, useAppContext } from '../../core/shell/stores/appContext';
import { roleLabel } from '../../core/shell/stores/roles';
import { Badge, Button, ConfirmDialog, Field, Input, Panel, Select, StatusPill, toast } from '../../core/toolkit';
import { Avatar, SettingRow } from './ProfileParts';
import { addEmail, removeEmail, updateMe, type Me, type MeEmail } from './profile.data';
import { formFailure, isDirty, logoUrl, profilePayload, type ProfileValues } from './profile.logic';

function valuesOf(me: Me): ProfileValues {
  return { name: me.user.name ?? '', phone: me.user.phone ?? '', locale: me.user.locale === 'en' ? 'en' : 'ro' };
}

const isApple = isApplePlatform();

function ProfileForm({ me, reload }: { me: Me; reload: () => void }) {
  const loaded = valuesOf(me);
  const [form, setForm] = useState<ProfileValues>(loaded);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [general, setGeneral] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const dirty = isDirty(form, loaded);
  const dirtyRef = useRef(dirty);
  dirtyRef.current = dirty;

  // A reload takes the new values only when the user is not editing.
  const loadedKey = `${loaded.name}\u0000${loaded.phone}\u0000${loaded.locale}`;
  useEffect(() => {
    if (!dirtyRef.current) setForm(valuesOf(me));
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [loadedKey]);

  const save = async () => {
    if (saving || !dirty) return;
    if (form.name.trim() === '') {
      setErrors({ name: 'Numele este obligatoriu.' });
      return;
    }
    setSaving(true);
    setErrors({});
    setGeneral(null);
    try {
      const user = await updateMe(profilePayload(form));
      if (user) appContext.setUser({ ...(appContext.get().user ?? {}), ...user });
      setForm({ ...form, name: form.name.trim(), phone: form.phone.trim() });
      dirtyRef.current = false;
      reload();
      toast.ok('Profilul a fost salvat');
    } catch (error) {
      const failure = formFailure(error);
      setErrors(failure.fields);
      if (failure.general) {
        setGeneral(failure.general);
        toast.error(error, 'Profilul nu a fost salvat');
      }
    } finally {
      setSaving(false);
    }
  };

  const saveRef = useRef(save);
  saveRef.current = save;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((isApple ? e.metaKey : e.ctrlKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 's') {
        e.preventDefault();
        void saveRef.current();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  return (
    <Panel
      title="Profil"
      subtitle="Așa apari pentru ceilalți membri ai asociațiilor tale."
      footer={
        <div className="dv-profile-actions">
          {dirty && <span className="dv-profile-dirty">Modificări nesalvate</span>}
          {dirty && (
            <Button variant="ghost" onClick={() => { setForm(loaded); setErrors({}); setGeneral(null); }} disabled={saving}>
              Renunță
            </Button>
          )}
          <Button variant="primary" onClick={() => void save()} disabled={!dirty || saving} title={modShortcut('S')}>
            Salvează
          </Button>
        </div>
      }
    >
      <form
        className="dv-profile-form"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div className="dv-profile-identity">
          <Avatar name={form.name || me.user.name} size={56} />
          <p className="dv-profile-note">
            Poza de profil nu se poate încărca din aplicația desktop: serverul nu are încă o rută pentru asta. Până atunci se afișează inițialele.
          </p>
        </div>
        <div className="dv-profile-grid">
          <Field label="Nume" required error={errors.name}>
            <Input value={form.name} maxLength={255} onChange={(e) => setForm({ ...form, name: e.target.value })} autoComplete="name" />
          </Field>
          <Field label="Telefon" hint="Cel mult 20 de caractere." error={errors.phone}>
            <Input value={form.phone} maxLength={20} placeholder="07xx xxx xxx" onChange={(e) => setForm({ ...form, phone: e.target.value })} autoComplete="tel" />
          </Field>
          <Field label="Limba contului" hint="Se salvează pe cont (pentru e-mailurile primite). Aplicația desktop e deocamdată doar în română." error={errors.locale}>
            <Select
              value={form.locale}
              onChange={(v: string) => setForm({ ...form, locale: v })}
              options={[
                { value: 'ro', label: 'Română' },
                { value: 'en', label: 'English' },
              ]}
            />
          </Field>
          <Field label="E-mail principal" hint="Se schimbă doar prin adăugarea unei adrese noi și contactarea suportului.">
            <Input value={me.user.email} readOnly />
          </Field>
        </div>
        {general && <p className="dv-profile-error" role="alert">{general}</p>}
        <button type="submit" hidden />
      </form>
    </Panel>
  );
}

function EmailsSection({ me, reload }: { me: Me; reload: () => void }) {
  const [typed, setTyped] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [removing, setRemoving] = useState<MeEmail | null>(null);
  const emails = me.user.emails ?? [{ id: 'primary', email: me.user.email, is_primary: true, verified_at: 'yes' }];

  const add = async () => {
    const email = typed.trim();
    if (!email || busy) return;
    setBusy(true);
    setError(null);
    try {
      await addEmail(email);
      setTyped('');
      reload();
      toast.ok('Adresa a fost adăugată');
    } catch (e) {
      const failure = formFailure(e);
      setError(failure.fields.email ?? failure.general ?? 'Adresa nu a fost adăugată.');
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    if (!removing) return;
    setBusy(true);
    try {
      await removeEmail(removing.id);
      reload();
      toast.ok('Adresa a fost eliminată');
    } catch (e) {
      toast.error(e, 'Adresa nu a fost eliminată');
    } finally {
      setBusy(false);
      setRemoving(null);
    }
  };

  return (
    <Panel title="Adrese de e-mail" subtitle="Toate adresele cu care ești cunoscut de asociații.">
      <ul className="dv-profile-list">
        {emails.map((e) => (
          <li key={String(e.id)} className="dv-profile-list__item">
            <span className="dv-profile-list__main">{e.email}</span>
            <span className="dv-profile-list__tags">
              {e.is_primary && <Badge tone="brand">Principală</Badge>}
              <StatusPill tone={e.verified_at ? 'ok' : 'warn'} label={e.verified_at ? 'Verificată' : 'Neverificată'} />
            </span>
            {!e.is_primary && (
              <Button size="sm" variant="ghost" onClick={() => setRemoving(e)} aria-label={`Elimină ${e.email}`}>
                Elimină
              </Button>
            )}
          </li>
        ))}
      </ul>
      <form
        className="dv-profile-inline"
        onSubmit={(ev) => {
          ev.preventDefault();
          void add();
        }}
      >
        <Field label="Adaugă o adresă" error={error}>
          <Input type="email" value={typed} onChange={(ev) => setTyped(ev.target.value)} placeholder="nume@exemplu.ro" />
        </Field>
        <Button type="submit" variant="secondary" disabled={typed.trim() === '' || busy}>
          Adaugă
        </Button>
      </form>
      <p className="dv-profile-note">Adresele noi rămân neverificate: serverul nu are încă o rută de confirmare prin e-mail.</p>
      <ConfirmDialog
        open={removing !== null}
        title="Elimini adresa?"
        message={removing?.email}
        confirmLabel="Elimină"
        tone="danger"
        busy={busy}
        onConfirm={() => void remove()}
        onClose={() => setRemoving(null)}
      />
    </Panel>
  );
}

export function AccountTab({ me, reload }: { me: Me; reload: () => void }) {
  const ctx = useAppContext();
  const tenantName = (id: string | number) => me.tenants.find((t) => String(t.id) === String(id))?.name ?? '—';
  return (
    <div className="dv-profile-stack">
      <ProfileForm me={me} reload={reload} />
      <EmailsSection me={me} reload={reload} />
      <Panel title="Asociațiile mele" subtitle="Rolul tău în fiecare asociație.">
        {me.tenants.length === 0 ? (
          <p className="dv-profile-empty">Nu faci parte din nicio asociație.</p>
        ) : (
          <ul className="dv-profile-list">
            {me.tenants.map((t) => (
              <li key={String(t.id)} className="dv-profile-list__item">
                <Avatar name={t.name} src={logoUrl(t.logo_path, session.base)} size={32} />
                <span className="dv-profile-list__main">{t.name}</span>
                <span className="dv-profile-list__tags">
                  {String(t.id) === ctx.tenantId && <Badge tone="brand">Curentă</Badge>}
                  <span className="dv-profile-list__dim">{roleLabel(t.role, t.role_label)}</span>
                </span>
              </li>
            ))}
          </ul>
        )}
      </Panel>
      <Panel title="Apartamentele mele" subtitle="Apartamentele la care ești înregistrat ca locatar sau proprietar.">
        {me.apartments.length === 0 ? (
          <p className="dv-profile-empty">Nu ești asociat niciunui apartament.</p>
        ) : (
          <ul className="dv-profile-list">
            {me.apartments.map((a, i) => {
              const where = [a.building_name, a.building_address, a.floor !== null && a.floor !== undefined ? `etaj ${a.floor}` : null].filter(Boolean).join(' · ');
              return (
                <li key={`${a.tenant_id}-${a.number}-${i}`} className="dv-profile-list__item">
                  <span className="dv-profile-apt">{a.number}</span>
                  <SettingRow title={where || '—'} hint={tenantName(a.tenant_id)} />
                  <StatusPill tone={a.is_owner ? 'brand' : 'neutral'} label={a.is_owner ? 'Proprietar' : 'Locatar'} />
                </li>
              );
            })}
          </ul>
        )}
      </Panel>
    </div>
  );
}
