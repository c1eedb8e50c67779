// "Import rapid": a statement's incoming payments in one dialog. The file is read like an upload (the
// same file reopens its statement, nothing is booked twice), the service proposes a unit for each open
// incoming line, the safe ones start ticked, and the administrator or president confirms the ticked
// ones; the result says what was recorded and what was refused.
import { useRef, useState } from 'react';
import { countWithDe, formatDate, formatMoney } from '../../core/format';
import { Button, Checkbox, Dialog, EmptyState, ErrorState, InlineError, InlineNote, StatusPill, toast } from '../../core/toolkit';
import { confirmQuickImport, quickImport } from './reconciliation.data';
import { ScoreBar } from './LineDetail';
import {
  initialTicks,
  LINE_STATES,
  matchesNoun,
  quickDescription,
  quickResultText,
  quickToast,
  type QuickImport,
  type QuickResult,
} from './reconciliation.logic';

const QUICK_ACCEPT = '.csv,.txt,.xml,.sta,.mt940,.940,.swi,.camt';

export interface QuickImportDialogProps {
  canRecord: boolean;
  onClose: () => void;
  /** The statement the dialog read, opened in the classic view ("Vezi restul potrivirilor"). */
  onOpenStatement: (statementId: string) => void;
  /** Something was stored or recorded: the lists reload. */
  onChanged: () => void;
}

