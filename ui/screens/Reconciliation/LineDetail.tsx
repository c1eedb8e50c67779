// The selected line's side panel: its facts, why it was (or was not) matched with each candidate's
// reasons and points, what a posted line recorded with its payment confirmations, and the line's
// actions (confirm, manual, split, ignore or restore, undo).
import { useState } from 'react';
import { formatDate, formatMoney } from '../../core/format';
import { saveBytes } from '../../core/host/files';
import { Button, ConfirmDialog, Field, Input, Panel, StatusPill, toast } from '../../core/toolkit';
import { confirmationPdf, undoLine } from './reconciliation.data';
import { confidenceOf, LINE_STATES, type Line } from './reconciliation.logic';

export function ScoreBar({ score, confidence }: { score: number; confidence: string | null }) {
  const c = confidenceOf(confidence);
  return (
    <span className="rc-score" title={`${c.label} (${score}/100)`} aria-label={`${c.label} (${score}/100)`}>
      <span className={`rc-score__fill rc-score__fill--${c.tone}`} style={{ width: `${Math.max(0, Math.min(100, score))}%` }} />
    </span>
  );
}

const SINGLED_OUT = new Set(['ambiguous', 'wrong_direction', 'conflict']);

export interface LineDetailProps {
  statementId: string;
  line: Line | null;
  canRecord: boolean;
  busy: boolean;
  onConfirm: (line: Line, candidate: number) => void;
  onAllocate: (line: Line, split: boolean) => void;
  onToggleIgnore: (line: Line) => void;
  onUndone: (line: Line) => void;
  setBusy: (busy: boolean) => void;
  /** The undo confirmation, opened here or by the U key on the grid. */
  undoing: boolean;
  setUndoing: (open: boolean) => void;
}

