// "Personal în lista lunii": the month's staff cost, gross plus the employer's
// contribution, shown beside the preview (it is not spread over apartments).
import { useNavigate } from 'react-router-dom';
import { formatMoney, formatMoneyOrDash } from '../../core/format';
import { Button, ErrorState, Panel, SkeletonTable } from '../../core/toolkit';
import type { Payroll } from './generateBills.logic';

export type PayrollState = { kind: 'loading' } | { kind: 'error'; error: unknown } | { kind: 'ready'; payroll: Payroll; hasPayroll: boolean };

export function PayrollPanel({ state, onRetry }: { state: PayrollState; onRetry: () => void }) {
  const navigate = useNavigate();
  if (state.kind === 'ready' && state.payroll.rows.length === 0) return null;
  let body;
  if (state.kind === 'loading') body = <SkeletonTable columns={4} rows={2} />;
  else if (state.kind === 'error') body = <ErrorState title="Nu am putut încărca personalul" error={state.error} onRetry={onRetry} />;
  else {
    const { payroll, hasPayroll } = state;
    body = (
      <div className="gb-payroll">
        <table className="gb-table">
          <thead>
            <tr><th>Nume</th><th className="gb-num">Brut</th><th className="gb-num">CAM 2,25%</th><th className="gb-num">În listă</th></tr>
          </thead>
          <tbody>
            {payroll.rows.map((r) => (
              <tr key={r.id}>
                <td>
                  <div>{r.name}</div>
                  <div className="gb-dim">{r.fromPayroll ? 'din statul lunii' : 'salariu din contract'} · CAM {formatMoneyOrDash(r.cam)}</div>
                </td>
                <td className="gb-num">{formatMoney(r.gross)}</td>
                <td className="gb-num">{formatMoneyOrDash(r.cam)}</td>
                <td className="gb-num">{formatMoney(r.total)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            <tr>
              <td>Total, lei</td>
              <td className="gb-num">{formatMoney(payroll.gross)}</td>
              <td className="gb-num">{formatMoney(payroll.cam)}</td>
              <td className="gb-num">{formatMoney(payroll.total)}</td>
            </tr>
          </tfoot>
        </table>
        {payroll.someFromContract && (
          <div className="gb-note gb-note--warn">
            <span>
              {hasPayroll
                ? 'Unii angajați încă folosesc salariul din contract. Regenerează statul ca să intre pontajul.'
                : 'Generează statul de plată înainte de liste, ca suma să țină cont de pontaj.'}
            </span>
            <Button size="sm" onClick={() => navigate('/admin/employees?tab=payroll')}>Deschide statul</Button>
          </div>
        )}
        {payroll.someFromContract && (
          <p className="gb-dim">Concediul fără plată și absențele scad brutul după salvarea pontajului și regenerarea statului.</p>
        )}
      </div>
    );
  }
  return (
    <Panel title="Personal în lista lunii" subtitle="Brut plus contribuția angajatorului. Previzualizarea pe apartamente nu include încă aceste sume.">
      {body}
    </Panel>
  );
}