export function QuickImportDialog({ canRecord, onClose, onOpenStatement, onChanged }: QuickImportDialogProps) {
  const fileInput = useRef<HTMLInputElement>(null);
  const [reading, setReading] = useState(false);
  const [failed, setFailed] = useState<unknown>(null);
  const [answer, setAnswer] = useState<QuickImport | null>(null);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [confirming, setConfirming] = useState(false);
  const [result, setResult] = useState<QuickResult | null>(null);

  const pick = () => fileInput.current?.click();

  const onFile = async (file: File | undefined) => {
    if (!file || reading) return;
    setReading(true);
    setFailed(null);
    setResult(null);
    try {
      const a = await quickImport(file);
      setAnswer(a);
      setTicked(initialTicks(a.suggestions));
      onChanged();
      if (a.suggestions.length === 0) {
        toast.info('Nicio încasare de potrivit', 'Extrasul nu are încasări neînregistrate (sau toate sunt deja înregistrate).');
      }
    } catch (error) {
      setAnswer(null);
      setFailed(error);
    } finally {
      setReading(false);
    }
  };

  const confirm = async () => {
    if (!answer || !canRecord || confirming || ticked.size === 0) return;
    const matches = answer.suggestions
      .filter((s) => ticked.has(s.id) && s.match)
      .map((s) => ({ transactionId: s.id, apartmentId: s.match!.apartmentId }));
    setConfirming(true);
    try {
      const r = await confirmQuickImport(answer.statementId, matches);
      setResult(r);
      const ok = quickToast(r);
      if (ok) toast(ok);
      else toast.error(r.errors[0] ?? 'Verifică selecția.', 'Nu s-a înregistrat nicio încasare');
      onChanged();
    } catch (error) {
      toast.error(error, 'Nu am putut confirma potrivirile');
    } finally {
      setConfirming(false);
    }
  };

  const selectable = answer?.suggestions.filter((s) => s.match) ?? [];
  const allTicked = selectable.length > 0 && selectable.every((s) => ticked.has(s.id));
  const toggle = (id: string, on: boolean) => setTicked((t) => {
    const next = new Set(t);
    if (on) next.add(id); else next.delete(id);
    return next;
  });

  const fileField = (
    <input ref={fileInput} type="file" accept={QUICK_ACCEPT} hidden data-testid="quick-import-file"
      onChange={(e) => { const f = e.target.files?.[0]; e.target.value = ''; void onFile(f); }} />
  );
  const busy = reading || confirming;

  // The file step (also after a failure, with a retry that picks a file again).
  if (!answer) {
    return (
      <Dialog
        open
        onClose={() => { if (!busy) onClose(); }}
        title="Import rapid al extrasului"
        subtitle="Încarci un extras CSV/XML; DomusVera potrivește încasările cu listele de plată (sumă + apartament + perioadă) și îți propune potrivirile. Confirmi doar ce e sigur."
        width={560}
        footer={<Button onClick={onClose} disabled={busy}>Închide</Button>}
      >
        {fileField}
        {failed ? (
          <ErrorState title="Nu am putut importa extrasul" error={failed} retryLabel="Alege alt fișier" onRetry={pick} />
        ) : (
          <>
            <p>CSV sau XML de la bancă (BT, BCR, ING, Raiffeisen, CEC, Revolut, MT940, CAMT.053).</p>
            <Button variant="primary" onClick={pick} disabled={reading}>{reading ? 'Se citește extrasul…' : 'Alege fișierul'}</Button>
          </>
        )}
        {!canRecord && <InlineNote>Confirmarea (înregistrarea banilor) o face administratorul sau președintele.</InlineNote>}
      </Dialog>
    );
  }

  const empty = answer.suggestions.length === 0;
  return (
    <Dialog
      open
      onClose={() => { if (!busy) onClose(); }}
      title={`Potriviri sugerate — ${answer.fileName}`}
      subtitle={quickDescription(answer)}
      width={720}
      footer={<>
        <Button onClick={pick} disabled={busy}>Încarcă alt extras</Button>
        <Button onClick={onClose} disabled={busy}>Închide</Button>
        {canRecord && !empty && !result && (
          <Button variant="primary" onClick={() => void confirm()} disabled={busy || ticked.size === 0}>
            {confirming ? 'Se înregistrează…' : `Confirmă ${matchesNoun(ticked.size)}`}
          </Button>
        )}
      </>}
    >
      {fileField}
      {empty ? (
        <EmptyState title="Nicio încasare de potrivit" description="Extrasul nu are încasări neînregistrate. Verifică fluxul clasic pentru plățile către furnizori." />
      ) : result ? (
        <div className="rc-quick-result">
          <p role="status"><strong>{quickResultText(result)}</strong></p>
          {result.errors.map((e, i) => <InlineError key={i}>{e}</InlineError>)}
          <Button onClick={() => onOpenStatement(answer.statementId)}>Vezi restul potrivirilor</Button>
        </div>
      ) : (
        <>
          <div className="rc-quick-bar">
            <span>Bifează potrivirile pe care le confirmi.</span>
            {canRecord && selectable.length > 0 && (
              <Button size="sm" onClick={() => setTicked(allTicked ? new Set() : new Set(selectable.map((s) => s.id)))} disabled={busy}>
                {allTicked ? 'Deselectează tot' : 'Selectează tot'}
              </Button>
            )}
          </div>
          {!canRecord && <InlineNote>Doar administratorul poate confirma; poți vedea potrivirile, dar nu le poți înregistra.</InlineNote>}
          <ul className="rc-quick-list" aria-label="Potriviri sugerate">
            {answer.suggestions.map((s) => (
              <li key={s.id} className="rc-quick-item">
                <Checkbox
                  checked={ticked.has(s.id)}
                  disabled={!canRecord || !s.match || busy}
                  onChange={(on) => toggle(s.id, on)}
                  aria-label={`${formatDate(s.valueDate)} +${formatMoney(s.amount)} ${s.text}`}
                />
                <div className="rc-quick-main">
                  <div className="rc-quick-line">
                    <span className="rc-dim">{formatDate(s.valueDate)}</span>
                    <strong className="rc-quick-amount">{`+${formatMoney(s.amount)} ${s.currency === 'RON' ? 'lei' : s.currency}`}</strong>
                    <span className="rc-ellipsis">{s.text || '—'}</span>
                  </div>
                  {s.match ? (
                    <div className="rc-quick-line">
                      <StatusPill label={LINE_STATES[s.state].label} tone={LINE_STATES[s.state].tone} />
                      <span>{s.match.label}</span>
                      <ScoreBar score={s.match.score} confidence={s.match.confidence} />
                      {s.match.exact && <StatusPill label="sumă exactă" tone="ok" />}
                    </div>
                  ) : (
                    <div className="rc-quick-line">
                      <StatusPill label="Nepotrivit" tone="neutral" />
                      <span className="rc-dim">fără candidat — alege manual din fluxul clasic</span>
                    </div>
                  )}
                </div>
              </li>
            ))}
          </ul>
          <p className="rc-dim">{`${countWithDe(ticked.size, 'potrivire bifată', 'potriviri bifate')} din ${selectable.length}`}</p>
        </>
      )}
    </Dialog>
  );
}
