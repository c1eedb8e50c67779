// "Plătește online": the resident ticks the bills and the amount, the service starts a card payment,
// the processor's page is shown full-window inside a frame, and once the page reports its result the
// dialog asks the service until the payment is confirmed or refused. Closing from any state stops
// listening and waiting and tells the host that the payment page is gone.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { formatMoney } from '../../core/format';
import { externalUrl, setPaymentEmbed } from '../../core/host';
import { Button, Checkbox, Dialog, Field, Icon, Input, InlineNote, Skeleton, Spinner, toast, toneColor } from '../../core/toolkit';
import { fetchPaymentStatus, fetchPayableBillRows, initiatePayment } from './payments.data';
import {
  amountFieldText, CONFIRM_LIMIT_MS, CONFIRM_POLL_MS, initialTicks, OUTCOME_TEXT, outcomeOfStatus, payRefusal, readInitiate,
  readPageResult, readPayableBills, tickedBani, timeoutOutcome, typedBani, type Outcome, type PayableBill,
} from './payments.logic';
import './payments.css';

export interface OnlinePaymentDialogProps {
  open: boolean;
  /** The apartment whose bills are offered; all of the caller's when null. */
  apartmentId: string | null;
  onClose: () => void;
  /** The screen reads its bills again. */
  onPaid: () => void;
}

type Stage = 'selecting' | 'page' | 'confirming' | 'outcome';

