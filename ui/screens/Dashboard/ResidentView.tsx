// The resident's view: the apartment's five figures, the maintenance of the last twelve months against
// the association's average, and the latest lists and payments.
import { useLoad } from '../../core/data';
import { formatDate, formatInteger, formatMoney } from '../../core/format';
import { EmptyState, Panel, Skeleton, StatCard, StatusPill, toneColor } from '../../core/toolkit';
import { LegendDot, PairedBars } from './charts';
import { fetchApartmentAnalysis } from './dashboard.data';
import { billStatus, readApartmentSeries, type ResidentSummary } from './dashboard.logic';

export function ResidentView({ summary, apartmentId, version }: { summary: ResidentSummary; apartmentId: string | null; version: number }) {
  const s = summary;
  const nothing = s.bills.length === 0 && s.payments.length === 0;
  return (
    <div className="dash-resident">
      <section aria-label="Apartamentul tău">
        <h2 className="dash-section-title">Apartamentul tău</h2>
        <div className="dash-figures dash-figures--five">
          <StatCard label="Sold curent" value={<span style={{ color: toneColor(s.balance > 0 ? 'danger' : 'ok') }}>{formatMoney(s.balance)}</span>} unit="lei" hint={s.balance > 0 ? 'de plată' : 'nu ai restanțe'} />
          <StatCard label="Credit disponibil" value={<span style={s.credit > 0 ? { color: toneColor('ok') } : undefined}>{formatMoney(s.credit)}</span>} unit="lei" hint="se scade din lista următoare" />
          <StatCard label="Liste neplătite" value={<span style={{ color: toneColor(s.unpaidBills > 0 ? 'warn' : 'ok') }}>{formatInteger(s.unpaidBills)}</span>} />
          <StatCard label="Persoane declarate" value={formatInteger(s.persons)} hint="pentru luna curentă" />
          <StatCard label="Mesaje necitite" value={<span style={s.unreadMessages > 0 ? { color: toneColor('info') } : undefined}>{formatInteger(s.unreadMessages)}</span>} />
        </div>
      </section>
      {apartmentId && <MonthlyPanel apartmentId={apartmentId} version={version} />}
      {nothing ? (
        <Panel>
          <EmptyState title="Încă nu ai liste de plată" description="Prima listă apare aici imediat ce administratorul o generează pentru luna în curs." />
        </Panel>
      ) : (
        <div className="dash-analyses">
          <Panel title="Ultimele liste de plată">
            {s.bills.length === 0 ? (
              <p className="dash-empty">Nicio listă emisă</p>
            ) : (
              <ul className="dash-rows">
                {s.bills.map((b) => {
                  const st = billStatus(b.status);
                  return (
                    <li key={b.id}>
                      <span className="dash-rows__main">
                        <strong>{b.period}</strong>
                        {b.dueDate && <span className="dash-dim">scadentă {formatDate(b.dueDate)}</span>}
                      </span>
                      <StatusPill label={st.label} tone={st.tone} />
                      <span className="dash-rows__amount">{formatMoney(b.amount)} lei</span>
                    </li>
                  );
                })}
              </ul>
            )}
          </Panel>
          <Panel title="Ultimele plăți">
            {s.payments.length === 0 ? (
              <p className="dash-empty">Nicio plată înregistrată</p>
            ) : (
              <ul className="dash-rows">
                {s.payments.map((p) => (
                  <li key={p.id}>
                    <span className="dash-rows__main">
                      <strong>{formatDate(p.paidAt)}</strong>
                      <span className="dash-dim">{p.method}</span>
                    </span>
                    <span className="dash-rows__amount">{formatMoney(p.amount)} lei</span>
                  </li>
                ))}
              </ul>
            )}
          </Panel>
        </div>
      )}
    </div>
  );
}

function MonthlyPanel({ apartmentId, version }: { apartmentId: string; version: number }) {
  const state = useLoad((signal) => fetchApartmentAnalysis(apartmentId, signal).then(readApartmentSeries), [apartmentId, version]);
  return (
    <Panel title="Întreținerea ta, lună de lună" subtitle="Ultimele douăsprezece luni, față de media asociației">
      {state.status === 'error' ? (
        <p className="dash-empty" role="alert">Analiza asta n-a putut fi calculată.</p>
      ) : !state.data ? (
        <Skeleton height={140} />
      ) : state.data.every((p) => p.amount === 0) ? (
        <p className="dash-empty">Încă nu ai liste de plată în ultimul an</p>
      ) : (
        <>
          <ul className="dash-legend">
            <li><LegendDot color="var(--border-strong)" />media asociației</li>
            <li><LegendDot tone="brand" />lista ta</li>
          </ul>
          <PairedBars
            label="Întreținerea ta față de media asociației"
            names={['media asociației', 'lista ta']}
            points={state.data.map((p) => ({ label: p.label, a: p.average, b: p.amount, hint: `plătit ${formatMoney(p.paid)} lei` }))}
          />
        </>
      )}
    </Panel>
  );
}
