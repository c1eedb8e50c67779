// /privacy-consent: the service asks a signed-in user to accept the updated policies.
import { useRef, useState } from 'react';
import { Navigate, useNavigate } from 'react-router-dom';
import { ApiError, session } from '../api';
import { appContext, useAppContext } from '../shell/stores/appContext';
import { acceptPrivacy } from './auth.data';
import { authErrorMessage } from './auth.logic';
import { AuthCard, AuthShell, FormError } from './AuthLayout';
import { dataProtectionPolicyUrl, privacyPolicyUrl } from './config';
import { signOutEverywhere } from './completion';
import { PolicyLink } from './PolicyLink';

export default function PrivacyConsentPage() {
  const navigate = useNavigate();
  const { user } = useAppContext();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const busyRef = useRef(false);

  if (!session.token || !user) return <Navigate to="/login" replace />;

  const accept = async () => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setError(null);
    try {
      await acceptPrivacy();
      const current = appContext.get().user;
      if (current) appContext.setUser({ ...current, privacy_accepted: true });
      navigate('/dashboard', { replace: true });
      return;
    } catch (e) {
      setError(
        e instanceof ApiError
          ? authErrorMessage(e.status, e.body, 'Nu am putut înregistra acceptul. Încearcă din nou.')
          : 'Nu am putut înregistra acceptul.',
      );
    }
    busyRef.current = false;
    setBusy(false);
  };

  return (
    <AuthShell>
      <AuthCard title="Politica de confidențialitate">
        <p className="dv-auth-text">
          Am actualizat Politica de confidențialitate și Politica GDPR. Ca să continui în DomusVera, trebuie să le citești și să le accepți.
        </p>
        <ul className="dv-auth-policies">
          <li>
            <PolicyLink href={privacyPolicyUrl()}>Politica de confidențialitate</PolicyLink>
          </li>
          <li>
            <PolicyLink href={dataProtectionPolicyUrl()}>Politica GDPR</PolicyLink>
          </li>
        </ul>
        <FormError>{error}</FormError>
        <button type="button" className="dv-btn dv-btn--primary dv-btn--lg" disabled={busy} aria-busy={busy} onClick={() => void accept()}>
          {busy && <span className="dv-auth-spinner" aria-hidden="true" />}
          {busy ? 'Se salvează…' : 'Accept politicile'}
        </button>
        <button
          type="button"
          className="dv-auth-link dv-auth-small"
          disabled={busy}
          onClick={() => {
            signOutEverywhere();
            navigate('/login', { replace: true });
          }}
        >
          Nu accept — ieși din cont
        </button>
      </AuthCard>
    </AuthShell>
  );
}