export function OnlinePaymentDialog({ open, apartmentId, onClose, onPaid }: OnlinePaymentDialogProps) {
  const [bills, setBills] = useState<PayableBill[] | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [ticked, setTicked] = useState<Set<string>>(new Set());
  const [typed, setTyped] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  const [stage, setStage] = useState<Stage>('selecting');
  const [pageUrl, setPageUrl] = useState<string | null>(null);
  const [outcome, setOutcome] = useState<Outcome | null>(null);

  const frame = useRef<HTMLIFrameElement>(null);
  const paymentId = useRef<string | null>(null);
  const stopListening = useRef<(() => void) | null>(null);
  const stopWaiting = useRef<(() => void) | null>(null);
  const embedOn = useRef(false);
  const onPaidRef = useRef(onPaid);
  onPaidRef.current = onPaid;

  const embed = useCallback((active: boolean) => {
    embedOn.current = active;
    void setPaymentEmbed(active);
  }, []);

  /** Stops listening and waiting, and tells the host the page is gone. */
  const teardown = useCallback(() => {
    stopListening.current?.();
    stopListening.current = null;
    stopWaiting.current?.();
    stopWaiting.current = null;
    embed(false);
  }, [embed]);

  // A new opening starts from the list again; closing or leaving the screen tears everything down.
  useEffect(() => {
    if (!open) return undefined;
    setBills(null);
    setLoadFailed(false);
    setTicked(new Set());
    setTyped(null);
    setStage('selecting');
    setPageUrl(null);
    setOutcome(null);
    paymentId.current = null;
    const controller = new AbortController();
    fetchPayableBillRows(apartmentId, controller.signal).then(
      (rows) => {
        if (controller.signal.aborted) return;
        const list = readPayableBills(rows);
        setBills(list);
        setTicked(initialTicks(list));
      },
      () => { if (!controller.signal.aborted) setLoadFailed(true); },
    );
    return () => {
      controller.abort();
      teardown();
    };
  }, [open, apartmentId, teardown]);

  const totalBani = useMemo(() => tickedBani(bills ?? [], ticked), [bills, ticked]);
  const amountText = typed ?? amountFieldText(totalBani);
  const amountBani = typedBani(amountText);

  const closeAll = useCallback(() => {
    teardown();
    onClose();
    if (paymentId.current) onPaidRef.current();
  }, [teardown, onClose]);

  const finish = useCallback((end: Outcome) => {
    stopWaiting.current?.();
    stopWaiting.current = null;
    setOutcome(end);
    setStage('outcome');
    if (end !== 'failure') onPaidRef.current();
  }, []);

  const confirm = useCallback((pageSaidSuccess: boolean) => {
    const id = paymentId.current;
    setStage('confirming');
    if (!id) {
      finish(timeoutOutcome(pageSaidSuccess));
      return;
    }
    const started = Date.now();
    let timer = 0;
    const controller = new AbortController();
    const round = () => {
      timer = window.setTimeout(async () => {
        try {
          const end = outcomeOfStatus(await fetchPaymentStatus(id, controller.signal));
          if (controller.signal.aborted) return;
          if (end) return finish(end);
        } catch {
          if (controller.signal.aborted) return;
          // A failed question waits for the next round.
        }
        if (Date.now() - started >= CONFIRM_LIMIT_MS) finish(timeoutOutcome(pageSaidSuccess));
        else round();
      }, CONFIRM_POLL_MS);
    };
    round();
    stopWaiting.current = () => {
      window.clearTimeout(timer);
      controller.abort();
    };
  }, [finish]);

  const listen = useCallback(() => {
    const onMessage = (event: MessageEvent) => {
      const result = readPageResult(event, frame.current?.contentWindow ?? null);
      if (!result) return;
      stopListening.current?.();
      stopListening.current = null;
      if (!paymentId.current && result.paymentId) paymentId.current = result.paymentId;
      embed(false);
      setPageUrl(null);
      confirm(result.success);
    };
    window.addEventListener('message', onMessage);
    stopListening.current = () => window.removeEventListener('message', onMessage);
  }, [confirm, embed]);

  const pay = async () => {
    if (starting) return;
    const refusal = payRefusal(ticked.size, amountBani, totalBani);
    if (refusal) {
      toast.show({ title: refusal.title, description: refusal.message, tone: 'danger' });
      return;
    }
    setStarting(true);
    try {
      const answer = readInitiate(await initiatePayment([...ticked], amountBani / 100));
      const url = answer.pageUrl ? externalUrl(answer.pageUrl) : null;
      if (!url) throw new Error('Procesatorul de plăți nu a întors o adresă de plată.');
      paymentId.current = answer.paymentId;
      listen();
      embed(true);
      setPageUrl(url.href);
      setStage('page');
    } catch (e) {
      toast.show({ title: 'Nu am putut porni plata', description: errorMessage(e), tone: 'danger' });
    } finally {
      setStarting(false);
    }
  };

  const toggle = (id: string, on: boolean) => {
    setTicked((previous) => {
      const next = new Set(previous);
      if (on) next.add(id);
      else next.delete(id);
      return next;
    });
  };

  if (!open) return null;
  const canPay = ticked.size > 0 && amountBani > 0 && !starting;

  return (
    <>
      <Dialog
        open={stage === 'selecting'}
        onClose={closeAll}
        title="Plătește online"
        subtitle="Selectezi facturile și alegi suma — totală sau parțială."
        width={520}
        footer={
          <>
            <span className="op-due">De plătit: <strong>{formatMoney(amountBani / 100)}</strong></span>
            <Button variant="ghost" onClick={closeAll}>Renunță</Button>
            <Button variant="primary" disabled={!canPay} loading={starting} onClick={() => void pay()}>Plătește</Button>
          </>
        }
      >
        {loadFailed ? (
          <InlineNote tone="warn">Nu am putut încărca facturile. Încearcă din nou.</InlineNote>
        ) : bills === null ? (
          <Skeleton height={120} />
        ) : bills.length === 0 ? (
          <div className="op-empty">
            <Icon name="success" size={22} />
            <p className="op-empty__title">Nicio factură restantă</p>
            <p>Nu ai facturi neplătite de plătit online.</p>
          </div>
        ) : (
          <div className="op-form">
            <ul className="op-bills" aria-label="Facturi de plătit">
              {bills.map((b) => {
                const blocked = b.pending || b.coveredBy !== null;
                const tip = b.pending
                  ? 'Are o plată în procesare — așteaptă confirmarea băncii.'
                  : b.coveredBy !== null ? `Restul acestei liste e deja inclus în lista ${b.coveredBy}.` : undefined;
                return (
                  <li key={b.id} className={blocked ? 'op-bill op-bill--blocked' : 'op-bill'} title={tip}>
                    <Checkbox
                      checked={ticked.has(b.id)}
                      disabled={blocked}
                      onChange={(on) => toggle(b.id, on)}
                      label={<span className={b.coveredBy !== null ? 'op-struck' : undefined}>{b.label}</span>}
                    />
                    <span className="op-bill__side">
                      {b.pending && <span className="op-bill__note" style={{ color: toneColor('info') }}>Plată în procesare</span>}
                      {b.coveredBy !== null && <span className="op-bill__note">Inclusă în lista {b.coveredBy}</span>}
                      <span className="op-bill__amount">{formatMoney(b.bani / 100)} lei</span>
                    </span>
                  </li>
                );
              })}
            </ul>
            <Field label="Suma de plătit" htmlFor="op-amount" hint="Suma e precompletată cu totalul facturilor bifate. O poți scădea pentru o plată parțială.">
              <Input id="op-amount" numeric placeholder="0,00" value={amountText} onChange={(e) => setTyped(e.target.value)} />
            </Field>
          </div>
        )}
      </Dialog>

      {stage === 'page' && pageUrl && (
        <div className="op-page" role="dialog" aria-modal="true" aria-label="Plată prin EuPlătesc">
          <header className="op-page__head">
            <strong>Plată prin EuPlătesc</strong>
            {/* The only way back from a full-window page: a plain button, not a faint one. */}
            <Button onClick={closeAll}>Închide</Button>
          </header>
          <iframe
            ref={frame}
            className="op-page__frame"
            title="Plată EuPlătesc"
            src={pageUrl}
            allow="payment; publickey-credentials-get; clipboard-write"
            referrerPolicy="strict-origin-when-cross-origin"
          />
        </div>
      )}

      {stage === 'confirming' && (
        <div className="op-overlay" role="alertdialog" aria-modal="true" aria-label="Se confirmă plata…">
          <div className="op-overlay__box">
            <Spinner />
            <p className="op-overlay__title">Se confirmă plata…</p>
            <p>Așteptăm confirmarea băncii. Durează de obicei câteva secunde; nu închide aplicația.</p>
            <Button variant="ghost" onClick={closeAll}>Continuă în fundal</Button>
          </div>
        </div>
      )}

      <Dialog
        open={stage === 'outcome' && outcome !== null}
        onClose={closeAll}
        title={outcome ? OUTCOME_TEXT[outcome].title : ''}
        tone={outcome ? OUTCOME_TEXT[outcome].tone : 'neutral'}
        width={440}
        footer={<Button variant="primary" onClick={closeAll}>Gata</Button>}
      >
        {outcome && <p className="op-outcome">{OUTCOME_TEXT[outcome].message}</p>}
      </Dialog>
    </>
  );
}
