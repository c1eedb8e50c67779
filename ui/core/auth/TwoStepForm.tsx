// The second sign-in step: the six-digit code sent by e-mail.
import { useState } from 'react';
import { ApiError } from '../api';
import { verifySecondStep, type SignInAnswer } from './auth.data';
import { authErrorMessage, checkCode, keepCodeDigits } from './auth.logic';
import { AuthForm, Field, FormError, SubmitButton } from './AuthLayout';

function tempTokenLapsed(body: unknown): boolean {
  const errors = body && typeof body === 'object' ? (body as { errors?: unknown }).errors : undefined;
  return !!errors && typeof errors === 'object' && 'temp_token' in (errors as object);
}

export interface TwoStepFormProps {
  tempToken: string;
  /** Back to the password form; the caller drops the temporary token and the password. */
  onBack: () => void;
  onSignedIn: (answer: SignInAnswer) => Promise<void>;
}

export function TwoStepForm({ tempToken, onBack, onSignedIn }: TwoStepFormProps) {
  const [code, setCode] = useState('');
  const [fieldError, setFieldError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [lapsed, setLapsed] = useState(false);

  const submit = async () => {
    const invalid = checkCode(code);
    setFieldError(invalid);
    if (invalid) return;
    setBusy(true);
    setError(null);
    try {
      const answer = await verifySecondStep(tempToken, keepCodeDigits(code));
      await onSignedIn(answer);
    } catch (e) {
      if (e instanceof ApiError) {
        setError(authErrorMessage(e.status, e.body, e.message));
        if (tempTokenLapsed(e.body)) setLapsed(true);
      } else {
        setError('Nu am putut verifica codul.');
      }
      setBusy(false);
    }
  };

  return (
    <>
      <p className="dv-auth-text dv-auth-muted">
        Ți-am trimis pe e-mail un cod de 6 cifre. Introdu-l mai jos ca să termini autentificarea.
      </p>
      <AuthForm busy={busy} onSubmit={() => void submit()}>
        <div className="dv-auth-code">
          <Field
            label="Cod de verificare"
            name="code"
            value={code}
            onChange={(v) => setCode(keepCodeDigits(v))}
            inputMode="numeric"
            autoComplete="one-time-code"
            placeholder="000000"
            error={fieldError}
            disabled={lapsed}
            autoFocus
          />
        </div>
        <FormError>{error}</FormError>
        {!lapsed && <SubmitButton busy={busy} label="Verifică" busyLabel="Se verifică…" />}
        <button type="button" className="dv-auth-link" onClick={onBack} disabled={busy}>
          {lapsed ? 'Autentifică-te din nou' : 'Înapoi la autentificare'}
        </button>
      </AuthForm>
    </>
  );
}
