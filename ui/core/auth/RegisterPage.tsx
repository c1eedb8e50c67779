// /register: a personal account; access to an association comes later through an invitation.
import { useRef, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { ApiError } from '../api';
import { adoptToken, register } from './auth.data';
import { authErrorMessage, checkEmail, checkName, checkNewPassword, checkPolicy, isTakenAddress, PASSWORD_HINT } from './auth.logic';
import { AuthCard, AuthForm, AuthShell, Field, FormError, PasswordField, SubmitButton } from './AuthLayout';
import { dataProtectionPolicyUrl, privacyPolicyUrl } from './config';
import { finishSignIn } from './completion';
import { PolicyLink } from './PolicyLink';

type Key = 'name' | 'email' | 'password' | 'confirmation' | 'policy';

export default function RegisterPage() {
  const navigate = useNavigate();
  const [name, setName] = useState('');
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [accepted, setAccepted] = useState(false);
  const [errors, setErrors] = useState<Partial<Record<Key, string>>>({});
  const [error, setError] = useState<{ text: string; taken: boolean } | null>(null);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);

  const submit = async () => {
    if (busyRef.current) return;
    const next: Partial<Record<Key, string>> = { ...checkNewPassword(password, confirmation) };
    const n = checkName(name);
    const e = checkEmail(email);
    const p = checkPolicy(accepted);
    if (n) next.name = n;
    if (e) next.email = e;
    if (p) next.policy = p;
    setErrors(next);
    if (Object.keys(next).length > 0) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      const answer = await register(name.trim(), email.trim(), password, confirmation);
      if (!answer.token) throw new Error('Nu am putut crea contul.');
      const user = await adoptToken(answer.token);
      await finishSignIn(user);
      navigate('/dashboard', { replace: true });
      return;
    } catch (err) {
      if (err instanceof ApiError) {
        const text = authErrorMessage(err.status, err.body, 'Nu am putut crea contul. Încearcă din nou.');
        setError({ text, taken: isTakenAddress(err.status, err.message, text) });
      } else {
        setError({ text: 'Nu am putut crea contul.', taken: false });
      }
    }
    busyRef.current = false;
    setBusy(false);
  };

  return (
    <AuthShell
      footer={
        <div className="dv-auth-foot">
          <p>
            Ai deja cont? <Link className="dv-auth-link" to="/login">Autentifică-te</Link>
          </p>
        </div>
      }
    >
      <AuthCard
        title="Creează cont"
        subtitle="Creezi un cont personal. Accesul într-o asociație vine printr-o invitație de la administrator; dacă ai primit una, folosește linkul din e-mail."
      >
        <AuthForm busy={busy} onSubmit={() => void submit()}>
          <Field label="Nume complet" name="name" value={name} onChange={setName} error={errors.name} autoComplete="name" autoFocus />
          <Field label="E-mail" name="email" type="email" value={email} onChange={setEmail} error={errors.email} autoComplete="email" inputMode="email" placeholder="nume@exemplu.ro" />
          <PasswordField label="Parolă" name="password" value={password} onChange={setPassword} error={errors.password} hint={PASSWORD_HINT} autoComplete="new-password" />
          <PasswordField label="Confirmă parola" name="confirmation" value={confirmation} onChange={setConfirmation} error={errors.confirmation} autoComplete="new-password" />
          <div className="dv-field">
            <label className="dv-check dv-auth-check">
              <input type="checkbox" name="policy" checked={accepted} onChange={(e) => setAccepted(e.target.checked)} aria-invalid={errors.policy ? true : undefined} />
              <span>
                Am citit și accept <PolicyLink href={privacyPolicyUrl()}>Politica de confidențialitate</PolicyLink> și{' '}
                <PolicyLink href={dataProtectionPolicyUrl()}>Politica GDPR</PolicyLink>
              </span>
            </label>
            {errors.policy && (
              <span className="dv-field__error" role="alert">
                {errors.policy}
              </span>
            )}
          </div>
          <FormError>
            {error && (
              <>
                {error.text}
                {error.taken && (
                  <span className="dv-auth-error__links">
                    <Link to="/login">Autentifică-te</Link>
                    <Link to="/forgot-password">Am uitat parola</Link>
                  </span>
                )}
              </>
            )}
          </FormError>
          <SubmitButton busy={busy} label="Creează cont" busyLabel="Se creează contul…" />
        </AuthForm>
      </AuthCard>
    </AuthShell>
  );
}
