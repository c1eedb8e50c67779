// The bill statuses as the register and the online payment show them, and the
// fund a column lands in when the lists are generated.

export interface BillStatusInfo {
  label: string;
  /** Whether a rest on a bill of this status is still to be collected. */
  collectable: boolean;
  tone: 'neutral' | 'brand' | 'ok' | 'warn' | 'danger' | 'info';
}

export const BILL_STATUSES: Readonly<Record<string, BillStatusInfo>> = {
  generated: { label: 'Generată', collectable: true, tone: 'neutral' },
  sent: { label: 'Trimisă', collectable: true, tone: 'info' },
  open: { label: 'Deschisă', collectable: true, tone: 'info' },
  partial: { label: 'Parțial plătită', collectable: true, tone: 'warn' },
  partially_paid: { label: 'Parțial plătită', collectable: true, tone: 'warn' },
  overdue: { label: 'Restantă', collectable: true, tone: 'danger' },
  paid: { label: 'Plătită', collectable: false, tone: 'ok' },
  carried_forward: { label: 'Reportată', collectable: false, tone: 'neutral' },
  processing: { label: 'Plată în procesare', collectable: false, tone: 'brand' },
};

/** The statuses the register's filter offers, in this order. */
export const BILL_STATUS_FILTER = ['generated', 'sent', 'partially_paid', 'overdue', 'paid', 'carried_forward'] as const;

/** An unknown code shows itself and counts as not collectable. */
export function billStatusInfo(code: string): BillStatusInfo {
  return Object.prototype.hasOwnProperty.call(BILL_STATUSES, code)
    ? BILL_STATUSES[code]
    : { label: code, collectable: false, tone: 'neutral' };
}

export type Fund = 'repair' | 'rolling' | null;

/**
 * The fund of a column, from its name alone, as the service decides when it
 * generates the lists: a name with both words is a repair fund.
 */
export function fundOf(name: string | null | undefined): Fund {
  const n = (name ?? '').toLocaleLowerCase('ro');
  if (n.includes('fond repar') || n.includes('fond de repar')) return 'repair';
  if (n.includes('fond rul') || n.includes('fond de rul')) return 'rolling';
  return null;
}
