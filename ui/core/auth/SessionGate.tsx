// Root of the interface before any screen: restores a stored session, listens for the
// browser-sign-in hand-over in the window, and shows only the logo until it is done.
import { useCallback, useEffect, useRef, useState, type ReactNode } from 'react';
import { ApiError, errorMessage, session } from '../api';
import { isDesktopHost, onHostEvent } from '../host';
import { appContext, setLogoutHandler } from '../shell/stores/appContext';
import { SIGNED_IN, emit } from '../shell/stores/events';
import { toast } from '../toolkit';
import { logout } from './auth.data';
import { AuthCard, AuthLogo, AuthShell } from './AuthLayout';
import { googleFailureText, replaceLocation, signInWithToken, signOutEverywhere } from './completion';

setLogoutHandler(logout);

type Phase = { kind: 'restoring' } | { kind: 'offline'; message: string } | { kind: 'ready' };

// A newer forwarded token supersedes one still being completed: the older outcome is dropped,
// so a slow earlier sign-in can neither navigate nor report a failure caused by the newer one.
let hostSignIns = 0;

/** Completes the window's Google sign-in with the token the host forwarded. */
export async function completeHostSignIn(payload: unknown): Promise<void> {
  const token = typeof payload === 'string' ? payload : null;
  if (!token) return;
  const attempt = ++hostSignIns;
  try {
    await signInWithToken(token);
    if (attempt !== hostSignIns) return;
    if (window.location.hash) window.history.replaceState(window.history.state, '', window.location.pathname + window.location.search);
    emit(SIGNED_IN);
    replaceLocation('/dashboard');
  } catch (error) {
    if (attempt !== hostSignIns) return;
    if (error instanceof ApiError && error.status === 401) {
      session.clear();
      appContext.clear();
    }
    toast.show({ title: 'Autentificare cu Google', description: googleFailureText(error), tone: 'danger' });
  }
}

export function SessionGate({ children }: { children?: ReactNode }) {
  const [phase, setPhase] = useState<Phase>(() => (session.token ? { kind: 'restoring' } : { kind: 'ready' }));
  const [retrying, setRetrying] = useState(false);
  const running = useRef(false);

  const restore = useCallback(async () => {
    if (running.current) return;
    running.current = true;
    try {
      if (session.token) await signInWithToken(session.token);
      setPhase({ kind: 'ready' });
    } catch (error) {
      if (error instanceof ApiError && error.status === 401) {
        session.clear();
        appContext.clear();
        setPhase({ kind: 'ready' });
      } else {
        setPhase({ kind: 'offline', message: errorMessage(error, 'Nu ne putem conecta la server.') });
      }
    } finally {
      running.current = false;
    }
  }, []);

  useEffect(() => {
    if (!isDesktopHost()) return undefined;
    return onHostEvent('domusvera://auth', (payload: unknown) => void completeHostSignIn(payload));
  }, []);

  useEffect(() => {
    if (session.token) void restore();
  }, [restore]);

  useEffect(() => {
    if (phase.kind === 'ready') appContext.setReady(true);
  }, [phase.kind]);

  if (phase.kind === 'ready') return <>{children}</>;
  if (phase.kind === 'restoring') {
    return (
      <AuthShell bare>
        <AuthLogo large />
      </AuthShell>
    );
  }
  const retry = async () => {
    setRetrying(true);
    await restore();
    setRetrying(false);
  };
  return (
    <AuthShell>
      <AuthCard title="Nu ne putem conecta la server">
        <p className="dv-auth-text">{phase.message}</p>
        <p className="dv-auth-text dv-auth-muted">Sesiunea ta este păstrată; reîncearcă imediat ce conexiunea revine.</p>
        <div className="dv-auth-actions">
          <button type="button" className="dv-btn dv-btn--primary dv-btn--lg" disabled={retrying} onClick={() => void retry()}>
            {retrying ? 'Se reîncearcă…' : 'Reîncearcă'}
          </button>
          <button
            type="button"
            className="dv-btn dv-btn--lg"
            disabled={retrying}
            onClick={() => {
              signOutEverywhere();
              replaceLocation('/login');
              setPhase({ kind: 'ready' });
            }}
          >
            Deconectează-mă
          </button>
        </div>
      </AuthCard>
    </AuthShell>
  );
}

export default SessionGate;
