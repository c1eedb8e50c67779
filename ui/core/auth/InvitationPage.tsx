// /invitations/:token and /invitations/:token/accept: joining an association from an e-mailed link.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Link, useNavigate, useParams } from 'react-router-dom';
import { ApiError, session } from '../api';
import { appContext, useAppContext } from '../shell/stores/appContext';
import { toast } from '../toolkit';
import { acceptInvitation, adoptToken, login, readInvitation, type SignInAnswer } from './auth.data';
import {
  acceptedTenantId,
  authErrorMessage,
  checkEmail,
  checkNewPassword,
  checkPassword,
  invitationAssociation,
  invitationDetail,
  invitationErrorMessage,
  invitationState,
  isInvitationToken,
  PASSWORD_HINT,
  type InvitationSummary,
} from './auth.logic';
import { AuthCard, AuthForm, AuthShell, Field, FormError, PasswordField, SubmitButton } from './AuthLayout';
import { signOutEverywhere } from './completion';
import { TwoStepForm } from './TwoStepForm';

interface ReadState {
  loading: boolean;
  data: InvitationSummary | null;
  errorStatus: number | null;
  errorText: string | null;
}

function statusOf(e: unknown): number {
  return e instanceof ApiError ? e.status : 0;
}

export default function InvitationPage() {
  const { token = '' } = useParams();
  const navigate = useNavigate();
  const ctx = useAppContext();
  const signedIn = !!session.token && !!ctx.user;
  const [read, setRead] = useState<ReadState>({ loading: true, data: null, errorStatus: null, errorText: null });
  const [override, setOverride] = useState<'login' | 'awaiting' | null>(null);
  const [created, setCreated] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<{ text: string; status: number } | null>(null);
  const busyRef = useRef(false);
  const autoAccepted = useRef(false);

  useEffect(() => {
    if (!isInvitationToken(token)) {
      setRead({ loading: false, data: null, errorStatus: 404, errorText: null });
      return undefined;
    }
    const abort = new AbortController();
    setRead({ loading: true, data: null, errorStatus: null, errorText: null });
    readInvitation(token, abort.signal).then(
      (answer) => {
        if (abort.signal.aborted) return;
        const data = answer && typeof answer === 'object' ? (answer as InvitationSummary) : {};
        setRead({ loading: false, data, errorStatus: null, errorText: null });
      },
      (e: unknown) => {
        if (abort.signal.aborted) return;
        const status = statusOf(e);
        const body = e instanceof ApiError ? e.body : undefined;
        const errorText = status === 404 || status === 410 ? null : authErrorMessage(status, body, 'Nu am putut încărca invitația.');
        setRead({ loading: false, data: null, errorStatus: status, errorText });
      },
    );
    return () => abort.abort();
  }, [token]);

  const state = invitationState({ ...read, signedIn, override });
  const association = invitationAssociation(read.data);

  /** Joins the association the acceptance answer names, then goes to the dashboard. */
  const finish = useCallback(
    async (answer: unknown) => {
      const tenantId = acceptedTenantId(answer);
      if (tenantId) appContext.selectTenant(tenantId);
      await appContext.loadTenants();
      toast.ok('Invitația a fost acceptată', association);
      navigate('/dashboard', { replace: true });
    },
    [association, navigate],
  );

  const failAccept = useCallback((e: unknown, fallback: string) => {
    const status = statusOf(e);
    if (status === 404 || status === 410) {
      setRead((r) => ({ ...r, errorStatus: status, errorText: null }));
      return;
    }
    if (status === 409) setOverride('awaiting');
    const body = e instanceof ApiError ? e.body : undefined;
    setError({ text: invitationErrorMessage(status, body, fallback), status });
  }, []);

  const accept = useCallback(async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      await finish(await acceptInvitation(token));
      return;
    } catch (e) {
      failAccept(e, 'Nu am putut accepta invitația.');
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  }, [token, finish, failAccept]);

  useEffect(() => {
    if (state === 'accept' && !autoAccepted.current) {
      autoAccepted.current = true;
      void accept();
    }
  }, [state, accept]);

  const createAccount = async (name: string, password: string, confirmation: string) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      const body: { password: string; password_confirmation: string; name?: string } = { password, password_confirmation: confirmation };
      if (name.trim()) body.name = name.trim();
      const answer = (await acceptInvitation(token, body)) as { token?: string; awaiting_confirmation?: boolean } | null;
      if (!answer || typeof answer.token !== 'string' || !answer.token) {
        setError({ text: 'Contul a fost creat, dar serverul nu a trimis sesiunea. Autentifică-te cu parola nouă.', status: 0 });
      } else {
        // The acceptance happened with the account: signing in must not accept a second time.
        autoAccepted.current = true;
        const user = await adoptToken(answer.token);
        appContext.setUser(user);
        if (answer.awaiting_confirmation) setCreated(true);
        else {
          await finish(answer);
          return;
        }
      }
    } catch (e) {
      if (statusOf(e) === 401) {
        setOverride('login');
        setError(null);
      } else failAccept(e, 'Nu am putut crea contul.');
    } finally {
      busyRef.current = false;
      setBusy(false);
    }
  };

  const summary = read.data && (
    <div className="dv-auth-summary">
      <p className="dv-auth-summary__lead">Ai fost invitat în {association}</p>
      {invitationDetail(read.data) && <p className="dv-auth-summary__detail">{invitationDetail(read.data)}</p>}
    </div>
  );

  if (created) {
    return (
      <AuthShell>
        <AuthCard
          title="Contul tău a fost creat"
          icon={<div className="dv-auth-state-icon dv-auth-state-icon--ok" aria-hidden="true">✓</div>}>
          <p className="dv-auth-text">
            Când administratorul confirmă, deschide din nou linkul din e-mail: intri direct în asociație, cu parola pe care ai ales-o acum.
          </p>
          <button type="button" className="dv-btn dv-btn--primary dv-btn--lg" onClick={() => navigate('/dashboard', { replace: true })}>
            Continuă
          </button>
        </AuthCard>
      </AuthShell>
    );
  }

  if (state === 'loading') {
    return (
      <AuthShell>
        <AuthCard title="Invitație în asociație">
          <div className="dv-auth-center">
            <span className="dv-auth-spinner dv-auth-spinner--lg" aria-label="Se încarcă…" />
          </div>
        </AuthCard>
      </AuthShell>
    );
  }

  if (state === 'expired' || state === 'gone') {
    return (
      <AuthShell>
        <AuthCard title={state === 'expired' ? 'Invitația a expirat' : 'Invitația nu mai este valabilă'} icon={<div className="dv-auth-state-icon dv-auth-state-icon--warn" aria-hidden="true">!</div>}>
          <p className="dv-auth-text dv-auth-muted">
            {state === 'expired'
              ? 'Linkul din e-mail nu mai este valabil. Cere administratorului asociației să îți trimită o invitație nouă.'
              : 'Linkul nu a fost găsit: a fost deja folosit, anulat sau nu este corect. Dacă ai deja cont, autentifică-te; altfel cere administratorului o invitație nouă.'}
          </p>
          <FormError>{read.errorText}</FormError>
          <Link className="dv-btn dv-btn--primary dv-btn--lg" to="/login">
            Mergi la autentificare
          </Link>
        </AuthCard>
      </AuthShell>
    );
  }

  return (
    <AuthShell>
      <AuthCard title="Invitație în asociație">
        {summary}
        {state === 'accept' && (
          <>
            <FormError>{error?.text}</FormError>
            <div className="dv-auth-actions">
              <button type="button" className="dv-btn dv-btn--primary dv-btn--lg" disabled={busy} onClick={() => void accept()}>
                {busy && <span className="dv-auth-spinner" aria-hidden="true" />}
                {busy ? 'Se acceptă…' : 'Acceptă invitația'}
              </button>
              <Link className="dv-btn dv-btn--lg" to="/dashboard">
                Nu acum
              </Link>
            </div>
            {error?.status === 403 && (
              <button
                type="button"
                className="dv-auth-link"
                onClick={() => {
                  // The next account signed in here gets its own automatic acceptance.
                  signOutEverywhere();
                  setError(null);
                  autoAccepted.current = false;
                }}
              >
                Deconectează-mă și intru cu alt cont
              </button>
            )}
          </>
        )}
        {state === 'login' && <InvitationLogin busy={busy} />}
        {state === 'create' && (
          <>
            <CreateAccountForm busy={busy} error={error?.text ?? null} onSubmit={createAccount} />
            <button type="button" className="dv-auth-link dv-auth-small" onClick={() => setOverride('login')} disabled={busy}>
              Am deja cont
            </button>
          </>
        )}
        {state === 'awaiting' && (
          <>
            <div className="dv-inline dv-inline--warn">
              <div>
                Rolul propus trebuie confirmat de un administrator al asociației înainte să primești acces. Poți să-ți creezi contul și parola chiar acum; după confirmare, deschide din nou același link.
              </div>
            </div>
            {!signedIn && !read.data?.user_exists ? (
              <CreateAccountForm busy={busy} error={error?.text ?? null} onSubmit={createAccount} />
            ) : (
              <FormError>{error?.text}</FormError>
            )}
            {signedIn ? (
              <Link className="dv-btn dv-btn--lg" to="/dashboard">
                Nu acum
              </Link>
            ) : (
              <Link className="dv-auth-link dv-auth-small" to="/login">
                Am deja cont — mergi la autentificare
              </Link>
            )}
          </>
        )}
      </AuthCard>
    </AuthShell>
  );
}

