// The detail panel of one provider invoice: badges, the pending bank confirmation and overdue notes,
// amounts, the invoice's facts, its distribution and its document.
import type { ReactNode } from 'react';
import { formatDate, formatDateLong, formatInteger, formatLei, formatPeriodShort, toNumber } from '../../core/format';
import { Badge, Button, Icon, Sheet } from '../../core/toolkit';
import {
  daysText,
  documentName,
  readInvoice,
  SERVER_STATUS_LABELS,
  type RawInvoice,
} from './providerInvoices.logic';
import { countWithDe } from '../../core/format';

export interface InvoiceDetailProps {
  invoice: RawInvoice;
  canWrite: boolean;
  onClose: () => void;
  onEdit: () => void;
  onDelete: () => void;
  onCancelPayment: () => void;
  onOpenDocument: () => void;
}

function Row({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="pi-detail__row">
      <dt>{label}</dt>
      <dd>{children}</dd>
    </div>
  );
}

export function InvoiceDetail({ invoice, canWrite, onClose, onEdit, onDelete, onCancelPayment, onOpenDocument }: InvoiceDetailProps) {
  const row = readInvoice(invoice);
  const months = Math.max(1, Math.trunc(toNumber(invoice.distribution_months)));
  const startYear = Number(invoice.distribution_start_year) || row.year || 0;
  const startMonth = Number(invoice.distribution_start_month) || row.month || 0;
  const pendingDays = Number(invoice.bank_confirmation_pending_days) || 0;
  const staircases = (invoice.staircase_names ?? []).filter(Boolean);
  const serverStatus = invoice.status ? SERVER_STATUS_LABELS[invoice.status] : undefined;
  const doc = documentName(invoice.document_path);

  return (
    <Sheet
      open
      onClose={onClose}
      title={row.providerName || '—'}
      subtitle={row.number}
      width={520}
      actions={
        <>
          {invoice.document_url && <Button size="sm" icon={<Icon name="file" />} onClick={onOpenDocument}>Deschide documentul</Button>}
          {canWrite && <Button size="sm" icon={<Icon name="edit" />} onClick={onEdit}>Editează</Button>}
          {canWrite && <Button size="sm" variant="danger" icon={<Icon name="trash" />} onClick={onDelete}>Șterge factura</Button>}
        </>
      }
    >
      <div className="pi-detail">
        <div className="pi-detail__badges">
          <Badge tone={row.tone}>{row.badge}</Badge>
          {serverStatus && <Badge tone="info">{serverStatus}</Badge>}
          {invoice.source === 'efactura' && <Badge tone="brand">din ANAF e-Factura</Badge>}
          {invoice.needs_review && <Badge tone="warn">Așteaptă verificare</Badge>}
          {invoice.is_on_hold && invoice.hold_until && <Badge tone="warn">Reținută până la {formatDate(invoice.hold_until)}</Badge>}
          {invoice.is_held && <Badge tone="warn">Reținută (nu se distribuie)</Badge>}
        </div>
        {row.bankPending && (
          <p className="pi-note pi-note--warn">
            Plata de {formatLei(invoice.bank_confirmation_pending_amount)} a fost trimisă
            {invoice.bank_confirmation_pending_since ? ` la ${formatDate(invoice.bank_confirmation_pending_since)}` : ''} (
            {daysText(pendingDays)}), dar nu apare încă în extrasul de cont. Factura rămâne datorată până la confirmarea din extras.
            {invoice.bank_confirmation_provider_payment_id != null && canWrite && (
              <Button size="sm" onClick={onCancelPayment}>Anulează plata trimisă</Button>
            )}
          </p>
        )}
        {row.overdue && row.daysToDue !== null && (
          <p className="pi-note pi-note--danger">
            Scadentă de {daysText(-row.daysToDue)}. Au rămas de plată {formatLei(row.rest)}.
          </p>
        )}
        <h4>Sume</h4>
        <dl>
          <Row label="Total facturat">{formatLei(row.total)}</Row>
          <Row label="Plătit">{formatLei(row.paid)}</Row>
          <Row label="Rest de plată">{formatLei(Math.max(0, row.rest))}</Row>
        </dl>
        <h4>Factura</h4>
        <dl>
          <Row label="Categorie">{row.categoryName || '—'}</Row>
          <Row label="Perioadă">{row.periodLabel}</Row>
          <Row label="Data emiterii">{row.issueDate ? formatDateLong(row.issueDate) : '—'}</Row>
          <Row label="Scadență">{row.dueDate ? formatDateLong(row.dueDate) : '—'}</Row>
          {invoice.currency && invoice.currency !== 'RON' && <Row label="Monedă">{invoice.currency}</Row>}
          <Row label="Scări">{staircases.length ? staircases.join(', ') : 'Toată asociația'}</Row>
          <Row label="Unități luate în calcul">{invoice.eligible_units ? formatInteger(invoice.eligible_units) : 'toate'}</Row>
        </dl>
        <h4>Repartizare</h4>
        <dl>
          {invoice.is_fully_distributed ? (
            <Row label="Stare"><Badge tone="ok">Repartizată integral</Badge></Row>
          ) : (
            <>
              <Row label="Repartizat">{formatLei(invoice.distributed_amount)}</Row>
              <Row label="Rămas de repartizat">{formatLei(invoice.remaining_to_distribute ?? row.total)}</Row>
            </>
          )}
          {months > 1 && (
            <>
              <Row label="Eșalonată pe">{countWithDe(months, 'lună', 'luni')}</Row>
              <Row label="Pe lună">{formatLei(invoice.monthly_distribution_amount)}</Row>
              <Row label="Începând cu">{startYear && startMonth ? formatPeriodShort(startYear, startMonth) : '—'}</Row>
            </>
          )}
        </dl>
        <h4>Document</h4>
        {invoice.document_url ? (
          <button type="button" className="pi-link" onClick={onOpenDocument}>Deschide documentul facturii{doc ? ` (${doc})` : ''}</button>
        ) : (
          <p className="pi-hint">Fără document atașat. Îl poți adăuga din „Editează”.</p>
        )}
        {invoice.notes && (
          <>
            <h4>Observații</h4>
            <p className="pi-notes">{invoice.notes}</p>
          </>
        )}
      </div>
    </Sheet>
  );
}
