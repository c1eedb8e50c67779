// Tab "Securitate": password change with the strength meter, two-step sign-in and the privacy policy.
import { useState } from 'react';
import { dataProtectionPolicyUrl, privacyPolicyUrl } from '../../core/auth/config';
import { useLoad } from '../../core/data';
import { openExternal } from '../../core/host';
import { Button, Dialog, ErrorState, Field, Input, Panel, Skeleton, StatusPill, toast } from '../../core/toolkit';
import { SettingRow } from './ProfileParts';
import { acceptPrivacy, changePassword, disableTwoFactor, enableTwoFactor, fetchTwoFactor, type Me } from './profile.data';
import { formFailure, passwordErrors, passwordStrength, twoFactorMethod } from './profile.logic';

function PasswordInput({ value, onChange, autoComplete, id }: { value: string; onChange: (v: string) => void; autoComplete: string; id?: string }) {
  const [shown, setShown] = useState(false);
  return (
    <Input
      id={id}
      type={shown ? 'text' : 'password'}
      value={value}
      autoComplete={autoComplete}
      onChange={(e) => onChange(e.target.value)}
      suffix={
        <button type="button" className="dv-profile-reveal" onClick={() => setShown((s) => !s)}>
          {shown ? 'Ascunde' : 'Arată'}
        </button>
      }
    />
  );
}

function StrengthMeter({ password }: { password: string }) {
  const s = passwordStrength(password);
  return (
    <div className="dv-strength" data-tone={s.tone} aria-live="polite">
      <div className="dv-strength__bars" aria-hidden="true">
        {[1, 2, 3, 4].map((i) => (
          <span key={i} className={i <= s.score ? 'is-on' : ''} />
        ))}
      </div>
      <span className="dv-strength__label">{s.label}</span>
    </div>
  );
}

function PasswordSection() {
  const [f, setF] = useState({ current: '', password: '', confirmation: '' });
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (busy) return;
    const local = passwordErrors(f);
    setErrors(local);
    if (Object.keys(local).length) return;
    setBusy(true);
    try {
      await changePassword(f.current, f.password, f.confirmation);
      setF({ current: '', password: '', confirmation: '' });
      toast.ok('Parola a fost schimbată');
    } catch (error) {
      const failure = formFailure(error);
      setErrors(failure.fields);
      if (failure.general) toast.error(error, 'Parola nu a fost schimbată');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Panel title="Schimbă parola" subtitle="Minimum 8 caractere. Rămâi conectat pe acest dispozitiv.">
      <form
        className="dv-profile-grid"
        onSubmit={(e) => {
          e.preventDefault();
          void submit();
        }}
      >
        <Field
          label="Parola curentă"
          hint="Cont creat cu Google și fără parolă? Setează una din ecranul de conectare, la „Ai uitat parola?”."
          error={errors.current_password}
        >
          <PasswordInput value={f.current} onChange={(current) => setF({ ...f, current })} autoComplete="current-password" />
        </Field>
        <div />
        <Field label="Parola nouă" error={errors.password}>
          <PasswordInput value={f.password} onChange={(password) => setF({ ...f, password })} autoComplete="new-password" />
        </Field>
        <Field label="Confirmă parola nouă" error={errors.password_confirmation}>
          <PasswordInput value={f.confirmation} onChange={(confirmation) => setF({ ...f, confirmation })} autoComplete="new-password" />
        </Field>
        <StrengthMeter password={f.password} />
        <div className="dv-profile-actions">
          <Button type="submit" variant="primary" disabled={busy}>
            Schimbă parola
          </Button>
        </div>
      </form>
    </Panel>
  );
}

