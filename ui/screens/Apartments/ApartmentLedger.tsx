// The "Fișa de cont" tab: the unit's ledger, the last 40 entries first, 40 more on demand.
import { useEffect, useState } from 'react';
import { formatDate, formatLei, formatMoney, toNumber } from '../../core/format';
import { Button, EmptyState, ErrorState, Spinner } from '../../core/toolkit';
import { fetchLedger, type Ledger } from './apartments.data';
import { amountIfAny, balanceTone, LEDGER_STEP, ledgerView } from './apartments.logic';

function toneClass(value: number): string {
  const tone = balanceTone(value);
  return tone === 'danger' ? 'apt-bal--debt' : tone === 'ok' ? 'apt-bal--credit' : 'apt-bal--settled';
}

export function ApartmentLedger({ apartmentId }: { apartmentId: string }) {
  const [ledger, setLedger] = useState<Ledger | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [shown, setShown] = useState(LEDGER_STEP);

  useEffect(() => {
    const ctrl = new AbortController();
    setLedger(null);
    setError(null);
    setShown(LEDGER_STEP);
    fetchLedger(apartmentId, ctrl.signal).then(
      (answer) => { if (!ctrl.signal.aborted) setLedger(answer ?? {}); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [apartmentId, attempt]);

  if (error) {
    return <ErrorState title="Nu am putut încărca fișa de cont" error={error} onRetry={() => setAttempt((n) => n + 1)} />;
  }
  if (!ledger) {
    return (
      <p role="status" style={{ display: 'flex', gap: 8, alignItems: 'center' }}>
        <Spinner /> Se încarcă fișa de cont…
      </p>
    );
  }
  const entries = ledger.entries ?? [];
  const closing = toNumber(ledger.closing_balance);
  const opening = toNumber(ledger.opening_balance);
  const view = ledgerView(entries, shown);

  return (
    <div className="apt-ledger">
      <div className="apt-ledger__sums">
        <div className="apt-ledger__sum">
          <span>Sold final</span>
          <strong className={toneClass(closing)}>{formatLei(closing)}</strong>
        </div>
        {Math.abs(opening) >= 0.005 && (
          <div className="apt-ledger__sum">
            <span>Sold inițial</span>
            <strong>{formatLei(opening)}</strong>
          </div>
        )}
      </div>
      {entries.length === 0 ? (
        <EmptyState
          title="Fișa de cont e goală"
          description="Apartamentul nu are nicio factură, chitanță sau corecție de sold înregistrată."
        />
      ) : (
        <>
          {view.moreLabel && (
            <div className="apt-ledger__more">
              <Button size="sm" variant="ghost" onClick={() => setShown((n) => n + LEDGER_STEP)}>{view.moreLabel}</Button>
            </div>
          )}
          <table aria-label="Fișa de cont">
            <colgroup>
              <col style={{ width: 92 }} />
              <col />
              <col style={{ width: 88 }} />
              <col style={{ width: 88 }} />
              <col style={{ width: 96 }} />
            </colgroup>
            <thead>
              <tr>
                <th>Data</th>
                <th>Descriere</th>
                <th className="num">Debit</th>
                <th className="num">Credit</th>
                <th className="num">Sold</th>
              </tr>
            </thead>
            <tbody>
              {view.visible.map((e, i) => (
                <tr key={`${view.rest + i}`}>
                  <td>{formatDate(e.date ?? '')}</td>
                  <td title={e.description ?? ''}>{e.description ?? ''}</td>
                  <td className="num">{amountIfAny(e.debit)}</td>
                  <td className="num">{amountIfAny(e.credit)}</td>
                  <td className="num">{formatMoney(e.balance)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      <p className="apt-note">
        Fișa cuprinde întreținerea lunară, penalizările, chitanțele și corecțiile de sold. Fondul de rulment și cel de
        reparații se urmăresc separat, deci soldul de aici poate să difere de cel din listă.
      </p>
    </div>
  );
}