/** The invitation's address already has an account: sign in, then the page accepts. */
function InvitationLogin({ busy: accepting }: { busy: boolean }) {
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [errors, setErrors] = useState<{ email?: string; password?: string }>({});
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [tempToken, setTempToken] = useState<string | null>(null);
  const busyRef = useRef(false);

  const signedIn = async (answer: SignInAnswer) => {
    appContext.setUser(answer.user ?? session.user);
  };

  const submit = async () => {
    if (busyRef.current) return;
    const next: { email?: string; password?: string } = {};
    const e1 = checkEmail(email);
    const e2 = checkPassword(password, false);
    if (e1) next.email = e1;
    if (e2) next.password = e2;
    setErrors(next);
    if (e1 || e2) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      const answer = await login(email.trim(), password);
      if (answer.requires_2fa && answer.temp_token) setTempToken(answer.temp_token);
      else await signedIn(answer);
    } catch (e) {
      setError(e instanceof ApiError ? authErrorMessage(e.status, e.body, 'Nu am putut face conectarea.') : 'Nu am putut face conectarea.');
    }
    busyRef.current = false;
    setBusy(false);
  };

  if (tempToken) {
    return (
      <TwoStepForm
        tempToken={tempToken}
        onBack={() => {
          setTempToken(null);
          setPassword('');
        }}
        onSignedIn={signedIn}
      />
    );
  }
  return (
    <>
      <p className="dv-auth-text dv-auth-muted">
        Adresa la care a fost trimisă invitația are deja cont DomusVera. Autentifică-te ca să o accepți.
      </p>
      <AuthForm busy={busy || accepting} onSubmit={() => void submit()}>
        <Field label="E-mail" name="email" type="email" value={email} onChange={setEmail} error={errors.email} autoComplete="username" inputMode="email" placeholder="nume@exemplu.ro" autoFocus />
        <PasswordField label="Parolă" name="password" value={password} onChange={setPassword} error={errors.password} autoComplete="current-password" />
        <FormError>{error}</FormError>
        <SubmitButton busy={busy || accepting} label="Autentificare" busyLabel="Se conectează…" />
      </AuthForm>
    </>
  );
}

