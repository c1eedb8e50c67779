// The per-apartment spread: apartment, basis and amount, with the allocated total.
import { formatMoney } from '../../core/format';
import type { Spread } from './distribution.logic';

export function SpreadGrid({ spread, dimmed = false }: { spread: Spread; dimmed?: boolean }) {
  if (spread.rows.length === 0) return <p className="ds-dim">Repartizarea n-a atins niciun apartament.</p>;
  return (
    <div className={`ds-spread${dimmed ? ' ds-spread--dim' : ''}`}>
      <table className="ds-table" aria-label="Sumele pe apartamente">
        <thead>
          <tr>
            <th>Apartament</th>
            <th>Baza de calcul</th>
            <th className="ds-num">Sumă</th>
          </tr>
        </thead>
        <tbody>
          {spread.rows.map((r) => (
            <tr key={r.apartmentId}>
              <td>Ap. {r.number}</td>
              <td className="ds-dim">{r.basis}</td>
              <td className="ds-num">{formatMoney(r.amount)}</td>
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr>
            <td colSpan={2}>Total</td>
            <td className="ds-num">{formatMoney(spread.allocated)}</td>
          </tr>
        </tfoot>
      </table>
    </div>
  );
}

export function CoverageBar({ total, covered, text, tone, badge }: { total: number; covered: number; text: string; tone: 'ok' | 'warn' | 'danger'; badge: string }) {
  const share = total > 0 ? Math.max(0, Math.min(1, covered / total)) : 0;
  return (
    <div className={`ds-coverage ds-coverage--${tone}`}>
      <div className="ds-coverage__bar"><span style={{ width: `${share * 100}%` }} /></div>
      <div className="ds-coverage__text">
        <span>{text}</span>
        <span className={`ds-badge ds-badge--${tone}`}>{badge}</span>
      </div>
    </div>
  );
}
