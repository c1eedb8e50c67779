// /login: password sign-in, its second step, the server field and the demonstration accounts.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Link, useLocation, useNavigate } from 'react-router-dom';
import { ApiError, session } from '../api';
import { login, type SignInAnswer } from './auth.data';
import { checkEmail, checkPassword, isDemoAccountEmail } from './auth.logic';
import { AuthCard, AuthForm, AuthShell, Field, FormError, Notice, PasswordField, SubmitButton, ThemeToggle } from './AuthLayout';
import { builtInBase, demoDomain, originOf } from './config';
import { finishSignIn } from './completion';
import { GoogleButton } from './GoogleButton';
import { TwoStepForm } from './TwoStepForm';

type Errors = { email?: string; password?: string };

export default function LoginPage() {
  const navigate = useNavigate();
  const location = useLocation();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<Errors>({});
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [tempToken, setTempToken] = useState<string | null>(null);
  const [serverOpen, setServerOpen] = useState(false);
  const [server, setServer] = useState(() => session.base);
  const [resetNote, setResetNote] = useState(false);
  const busyRef = useRef(false);
  const demoHandled = useRef(false);

  const complete = useCallback(
    async (answer: SignInAnswer) => {
      await finishSignIn(answer.user ?? session.user);
      navigate('/dashboard', { replace: true });
    },
    [navigate],
  );

  const submit = useCallback(
    async (typedEmail: string, typedPassword: string) => {
      if (busyRef.current) return;
      const next: Errors = {};
      const e1 = checkEmail(typedEmail);
      const e2 = checkPassword(typedPassword, false);
      if (e1) next.email = e1;
      if (e2) next.password = e2;
      setErrors(next);
      if (e1 || e2) return;
      busyRef.current = true;
      setBusy(true);
      setError(null);
      try {
        const trimmedServer = server.trim();
        if (trimmedServer) session.base = trimmedServer;
        const answer = await login(typedEmail.trim(), typedPassword);
        if (answer.requires_2fa && answer.temp_token) {
          setTempToken(answer.temp_token);
        } else {
          await complete(answer);
          return;
        }
      } catch (e) {
        setError(e instanceof ApiError ? e.message : 'Nu am putut face conectarea.');
      }
      busyRef.current = false;
      setBusy(false);
    },
    [server, complete],
  );

  // The reset note and the demonstration accounts come in through the query, which is then removed.
  useEffect(() => {
    const q = new URLSearchParams(location.search);
    if (q.get('reset') === '1') {
      setResetNote(true);
      navigate('/login', { replace: true });
      return;
    }
    const demoEmail = q.get('email') ?? '';
    if (!demoHandled.current && q.get('demo') === 'true' && isDemoAccountEmail(demoEmail, demoDomain())) {
      demoHandled.current = true;
      const demoPassword = q.get('password') ?? '';
      setEmail(demoEmail);
      setPassword(demoPassword);
      navigate('/login', { replace: true });
      void submit(demoEmail, demoPassword);
    }
  }, [location.search, navigate, submit]);

  // Ctrl+S (Cmd+S) without Shift or Alt shows or hides the server field.
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if ((e.ctrlKey || e.metaKey) && !e.shiftKey && !e.altKey && e.key.toLowerCase() === 's') {
        e.preventDefault();
        setServerOpen((open) => !open);
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const resetServer = () => {
    const base = builtInBase();
    setServer(base);
    session.base = base;
    setError(null);
  };

  const backFromSecondStep = () => {
    setTempToken(null);
    setPassword('');
    setError(null);
  };

  if (tempToken) {
    return (
      <AuthShell>
        <AuthCard title="Verificare în doi pași">
          <TwoStepForm tempToken={tempToken} onBack={backFromSecondStep} onSignedIn={complete} />
        </AuthCard>
      </AuthShell>
    );
  }

  const serverDiffers = server.trim() !== '' && server.trim() !== builtInBase();

  return (
    <AuthShell
      footer={
        <div className="dv-auth-foot">
          <p>
            Nu ai cont? <Link className="dv-auth-link" to="/register">Creează cont</Link>
          </p>
          <ThemeToggle />
        </div>
      }
    >
      <AuthCard title="Autentificare" subtitle="Intră în contul tău de administrator.">
        {resetNote && <Notice>Parola a fost schimbată. Autentifică-te cu parola nouă.</Notice>}
        <AuthForm busy={busy} onSubmit={() => void submit(email, password)}>
          {serverOpen && (
            <div className="dv-auth-server">
              <Field label="Adresa API" name="apiBase" value={server} onChange={setServer} inputMode="url" autoComplete="off" />
            </div>
          )}
          {serverDiffers && (
            <button type="button" className="dv-btn dv-btn--sm dv-auth-server__reset" onClick={resetServer}>
              Aplicația e setată pe {originOf(server.trim()) ?? server.trim()} — revino la serverul DomusVera
            </button>
          )}
          <Field
            label="Email"
            name="email"
            type="email"
            value={email}
            onChange={setEmail}
            error={errors.email}
            placeholder="nume@exemplu.ro"
            autoComplete="username"
            inputMode="email"
            autoFocus
          />
          <PasswordField
            label="Parolă"
            name="password"
            value={password}
            onChange={setPassword}
            error={errors.password}
            autoComplete="current-password"
          />
          <div className="dv-auth-row">
            <span />
            <Link className="dv-auth-link dv-auth-small" to="/forgot-password">
              Am uitat parola
            </Link>
          </div>
          <FormError>{error}</FormError>
          <SubmitButton busy={busy} label="Autentificare" busyLabel="Se conectează…" />
        </AuthForm>
        <div className="dv-auth-separator">sau</div>
        <GoogleButton disabled={busy} />
      </AuthCard>
    </AuthShell>
  );
}
