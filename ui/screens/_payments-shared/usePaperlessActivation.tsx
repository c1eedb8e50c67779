// "Activează fluturașul online" shared by the home card and the bills note: the confirmation when the
// apartment is known, the settings tab otherwise.
import { useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { ConfirmDialog, toast } from '../../core/toolkit';
import { setPaperless, usePaperless } from './paperless.data';
import type { PaperlessEntry } from './paperless.logic';

export function usePaperlessActivation(entry: PaperlessEntry | null) {
  const navigate = useNavigate();
  const { busy } = usePaperless();
  const [asking, setAsking] = useState(false);
  const working = entry !== null && busy.has(entry.apartmentId);

  const start = () => {
    if (entry) setAsking(true);
    else navigate('/profile?tab=slips');
  };

  const confirm = async () => {
    if (!entry) return;
    const ok = await setPaperless([entry.apartmentId], true);
    setAsking(false);
    if (ok) toast('Fluturașul rămâne doar online', `Apartamentul ${entry.number}`);
  };

  const dialog = (
    <ConfirmDialog
      open={asking && entry !== null}
      title="Fluturașul doar online?"
      message={entry
        ? `Apartamentul ${entry.number} nu va mai fi inclus în fluturașii tipăriți. Fluturașul lunii îl găsești în Facturi și pe Acasă, iar opțiunea se schimbă oricând din Setările mele → Fluturași.`
        : undefined}
      confirmLabel="Activează"
      busy={working}
      onConfirm={() => void confirm()}
      onClose={() => setAsking(false)}
    />
  );
  return { start, dialog, working };
}
