// The "Plăți și fonduri" tab: what the unit paid, still owes and put into the funds, month by month and
// payment by payment, as the service's payments overview tells it.
import { useEffect, useState } from 'react';
import { formatDate, formatLei, formatMoneyOrDash } from '../../core/format';
import { EmptyState, ErrorState, Spinner } from '../../core/toolkit';
import { fetchPaymentsOverview } from './apartments.data';
import { coveredParts, monthRows, movementLines, overviewFigures, refundedNote, type PaymentsOverview } from './payments.logic';

export function PaymentsTab({ apartmentId }: { apartmentId: string }) {
  const [overview, setOverview] = useState<PaymentsOverview | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    const ctrl = new AbortController();
    setOverview(null);
    setError(null);
    fetchPaymentsOverview(apartmentId, ctrl.signal).then(
      (answer) => { if (!ctrl.signal.aborted) setOverview(answer ?? {}); },
      (err) => { if (!ctrl.signal.aborted) setError(err); },
    );
    return () => ctrl.abort();
  }, [apartmentId, attempt]);

  if (error) {
    return <ErrorState title="Nu am putut încărca plățile" error={error} onRetry={() => setAttempt((n) => n + 1)} />;
  }
  if (!overview) {
    return (
      <p role="status" className="apt-pay__loading">
        <Spinner /> Se încarcă plățile…
      </p>
    );
  }
  const funds = overview.funds ?? [];
  const months = monthRows(overview);
  const payments = overview.payments ?? [];

  return (
    <div className="apt-pay">
      <div className="apt-pay__figures">
        {overviewFigures(overview).map((f) => (
          <div key={f.label} className="apt-pay__figure">
            <span>{f.label}</span>
            <strong className={f.tone === 'danger' ? 'apt-bal--debt' : f.tone === 'ok' ? 'apt-bal--credit' : undefined}>{f.value}</strong>
            {f.hint && <small>{f.hint}</small>}
          </div>
        ))}
      </div>

      <section aria-labelledby="apt-pay-funds">
        <h3 id="apt-pay-funds">Pe ce fonduri a plătit</h3>
        {funds.length === 0 ? (
          <p className="apt-note">Nu are contribuții înregistrate în fonduri.</p>
        ) : (
          <table aria-label="Fonduri">
            <thead>
              <tr>
                <th>Fond</th>
                <th className="num">Depus</th>
                <th className="num">Retras</th>
                <th className="num">Sold</th>
              </tr>
            </thead>
            {funds.map((fund, i) => (
              <tbody key={`${fund.label ?? ''}-${i}`}>
                <tr>
                  <td>{fund.label}</td>
                  <td className="num">{formatLei(fund.contributed)}</td>
                  <td className="num">{formatMoneyOrDash(fund.withdrawn)}</td>
                  <td className="num">{formatLei(fund.balance)}</td>
                </tr>
                {movementLines(fund).map((m, j) => (
                  <tr key={j} className="apt-pay__movement">
                    <td colSpan={3}>{m.text}</td>
                    <td className="num">{m.amount}</td>
                  </tr>
                ))}
              </tbody>
            ))}
          </table>
        )}
      </section>

      <section aria-labelledby="apt-pay-months">
        <h3 id="apt-pay-months">Pe luni: facturat și plătit</h3>
        {months.length === 0 ? (
          <EmptyState title="Nicio listă de plată" description="Apartamentul nu are liste generate." />
        ) : (
          <div className="apt-pay__scroll">
            <table aria-label="Pe luni: facturat și plătit" className="apt-pay__months">
              <thead>
                <tr>
                  <th>Luna</th>
                  <th className="num">Întreținere</th>
                  <th className="num">Restanță</th>
                  <th className="num">Penalități</th>
                  <th className="num">F. reparații</th>
                  <th className="num">F. rulment</th>
                  <th className="num">Total</th>
                  <th className="num">Plătit</th>
                  <th className="num">Rest</th>
                </tr>
              </thead>
              <tbody>
                {months.map((m) => (
                  <tr key={m.key}>
                    <td>{m.label}</td>
                    {m.cells.map((c, i) => <td key={i} className="num">{c}</td>)}
                    <td className="num">{m.due}</td>
                    <td className="num">{m.paid}</td>
                    <td className={`num${m.owing ? ' apt-bal--debt' : ''}`}>{m.rest}</td>
                  </tr>
                ))}
              </tbody>
            </table>
          </div>
        )}
      </section>

      <section aria-labelledby="apt-pay-payments">
        <h3 id="apt-pay-payments">Plăți</h3>
        {payments.length === 0 ? (
          <p className="apt-note">Nicio plată înregistrată.</p>
        ) : (
          <div className="apt-pay__scroll">
            <table aria-label="Plăți" className="apt-pay__payments">
              <thead>
                <tr>
                  <th>Data</th>
                  <th className="num">Suma</th>
                  <th>Metodă</th>
                  <th>Chitanță</th>
                  <th>A acoperit</th>
                </tr>
              </thead>
              <tbody>
                {payments.map((p, i) => {
                  const refunded = refundedNote(p);
                  return (
                    <tr key={i}>
                      <td>{p.date ? formatDate(p.date) : '—'}</td>
                      <td className="num">
                        {formatLei(p.amount)}
                        {refunded && <small className="apt-pay__refund">{refunded}</small>}
                      </td>
                      <td>{p.method_label ?? '—'}</td>
                      <td>{p.receipt_number || '—'}</td>
                      <td className="apt-pay__covered">
                        {coveredParts(p).map((part, j) => <span key={j}>{part}</span>)}
                      </td>
                    </tr>
                  );
                })}
              </tbody>
            </table>
          </div>
        )}
      </section>
    </div>
  );
}