export function LineDetail({ statementId, line, canRecord, busy, onConfirm, onAllocate, onToggleIgnore, onUndone, setBusy, undoing, setUndoing }: LineDetailProps) {
  const [reason, setReason] = useState('');

  if (!line) {
    return (
      <Panel title="Detaliul liniei" className="rc-detail">
        <p className="rc-dim">Alege o linie ca să vezi de ce a fost (sau nu) potrivită.</p>
        <ul className="rc-keys">
          <li><kbd>↑</kbd> <kbd>↓</kbd> mută rândul</li>
          <li><kbd>Enter</kbd> confirmă</li>
          <li><kbd>M</kbd> manual</li>
          <li><kbd>I</kbd> ignoră</li>
        </ul>
      </Panel>
    );
  }

  const st = LINE_STATES[line.state];
  const open = line.state !== 'posted' && line.state !== 'ignored';
  const facts: [string, string][] = [
    ['Contrapartidă', line.counterparty], ['IBAN', line.iban], ['CIF', line.cif], ['Referință', line.reference], ['Detalii', line.details],
  ];

  const doUndo = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await undoLine(statementId, line.id, reason);
      toast('Potrivirea a fost desfăcută');
      setUndoing(false);
      setReason('');
      onUndone(line);
    } catch (error) {
      toast.error(error, 'Nu am putut desface potrivirea');
    } finally {
      setBusy(false);
    }
  };

  const download = async (id: string) => {
    try {
      await saveBytes(await confirmationPdf(id), `confirmare_plata_${id.slice(0, 8)}.pdf`);
      toast('Confirmarea de plată a fost salvată');
    } catch (error) {
      toast.error(error, 'Nu am putut descărca confirmarea');
    }
  };

  return (
    <Panel title="Detaliul liniei" className="rc-detail">
      <div className="rc-detail__head">
        <StatusPill label={st.label} tone={st.tone} />
        <strong className="rc-detail__amount">{`${line.out ? '−' : '+'}${formatMoney(line.amount)} ${line.currency === 'RON' ? 'lei' : line.currency}`}</strong>
        <span className="rc-dim">
          {`Data valutei ${formatDate(line.valueDate)}`}
          {line.bookingDate && line.bookingDate !== line.valueDate ? ` · înregistrată ${formatDate(line.bookingDate)}` : ''}
        </span>
      </div>
      <dl className="rc-facts">
        {facts.filter(([, v]) => v).map(([k, v]) => (<div key={k}><dt>{k}</dt><dd>{v}</dd></div>))}
      </dl>
      {line.note && <p className="rc-note">{line.note}</p>}

      {line.state === 'posted' ? (
        <>
          <p>
            {line.out ? 'Factura a fost marcată achitată la data valutei din extras.' : 'Plata a fost înregistrată în lista apartamentului.'}
            {line.appliedAuto ? ' Aplicată automat (potrivire exactă).' : ' Confirmată de un administrator.'}
          </p>
          {line.posted.filter((p) => p.confirmationId).map((p) => (
            <Button key={p.confirmationId} size="sm" onClick={() => void download(p.confirmationId!)}>
              {`Confirmarea de plată (${formatMoney(p.amount)} lei)`}
            </Button>
          ))}
          {canRecord && <div className="rc-actions"><Button variant="danger" onClick={() => setUndoing(true)} disabled={busy}>Desface potrivirea</Button></div>}
        </>
      ) : (
        <>
          <h4 className="rc-why">{`De ce ${line.candidates.length > 0 ? 'această potrivire' : 'nu am găsit o potrivire'}`}</h4>
          {line.candidates.length === 0 && (
            <ul className="rc-reasons">{line.reasons.map((r, i) => <li key={i}>{r.text}</li>)}</ul>
          )}
          {line.reasons.filter((r) => SINGLED_OUT.has(r.code)).map((r, i) => <p key={i} className="rc-note rc-note--warn">{r.text}</p>)}
          {line.candidates.map((c, i) => (
            <div key={i} className="rc-candidate">
              <div className="rc-candidate__head">
                <strong>{c.label}</strong>
                <ScoreBar score={c.score} confidence={c.confidence} />
                {c.exact && <StatusPill label="sumă exactă" tone="ok" />}
                {c.partial && <StatusPill label="parțial" tone="warn" />}
                {canRecord && open && (
                  <Button size="sm" variant={i === 0 ? 'primary' : 'secondary'} onClick={() => onConfirm(line, i)} disabled={busy}>Confirmă</Button>
                )}
              </div>
              <ul className="rc-reasons">
                {c.reasons.map((r, k) => (
                  <li key={k}><span className={r.points < 0 ? 'rc-points rc-points--neg' : 'rc-points'}>{r.points > 0 ? `+${r.points}` : String(r.points)}</span> {r.text}</li>
                ))}
              </ul>
              {c.allocations.length > 1 && (
                <p className="rc-dim">{`Se împarte pe ${c.allocations.length} facturi: ${c.allocations.map((a) => `${a.label} ${formatMoney(a.amount)}`).join(' · ')}`}</p>
              )}
            </div>
          ))}
          {line.out && line.candidates.length === 0 && (
            <p className="rc-note">Plată fără factură: dacă e o plată către un furnizor, adaugă mai întâi factura (sau IBAN-ul furnizorului) și apasă „Potrivește din nou”, ori potrivește manual.</p>
          )}
          <div className="rc-actions">
            {canRecord && open && <Button onClick={() => onAllocate(line, false)} disabled={busy}>Potrivește manual</Button>}
            {canRecord && open && <Button onClick={() => onAllocate(line, true)} disabled={busy}>Împarte</Button>}
            <Button onClick={() => onToggleIgnore(line)} disabled={busy}>{line.state === 'ignored' ? 'Restaurează' : 'Ignoră'}</Button>
          </div>
        </>
      )}
      <ConfirmDialog
        open={undoing && line.state === 'posted'}
        tone="danger"
        title="Desfaci potrivirea?"
        busy={busy}
        confirmLabel="Desfă potrivirea"
        onClose={() => setUndoing(false)}
        onConfirm={() => void doUndo()}
        message={<>
          <p>{line.out
            ? 'Factura se redeschide (restul de plată revine, „achitată la” dispare), iar ieșirea din bancă și nota contabilă se stornează. Linia revine în „De verificat".'
            : 'Plata se restituie: lista de plată se redeschide, chitanța sau confirmarea se anulează, iar intrarea din bancă se stornează. Linia revine în „De verificat".'}</p>
          <Field label="Motiv (opțional)">
            <Input value={reason} onChange={(e) => setReason(e.target.value)} placeholder="Ex.: potrivire greșită" />
          </Field>
        </>}
      />
    </Panel>
  );
}
