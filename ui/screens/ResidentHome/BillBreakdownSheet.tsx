// The side sheet of one month: what the list asks, from past months, this month and already paid.
import { useLoad } from '../../core/data';
import { formatMoney } from '../../core/format';
import { ErrorState, Sheet, Skeleton } from '../../core/toolkit';
import { fetchBillBreakdown } from './residentHome.data';
import { readBreakdown, type BreakdownLine } from './residentHome.logic';

function Lines({ lines }: { lines: BreakdownLine[] }) {
  return (
    <ul className="rh-lines">
      {lines.map((l, i) => (
        <li key={i}><span>{l.name}</span><span className="rh-num">{formatMoney(l.amount)} lei</span></li>
      ))}
    </ul>
  );
}

export function BillBreakdownSheet({ billId, onClose }: { billId: string | null; onClose: () => void }) {
  const load = useLoad((signal) => (billId ? fetchBillBreakdown(billId, signal) : Promise.resolve(null)), [billId], { enabled: billId !== null });
  const data = load.status === 'ready' && load.data ? readBreakdown(load.data) : null;
  return (
    <Sheet open={billId !== null} onClose={onClose} title={data && !load.loading ? data.title : 'Lista de plată'}>
      {load.status === 'error' ? (
        <ErrorState title="Nu am putut deschide lista" error={load.error} onRetry={load.reload} />
      ) : !data || load.loading ? (
        <div className="rh-breakdown" aria-busy="true"><Skeleton height={36} width="50%" /><Skeleton height={80} /></div>
      ) : (
        <div className="rh-breakdown">
          <p className={data.settled ? 'rh-big rh-big--ok' : 'rh-big'}>
            {formatMoney(data.amount)} <span className="rh-big__unit">lei de plată</span>
          </p>
          {data.past && (
            <section>
              <h3 className="rh-section">Din lunile trecute</h3>
              <Lines lines={data.past} />
            </section>
          )}
          {data.month.length > 0 && (
            <section>
              <h3 className="rh-section">Luna asta</h3>
              <Lines lines={data.month} />
            </section>
          )}
          {data.paid !== null && (
            <ul className="rh-lines rh-dim">
              <li><span>Deja plătit</span><span className="rh-num">{formatMoney(-data.paid)} lei</span></li>
            </ul>
          )}
        </div>
      )}
    </Sheet>
  );
}
