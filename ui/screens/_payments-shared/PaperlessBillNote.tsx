// The bills screen's note about the paperless slip of one apartment.
import { useEffect, useState } from 'react';
import { useAppContext } from '../../core/shell/stores';
import { Button, toast } from '../../core/toolkit';
import { loadPaperless, openSlip, usePaperless } from './paperless.data';
import { chooseEntry } from './paperless.logic';
import { usePaperlessActivation } from './usePaperlessActivation';
import './payments.css';

export interface PaperlessBillNoteProps {
  apartmentNumber: string | null;
  /** The bill whose slip "Descarcă fluturașul" opens; no button without one. */
  slipBillId?: string | null;
}

export function PaperlessBillNote({ apartmentNumber, slipBillId }: PaperlessBillNoteProps) {
  const ctx = useAppContext();
  const state = usePaperless();
  const [downloading, setDownloading] = useState(false);
  const entry = chooseEntry(state.entries, apartmentNumber, ctx.apartmentId);
  const activation = usePaperlessActivation(entry);

  useEffect(() => {
    void loadPaperless();
  }, [ctx.tenantId]);

  if (state.status !== 'ready' || state.tenantId !== ctx.tenantId || state.entries.length === 0) return null;

  const download = async () => {
    if (!slipBillId || downloading) return;
    setDownloading(true);
    try {
      await openSlip(slipBillId);
    } catch (e) {
      toast.error(e);
    } finally {
      setDownloading(false);
    }
  };

  const number = entry?.number ?? apartmentNumber ?? '';
  if (entry?.paperless) {
    return (
      <div className="pp-note" role="note">
        <span>Apartamentul {number} primește fluturașul doar online.</span>
        {slipBillId && <Button size="sm" loading={downloading} onClick={() => void download()}>Descarcă fluturașul</Button>}
      </div>
    );
  }
  return (
    <div className="pp-note" role="note">
      <span>Poți primi fluturașul doar online, în cont, fără hârtie.</span>
      <Button size="sm" loading={activation.working} onClick={activation.start}>Activează fluturașul online</Button>
      {activation.dialog}
    </div>
  );
}
