// The register's side panel: one bill's dates, how its total is made, the
// notes on carried balances, superseded rests and credit, its expense rows,
// the resident's paperless slip note and its PDF.
import type { ReactNode } from 'react';
import { formatDate, formatDateLong, formatMoney } from '../../core/format';
import { Badge, Button, Sheet, StatusPill } from '../../core/toolkit';
import { billStatusInfo } from '../_bills-shared/billStatus';
import { PaperlessBillNote } from '../_payments-shared/PaperlessBillNote';
import {
  broughtHint,
  creditText,
  explainTotal,
  lineViews,
  overdueText,
  rowsCountText,
  supersededText,
  type Bill,
  type BillRow,
} from './bills.logic';
import { sumLei } from '../_bills-shared/money';

interface Props {
  row: BillRow;
  bill: Bill;
  /** The full bill is still being read. */
  detailsLoading: boolean;
  staff: boolean;
  position: number;
  count: number;
  pdfBusy: boolean;
  onMove: (delta: number) => void;
  onClose: () => void;
  onPdf: () => void;
  onOpenDocument: (address: string) => void;
}

function Line({ label, amount, sign, hint, title, strong, tone }: {
  label: string; amount: number; sign?: '+' | '−'; hint?: string | null; title?: string; strong?: boolean; tone?: 'danger' | 'ok';
}) {
  const dim = Math.abs(amount) < 0.005;
  return (
    <li className={['bl-sum__line', dim && 'bl-sum__line--dim', strong && 'bl-sum__line--strong'].filter(Boolean).join(' ')}>
      <span className="bl-sum__sign" aria-hidden="true">{sign ?? ''}</span>
      <span className="bl-sum__label" title={title}>
        {label}
        {hint && <span className="bl-sum__hint">{hint}</span>}
      </span>
      <span className={['bl-sum__amount', tone && `bl-${tone}`].filter(Boolean).join(' ')}>{formatMoney(amount)}</span>
    </li>
  );
}

export function BillPanel({ row, bill, detailsLoading, staff, position, count, pdfBusy, onMove, onClose, onPdf, onOpenDocument }: Props) {
  const explanation = explainTotal(bill, staff);
  const overdue = overdueText(bill);
  const superseded = supersededText(bill);
  const credit = creditText(bill);
  const info = billStatusInfo(row.status);
  const views = lineViews(bill.lines ?? []);
  const place = [bill.building, bill.staircase ? `sc. ${bill.staircase}` : ''].filter(Boolean).join(' · ');

  let rowsBody: ReactNode;
  if (views.length === 0) {
    rowsBody = <p className="bl-dim">{detailsLoading ? 'Se aduc detaliile…' : 'Lista nu are rânduri de cheltuieli detaliate.'}</p>;
  } else {
    rowsBody = (
      <>
        <ul className="bl-rows">
          {views.map(({ line, chip, detail, ofInvoice }) => (
            <li key={line.id || line.description} className="bl-row">
              <div className="bl-row__main">
                <span className="bl-row__title">
                  {line.description}
                  {chip && <Badge>{chip}</Badge>}
                </span>
                <span className="bl-row__meta">
                  {[detail, line.providerName, line.invoiceNumber ? `fact. ${line.invoiceNumber}` : '', ofInvoice ?? ''].filter(Boolean).join(' · ')}
                </span>
                {line.documentUrl && (
                  <button type="button" className="bl-link" title="Deschide factura furnizorului (PDF)" onClick={() => onOpenDocument(line.documentUrl)}>
                    Vezi factura ↗
                  </button>
                )}
              </div>
              <span className="bl-row__amount">{formatMoney(line.amount)}</span>
            </li>
          ))}
        </ul>
        <div className="bl-rows__foot">
          <span>Cheltuielile lunii</span>
          <strong>{formatMoney(sumLei(views.map((v) => v.line.amount)))}</strong>
        </div>
      </>
    );
  }

  return (
    <Sheet
      open
      onClose={onClose}
      width={520}
      title="Listă de plată"
      subtitle={`Ap. ${bill.number} · ${bill.periodLabel}`}
      footer={
        <div className="bl-panel__foot">
          <span className="bl-dim">Lista {position + 1} din {count}</span>
          <Button size="sm" loading={pdfBusy} onClick={onPdf}>Deschide PDF-ul</Button>
        </div>
      }
    >
      <div className="bl-panel" aria-label="Detaliu listă de plată">
        <div className="bl-panel__head">
          <StatusPill label={info.label} tone={info.tone} />
          {place && <span className="bl-dim">{place}</span>}
        </div>
        <div className="bl-panel__nav">
          <Button size="sm" variant="ghost" disabled={position <= 0} onClick={() => onMove(-1)}>Lista precedentă (↑)</Button>
          <Button size="sm" variant="ghost" disabled={position >= count - 1} onClick={() => onMove(1)}>Lista următoare (↓)</Button>
          <Button size="sm" variant="ghost" onClick={onClose}>Închide (Esc)</Button>
        </div>
        <dl className="bl-facts">
          <dt>Emisă</dt>
          <dd>{formatDate(bill.issueDate || null)}</dd>
          <dt>Scadentă</dt>
          <dd className={row.overdue ? 'bl-danger' : undefined}>{formatDateLong(bill.dueDate || null)}</dd>
        </dl>
        {overdue && <p className="bl-danger bl-note">{overdue}</p>}

        <h3 className="bl-h">Cum se face totalul</h3>
        <ul className="bl-sum">
          <Line label="Cheltuielile lunii" amount={bill.totalAmount} />
          <Line
            label="Fond de reparații"
            sign="+"
            amount={bill.repairFund}
            title="Sumă strânsă lunar pentru întreținerea și reparațiile părților comune (acoperiș, fațadă, instalații)."
          />
          <Line
            label="Fond de rulment"
            sign="+"
            amount={bill.rollingFund}
            title="Rezerva de numerar pentru plățile curente; acoperă golurile de încasare de la o lună la alta."
          />
          <Line label="Restanță reportată" sign="+" amount={bill.brought} hint={broughtHint(bill, explanation.informative)} />
          <Line label="Penalizări" sign="+" amount={bill.penalties} />
          <Line label="Total de plată" amount={bill.totalDue} strong />
          <Line label="Încasat" sign="−" amount={bill.totalPaid} />
          <Line label="Rest de plată" amount={bill.payable} strong tone={bill.payable > 0.005 ? 'danger' : 'ok'} />
        </ul>
        {explanation.note && <p className="bl-note bl-note--info">{explanation.note}</p>}
        {explanation.mismatch && <p className="bl-note bl-note--warn">{explanation.mismatch}</p>}
        {superseded && <p className="bl-note bl-note--info">{superseded}</p>}
        {credit && <p className="bl-note bl-note--ok">{credit}</p>}

        <h3 className="bl-h">
          Rânduri de cheltuieli
          <span className="bl-dim">
            {rowsCountText(views.length)}
            {detailsLoading ? ' · se aduc detaliile…' : ''}
          </span>
        </h3>
        {rowsBody}
        {!staff && <PaperlessBillNote apartmentNumber={bill.number} slipBillId={bill.id} />}
      </div>
    </Sheet>
  );
}
