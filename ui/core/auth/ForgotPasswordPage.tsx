// /forgot-password: asks the service to e-mail a reset link.
import { useRef, useState } from 'react';
import { Link } from 'react-router-dom';
import { ApiError } from '../api';
import { requestPasswordReset } from './auth.data';
import { authErrorMessage, checkEmail } from './auth.logic';
import { AuthCard, AuthForm, AuthShell, Field, FormError, SubmitButton } from './AuthLayout';

export default function ForgotPasswordPage() {
  const [email, setEmail] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [sent, setSent] = useState(false);
  const busyRef = useRef(false);

  const submit = async () => {
    if (busyRef.current) return;
    const invalid = checkEmail(email);
    setFieldError(invalid);
    if (invalid) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      await requestPasswordReset(email.trim());
      setSent(true);
    } catch (e) {
      setError(
        e instanceof ApiError
          ? authErrorMessage(e.status, e.body, 'Nu am putut trimite cererea. Încearcă din nou.')
          : 'Nu am putut trimite cererea.',
      );
    }
    busyRef.current = false;
    setBusy(false);
  };

  if (sent) {
    return (
      <AuthShell>
        <AuthCard
          title="Verifică-ți e-mailul"
          icon={<div className="dv-auth-state-icon dv-auth-state-icon--ok" aria-hidden="true">✉</div>}>
          <p className="dv-auth-text">
            Dacă adresa introdusă are un cont DomusVera, îți trimitem un link pentru resetarea parolei. Linkul e valabil 60 de minute.
          </p>
          <p className="dv-auth-text dv-auth-muted dv-auth-small">
            Nu vezi mesajul? Uită-te și în Spam sau Promoții. Dacă în câteva minute tot nu a ajuns, verifică adresa și cere un link nou.
          </p>
          <div className="dv-auth-actions">
            <Link className="dv-btn dv-btn--primary dv-btn--lg" to="/login">
              Înapoi la autentificare
            </Link>
            <button
              type="button"
              className="dv-btn dv-btn--lg"
              onClick={() => {
                setEmail('');
                setSent(false);
              }}
            >
              Folosește altă adresă
            </button>
          </div>
        </AuthCard>
      </AuthShell>
    );
  }

  return (
    <AuthShell>
      <AuthCard
        title="Ai uitat parola?"
        subtitle="Scrie adresa de e-mail a contului și îți trimitem un link ca să setezi o parolă nouă."
      >
        <AuthForm busy={busy} onSubmit={() => void submit()}>
          <Field label="E-mail" name="email" type="email" value={email} onChange={setEmail} error={fieldError} autoComplete="email" inputMode="email" placeholder="nume@exemplu.ro" autoFocus />
          <FormError>{error}</FormError>
          <SubmitButton busy={busy} label="Trimite linkul de resetare" busyLabel="Se trimite…" />
          <Link className="dv-auth-link dv-auth-small" to="/login">
            ← Înapoi la autentificare
          </Link>
        </AuthForm>
      </AuthCard>
    </AuthShell>
  );
}