function CreateAccountForm({
  busy,
  error,
  onSubmit,
}: {
  busy: boolean;
  error: string | null;
  onSubmit: (name: string, password: string, confirmation: string) => Promise<void>;
}) {
  const [name, setName] = useState('');
  const [password, setPassword] = useState('');
  const [confirmation, setConfirmation] = useState('');
  const [errors, setErrors] = useState<{ password?: string; confirmation?: string }>({});

  const submit = () => {
    const next = checkNewPassword(password, confirmation);
    setErrors(next);
    if (Object.keys(next).length === 0) void onSubmit(name, password, confirmation);
  };

  return (
    <AuthForm busy={busy} onSubmit={submit}>
      <Field label="Nume complet (opțional)" name="name" value={name} onChange={setName} autoComplete="name" />
      <PasswordField label="Parolă" name="password" value={password} onChange={setPassword} error={errors.password} hint={PASSWORD_HINT} autoComplete="new-password" />
      <PasswordField label="Confirmă parola" name="confirmation" value={confirmation} onChange={setConfirmation} error={errors.confirmation} autoComplete="new-password" />
      <FormError>{error}</FormError>
      <SubmitButton busy={busy} label="Creează contul și acceptă" busyLabel="Se creează contul…" />
    </AuthForm>
  );
}
