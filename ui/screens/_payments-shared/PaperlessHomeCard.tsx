// The home screen's paperless card: the confirmation that the slip lives only online, or the
// invitation to choose it, put off for 45 days per association by "Nu acum".
import { useEffect, useState } from 'react';
import { readStored, writeStored } from '../../core/api';
import { useAppContext } from '../../core/shell/stores';
import { Button, Card, Icon, IconButton, toast } from '../../core/toolkit';
import { loadPaperless, openSlip, usePaperless } from './paperless.data';
import { chooseEntry, promoDismissed, PROMO_KEY, readDismissals, withDismissal } from './paperless.logic';
import { usePaperlessActivation } from './usePaperlessActivation';
import './payments.css';

export interface PaperlessHomeCardProps {
  /** The newest bill of the apartment, whose slip "Descarcă fluturașul" opens. */
  newest: { id: string; period: string } | null;
}

export function PaperlessHomeCard({ newest }: PaperlessHomeCardProps) {
  const ctx = useAppContext();
  const paperless = usePaperless();
  const [dismissals, setDismissals] = useState(() => readDismissals(readStored('local', PROMO_KEY)));
  const [downloading, setDownloading] = useState(false);
  const entry = chooseEntry(paperless.entries, null, ctx.apartmentId);
  const activation = usePaperlessActivation(entry);

  useEffect(() => {
    void loadPaperless();
  }, [ctx.tenantId]);

  if (paperless.status !== 'ready' || paperless.tenantId !== ctx.tenantId) return null;

  const download = async () => {
    if (!newest || downloading) return;
    setDownloading(true);
    try {
      await openSlip(newest.id);
    } catch (e) {
      toast.error(e);
    } finally {
      setDownloading(false);
    }
  };

  if (entry?.paperless) {
    return (
      <Card>
        <div className="pp-card">
          <Icon name="success" size={22} />
          <div className="pp-card__body">
            <p className="pp-card__title">Fluturașul tău e doar online</p>
            <p>{newest ? `Cel mai recent: ${newest.period}.` : 'Îl găsești aici imediat ce e emis.'}</p>
            {newest && (
              <div className="pp-card__actions">
                <Button size="sm" loading={downloading} onClick={() => void download()}>Descarcă fluturașul</Button>
              </div>
            )}
          </div>
        </div>
      </Card>
    );
  }

  const someOnPaper = paperless.entries.some((e) => !e.paperless);
  if (!someOnPaper || promoDismissed(dismissals, ctx.tenantId, Date.now())) return null;

  const dismiss = () => {
    const next = withDismissal(dismissals, ctx.tenantId, Date.now());
    writeStored('local', PROMO_KEY, JSON.stringify(next));
    setDismissals(next);
  };

  return (
    <Card>
      <div className="pp-card">
        <Icon name="inbox" size={22} />
        <div className="pp-card__body">
          <p className="pp-card__title">Fluturașul lunar, direct în cont</p>
          <p>Renunți la hârtie: fluturașul apare în cont imediat ce e emis și îl poți plăti cu cardul direct din aplicație.</p>
          <div className="pp-card__actions">
            <Button size="sm" variant="primary" loading={activation.working} onClick={activation.start}>Activează fluturașul online</Button>
          </div>
        </div>
        <IconButton icon={<Icon name="close" />} label="Nu acum" onClick={dismiss} />
      </div>
      {activation.dialog}
    </Card>
  );
}
