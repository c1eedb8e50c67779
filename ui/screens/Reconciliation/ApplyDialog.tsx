// "Confirmă potrivirile sigure": the confirmation with the count and amount, then the apply loop with
// its progress; a failing call stops it and says what was recorded before.
import { useState } from 'react';
import { countWithDe, formatMoney } from '../../core/format';
import { Button, Dialog, InlineError, toast } from '../../core/toolkit';
import { applyRound } from './reconciliation.data';
import { applyLoop, progressText, type ApplyProgress } from './reconciliation.logic';

export interface ApplyDialogProps {
  statementId: string;
  count: number;
  amount: number;
  onClose: () => void;
}

export function ApplyDialog({ statementId, count, amount, onClose }: ApplyDialogProps) {
  const [progress, setProgress] = useState<ApplyProgress | null>(null);
  const [running, setRunning] = useState(false);
  const [stopped, setStopped] = useState<string | null>(null);

  const start = async () => {
    if (running) return;
    setRunning(true);
    let last: ApplyProgress = { applied: 0, failed: 0, remaining: count, errors: [], done: false };
    try {
      last = await applyLoop(() => applyRound(statementId), (p) => { last = p; setProgress(p); });
    } catch (error) {
      toast.error(error, 'Înregistrarea s-a oprit');
      setStopped(error instanceof Error ? error.message : String(error));
      setProgress({ ...last, done: true });
    } finally {
      setRunning(false);
      if (last.applied > 0) toast(`${countWithDe(last.applied, 'potrivire', 'potriviri')} ${last.applied === 1 ? 'înregistrată' : 'înregistrate'}`);
    }
  };

  const done = progress?.done === true;
  return (
    <Dialog
      open
      onClose={() => { if (!running) onClose(); }}
      title={done ? 'Gata' : 'Confirmi potrivirile sigure?'}
      footer={done ? <Button variant="primary" onClick={onClose}>Închide</Button> : <>
        <Button onClick={onClose} disabled={running}>Renunță</Button>
        <Button variant="primary" onClick={() => void start()} disabled={running || count === 0}>
          {running ? 'Se înregistrează…' : `Înregistrează ${countWithDe(count, 'potrivire', 'potriviri')}`}
        </Button>
      </>}
    >
      {!progress && <>
        <p>{`${countWithDe(count, 'linie', 'linii')}, ${formatMoney(amount)} lei. Încasările intră în lista apartamentului (chitanță sau confirmare de plată, după setările asociației); plățile marchează factura furnizorului ca achitată la data valutei din extras și se înregistrează în bancă.`}</p>
        <p className="rc-dim">Fiecare potrivire se poate desface ulterior (buton „Desface" sau tasta U).</p>
      </>}
      {progress && <p role="status">{progressText(progress)}</p>}
      {progress?.errors.map((e, i) => <InlineError key={i}>{e}</InlineError>)}
      {stopped && <InlineError>{stopped}</InlineError>}
    </Dialog>
  );
}
