// The shell's invitation to turn on Web Push in a browser (never inside the desktop host).
import { useEffect, useState } from 'react';
import { isDesktopHost } from '../host';
import { appContext } from '../shell/stores/appContext';
import { readStorage, writeStorage } from '../shell/stores/store';
import { Button, toast } from '../toolkit';
import './notifications.css';
import { WPUSH_KEYS, currentWebPushProblem, enableWebPush, pushConfig, webPushOffered } from './webPush';

type Prompt = 'enable' | 'iphone' | null;

const IPHONE_ONLY = /iPhone|iPad|iPod/;

async function promptKind(): Promise<Prompt> {
  if (isDesktopHost() || readStorage('local', WPUSH_KEYS.bannerDismissed) === '1' || readStorage('local', WPUSH_KEYS.deviceId)) return null;
  if (!webPushOffered(await pushConfig())) return null;
  const problem = currentWebPushProblem();
  if (!problem) return typeof Notification !== 'undefined' && Notification.permission === 'default' ? 'enable' : null;
  return IPHONE_ONLY.test(navigator.userAgent) && problem.startsWith('Pe iPhone/iPad') ? 'iphone' : null;
}

export function WebPushPrompt() {
  const [kind, setKind] = useState<Prompt>(null);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    let live = true;
    void promptKind().then((k) => live && setKind(k), () => undefined);
    return () => {
      live = false;
    };
  }, []);
  if (!kind) return null;
  const dismiss = () => {
    writeStorage('local', WPUSH_KEYS.bannerDismissed, '1');
    setKind(null);
  };
  const enable = async () => {
    setBusy(true);
    try {
      await enableWebPush(appContext.get().tenantId);
      toast.ok('Notificările sunt active');
    } catch (e) {
      toast.warn('Nu am putut activa notificările', e instanceof Error ? e.message : undefined);
    } finally {
      setBusy(false);
      dismiss();
    }
  };
  return (
    <div className="dv-wpush" role="region" aria-label="Notificări în browser">
      <span>
        {kind === 'iphone'
          ? 'Vrei notificări pe iPhone? Adaugă aplicația pe ecranul principal (Distribuie › Adaugă pe ecranul principal), apoi activează-le din Setările mele.'
          : 'Vrei să afli imediat despre facturi, plăți și anunțuri?'}
      </span>
      <span className="dv-wpush__actions">
        {kind === 'enable' && (
          <Button size="sm" variant="primary" disabled={busy} onClick={() => void enable()}>
            Activează
          </Button>
        )}
        <Button size="sm" variant="ghost" disabled={busy} onClick={dismiss}>
          Nu acum
        </Button>
      </span>
    </div>
  );
}