function TwoFactorSection() {
  const status = useLoad((signal) => fetchTwoFactor(signal), []);
  const [busy, setBusy] = useState(false);
  const [asking, setAsking] = useState(false);
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);

  const enable = async () => {
    setBusy(true);
    try {
      await enableTwoFactor();
      status.reload();
      toast.ok('Autentificarea în doi pași e activă', 'Ți-am trimis un cod de verificare pe e-mail.');
    } catch (e) {
      toast.error(e);
    } finally {
      setBusy(false);
    }
  };

  const disable = async () => {
    if (busy) return;
    if (password === '') {
      setError('Parola curentă este obligatorie.');
      return;
    }
    setBusy(true);
    setError(null);
    try {
      await disableTwoFactor(password);
      setAsking(false);
      setPassword('');
      status.reload();
      toast.ok('Autentificarea în doi pași a fost dezactivată');
    } catch (e) {
      const failure = formFailure(e);
      if (failure.fields.current_password) setError(failure.fields.current_password);
      else toast.error(e);
    } finally {
      setBusy(false);
    }
  };

  const on = status.data?.two_factor_enabled === true;
  return (
    <Panel title="Autentificare în doi pași" subtitle="La fiecare conectare, pe lângă parolă, primești un cod pe e-mailul principal.">
      {status.status === 'loading' ? (
        <Skeleton height={44} />
      ) : status.status === 'error' ? (
        <ErrorState error={status.error} onRetry={status.reload} />
      ) : (
        <SettingRow
          title={on ? 'Activată' : 'Dezactivată'}
          hint={on ? `Metodă: ${twoFactorMethod(status.data?.two_factor_method)}.` : 'Codul se trimite pe e-mail; nu e nevoie de o aplicație de autentificare.'}
        >
          <StatusPill tone={on ? 'ok' : 'neutral'} label={on ? 'Activ' : 'Inactiv'} />
          {on ? (
            <Button variant="secondary" disabled={busy} onClick={() => { setAsking(true); setError(null); setPassword(''); }}>
              Dezactivează
            </Button>
          ) : (
            <Button variant="primary" disabled={busy} onClick={() => void enable()}>
              Activează
            </Button>
          )}
        </SettingRow>
      )}
      <Dialog
        open={asking}
        onClose={() => !busy && setAsking(false)}
        title="Dezactivezi autentificarea în doi pași?"
        subtitle="Contul va fi protejat doar de parolă."
        tone="danger"
        onSubmit={() => void disable()}
        footer={
          <>
            <Button variant="ghost" disabled={busy} onClick={() => setAsking(false)}>
              Renunță
            </Button>
            <Button type="submit" variant="danger" disabled={busy}>
              Dezactivează
            </Button>
          </>
        }
      >
        <Field label="Parola curentă" hint="Confirmă cu parola contului." error={error}>
          <PasswordInput value={password} onChange={setPassword} autoComplete="current-password" />
        </Field>
      </Dialog>
    </Panel>
  );
}

function PrivacySection({ me, reload }: { me: Me; reload: () => void }) {
  const [busy, setBusy] = useState(false);
  const accepted = me.user.privacy_accepted === true;
  const accept = async () => {
    setBusy(true);
    try {
      await acceptPrivacy();
      reload();
      toast.ok('Ai acceptat politica de confidențialitate');
    } catch (e) {
      toast.error(e);
    } finally {
      setBusy(false);
    }
  };
  return (
    <Panel title="Confidențialitate" subtitle="Politica de confidențialitate și prelucrarea datelor (GDPR).">
      <SettingRow
        title={accepted ? 'Ai acceptat versiunea curentă' : 'Versiunea curentă nu e acceptată încă'}
        hint={`Versiunea politicii: ${me.user.privacy_policy_version || '—'}. Serverul nu păstrează data acceptării într-un câmp pe care îl putem citi.`}
      >
        <StatusPill tone={accepted ? 'ok' : 'warn'} label={accepted ? 'Acceptat' : 'De acceptat'} />
      </SettingRow>
      <div className="dv-profile-actions dv-profile-actions--start">
        <Button variant="secondary" onClick={() => void openExternal(privacyPolicyUrl())}>
          Politica
        </Button>
        <Button variant="secondary" onClick={() => void openExternal(dataProtectionPolicyUrl())}>
          GDPR
        </Button>
        {!accepted && (
          <Button variant="primary" disabled={busy} onClick={() => void accept()}>
            Acceptă
          </Button>
        )}
      </div>
    </Panel>
  );
}

export function SecurityTab({ me, reload }: { me: Me; reload: () => void }) {
  return (
    <div className="dv-profile-stack">
      <PasswordSection />
      <TwoFactorSection />
      <PrivacySection me={me} reload={reload} />
    </div>
  );
}
