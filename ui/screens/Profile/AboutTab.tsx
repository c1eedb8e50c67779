// Tab "Despre": the program's version with the manual update check, the account with sign-out, help.
import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { dataProtectionPolicyUrl, privacyPolicyUrl } from '../../core/auth/config';
import { hostVersion, isDesktopHost, openExternal } from '../../core/host';
import { stopNotifications } from '../../core/notifications';
import { appContext } from '../../core/shell/stores/appContext';
import { permissions } from '../../core/shell/stores/permissions';
import { Button, Panel, toast } from '../../core/toolkit';
import { checkManually, installManually, updatesSupported, type UpdateHandle } from '../../core/updates';
import { SettingRow } from './ProfileParts';
import type { Me } from './profile.data';

/** The support address is configuration; this is the one the service's site publishes. */
export const SUPPORT_EMAIL = 'suport@domusvera.ro';

function DesktopSection() {
  const version = isDesktopHost() ? hostVersion() : '—';
  const [update, setUpdate] = useState<UpdateHandle | null>(null);
  const [busy, setBusy] = useState(false);
  const supported = updatesSupported();

  const check = async () => {
    setBusy(true);
    try {
      const found = await checkManually();
      setUpdate(found);
      if (!found) toast.ok('Ai ultima versiune', `DomusVera ${version}`);
    } catch (e) {
      toast.error(e, 'Nu am putut verifica actualizările');
    } finally {
      setBusy(false);
    }
  };

  const install = async () => {
    if (!update) return;
    setBusy(true);
    try {
      await installManually(update);
      toast.ok('Actualizarea e instalată', 'Repornește aplicația ca să o folosești.');
      setUpdate(null);
    } catch (e) {
      toast.error(e, 'Actualizarea nu a reușit');
    } finally {
      setBusy(false);
    }
  };

  return (
    <Panel title="DomusVera Desktop">
      <SettingRow
        title="Versiune"
        hint={update ? `Disponibilă: ${update.version}` : supported ? undefined : 'Actualizările se instalează doar în aplicația desktop.'}
      >
        <span className="dv-profile-version" data-testid="app-version">
          {version}
        </span>
        {supported &&
          (update ? (
            <Button variant="primary" disabled={busy} onClick={() => void install()}>
              Instalează {update.version}
            </Button>
          ) : (
            <Button variant="secondary" disabled={busy} onClick={() => void check()}>
              Caută actualizări
            </Button>
          ))}
      </SettingRow>
    </Panel>
  );
}

export function AboutTab({ me }: { me: Me }) {
  const navigate = useNavigate();
  const [signingOut, setSigningOut] = useState(false);
  const signOut = async () => {
    setSigningOut(true);
    permissions.reset();
    stopNotifications({ signedOut: true });
    try {
      await appContext.signOut();
    } finally {
      navigate('/login', { replace: true });
    }
  };
  return (
    <div className="dv-profile-stack">
      <DesktopSection />
      <Panel title="Cont">
        <SettingRow title="Cont" hint={me.user.email}>
          <Button variant="secondary" disabled={signingOut} onClick={() => void signOut()}>
            Deconectare
          </Button>
        </SettingRow>
      </Panel>
      <Panel title="Ajutor și documente">
        <SettingRow title="Suport" hint={SUPPORT_EMAIL}>
          <Button variant="secondary" onClick={() => void openExternal(`mailto:${SUPPORT_EMAIL}`)}>
            Scrie-ne
          </Button>
        </SettingRow>
        <SettingRow title="Politica de confidențialitate">
          <Button variant="ghost" onClick={() => void openExternal(privacyPolicyUrl())}>
            Deschide
          </Button>
        </SettingRow>
        <SettingRow title="Prelucrarea datelor (GDPR)">
          <Button variant="ghost" onClick={() => void openExternal(dataProtectionPolicyUrl())}>
            Deschide
          </Button>
        </SettingRow>
      </Panel>
    </div>
  );
}
