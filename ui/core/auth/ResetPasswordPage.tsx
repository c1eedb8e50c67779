// /reset-password and /reset-password/:token: sets a new password from an e-mailed link.
import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { ApiError, session } from '../api';
import { appContext } from '../shell/stores/appContext';
import { resetPassword } from './auth.data';
import { authErrorMessage, checkEmail, checkNewPassword, isStaleResetLink, PASSWORD_HINT, readResetLink } from './auth.logic';
import { AuthCard, AuthForm, AuthShell, Field, FormError, PasswordField, SubmitButton } from './AuthLayout';

type Key = 'email' | 'password' | 'confirmation';

// The link read from the address, kept in memory while the address is cleaned: moving
// from /reset-password/:token to /reset-password mounts the page again.
let carried: ReturnType<typeof readResetLink> | null = null;

function takeLink(pathToken: string | undefined): ReturnType<typeof readResetLink> {
  const hasLink = !!window.location.search || !!pathToken;
  if (hasLink || !carried) carried = readResetLink(window.location.search, pathToken);
  return carried;
}

export default function ResetPasswordPage() {
  const navigate = useNavigate();
  const params = useParams();
  // Read once: the address is cleaned right after, so the token never stays in history.
  const [link] = useState(() => takeLink(params.token));
  const [email, setEmail] = useState(link.email);
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [errors, setErrors] = useState<Partial<Record<Key, string>>>({});
  const [error, setError] = useState<{ text: string; stale: boolean } | null>(null);
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);

  useEffect(() => {
    if (window.location.pathname !== '/reset-password' || window.location.search) navigate('/reset-password', { replace: true });
  }, [navigate]);

  if (!link.token) {
    return (
      <AuthShell>
        <AuthCard title="Link incomplet">
          <p className="dv-auth-text dv-auth-muted">
            Linkul de resetare a parolei nu este complet sau a fost modificat. Deschide-l din nou din e-mail sau cere unul nou.
          </p>
          <div className="dv-auth-actions">
            <Link className="dv-btn dv-btn--primary dv-btn--lg" to="/forgot-password">
              Cere un link nou
            </Link>
            <Link className="dv-btn dv-btn--lg" to="/login">
              Înapoi la autentificare
            </Link>
          </div>
        </AuthCard>
      </AuthShell>
    );
  }
  const token = link.token;

  const submit = async () => {
    if (busyRef.current) return;
    const next: Partial<Record<Key, string>> = { ...checkNewPassword(password, confirmation) };
    const e = checkEmail(email);
    if (e) next.email = e;
    setErrors(next);
    if (Object.keys(next).length > 0) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      await resetPassword(token, email.trim(), password, confirmation);
      // A new password ends any session signed in here too.
      if (session.token) {
        session.clear();
        appContext.clear();
      }
      navigate('/login?reset=1', { replace: true });
      return;
    } catch (err) {
      if (err instanceof ApiError) {
        const text = authErrorMessage(err.status, err.body, 'Nu am putut seta parola. Încearcă din nou.');
        setError({ text, stale: isStaleResetLink(err.status, err.message, text) });
      } else {
        setError({ text: 'Nu am putut seta parola.', stale: false });
      }
    }
    busyRef.current = false;
    setBusy(false);
  };

  return (
    <AuthShell>
      <AuthCard title="Setează parola" subtitle="Alege o parolă nouă pentru contul tău DomusVera. Confirmă și adresa de e-mail a contului.">
        <AuthForm busy={busy} onSubmit={() => void submit()}>
          <Field label="E-mail" name="email" type="email" value={email} onChange={setEmail} error={errors.email} autoComplete="username" inputMode="email" placeholder="nume@exemplu.ro" autoFocus={!email} />
          <PasswordField label="Parola nouă" name="password" value={password} onChange={setPassword} error={errors.password} hint={PASSWORD_HINT} autoComplete="new-password" autoFocus={!!email} />
          <PasswordField label="Confirmă parola" name="confirmation" value={confirmation} onChange={setConfirmation} error={errors.confirmation} autoComplete="new-password" />
          <FormError>
            {error && (
              <>
                {error.text}
                {error.stale && (
                  <>
                    {' '}
                    Verifică dacă adresa este cea la care ai primit linkul. Linkurile de resetare sunt valabile 60 de minute, iar cele de bun venit 7 zile; dacă al tău a expirat,{' '}
                    <Link to="/forgot-password">cere un link nou</Link>.
                  </>
                )}
              </>
            )}
          </FormError>
          <SubmitButton busy={busy} label="Salvează parola" busyLabel="Se salvează…" />
        </AuthForm>
      </AuthCard>
    </AuthShell>
  );
}
