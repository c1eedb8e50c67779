// /auth/google-complete and /auth/desktop: the service hands the browser sign-in token back to this page.
import { useEffect, useRef, useState } from 'react';
import { Link, useNavigate } from 'react-router-dom';
import { errorMessage } from '../api';
import { readCompletionToken } from './auth.logic';
import { AuthCard, AuthShell } from './AuthLayout';
import { signInWithToken } from './completion';
import { SIGNED_IN, emit } from '../shell/stores/events';

// The token is read once and the address cleaned at once, before anything else runs.
let carried: string | null = null;

export default function BrowserSignInComplete() {
  const navigate = useNavigate();
  const [failure, setFailure] = useState<string | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    const fromAddress = readCompletionToken(window.location.hash, window.location.search);
    if (fromAddress) carried = fromAddress;
    const token = carried;
    if (window.location.hash || window.location.search) {
      window.history.replaceState(window.history.state, '', window.location.pathname);
    }
    if (!token) {
      setFailure('Lipsește token-ul de conectare.');
      return;
    }
    signInWithToken(token).then(
      () => {
        carried = null;
        emit(SIGNED_IN);
        navigate('/dashboard', { replace: true });
      },
      (e: unknown) => {
        carried = null;
        setFailure(errorMessage(e, 'Conectarea nu a reușit.'));
      },
    );
  }, [navigate]);

  return (
    <AuthShell>
      <AuthCard title={failure ? 'Conectarea nu a reușit' : 'Te conectăm…'}>
        {failure ? (
          <>
            <div className="dv-inline dv-inline--danger" role="alert">
              <div>{failure}</div>
            </div>
            <Link className="dv-btn dv-btn--primary dv-btn--lg" to="/login">
              Înapoi la conectare
            </Link>
          </>
        ) : (
          <div className="dv-auth-center">
            <span className="dv-auth-spinner dv-auth-spinner--lg" aria-hidden="true" />
          </div>
        )}
      </AuthCard>
    </AuthShell>
  );
}
