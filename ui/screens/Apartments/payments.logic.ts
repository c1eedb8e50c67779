// The "Plăți și fonduri" tab without React: the four figures, each fund's first movements, the months
// table and what each payment covered, read from the service's payments overview.
import { formatDate, formatLei, formatMoney, formatMoneyOrDash, formatPeriod, toNumber } from '../../core/format';

export interface OverviewMovement {
  date?: string | null;
  type?: string | null;
  receipt_number?: string | null;
  amount?: number | string | null;
}

export interface OverviewFund {
  label?: string | null;
  contributed?: number | string | null;
  withdrawn?: number | string | null;
  balance?: number | string | null;
  movements?: OverviewMovement[] | null;
}

export interface OverviewMonth {
  period?: string | null;
  components?: Partial<Record<'intretinere' | 'restanta' | 'penalitati' | 'fond_reparatii' | 'fond_rulment', number | string | null>> | null;
  due?: number | string | null;
  paid?: number | string | null;
  remaining?: number | string | null;
}

export interface OverviewPayment {
  date?: string | null;
  amount?: number | string | null;
  refunded?: number | string | null;
  method_label?: string | null;
  receipt_number?: string | null;
  fund_label?: string | null;
  applied_to?: { period?: string | null; amount?: number | string | null }[] | null;
  advance?: number | string | null;
}

export interface PaymentsOverview {
  totals?: Partial<Record<'paid' | 'outstanding' | 'advance' | 'billed' | 'in_funds', number | string | null>> | null;
  funds?: OverviewFund[] | null;
  months?: OverviewMonth[] | null;
  payments?: OverviewPayment[] | null;
}

/** Amounts under half a ban count as nothing. */
const EPSILON = 0.005;

export interface Figure {
  label: string;
  value: string;
  hint?: string;
  tone: 'ok' | 'danger' | 'neutral';
}

export function overviewFigures(o: PaymentsOverview): Figure[] {
  const t = o.totals ?? {};
  const outstanding = toNumber(t.outstanding);
  const advance = toNumber(t.advance);
  return [
    { label: 'Total plătit', value: formatLei(t.paid), hint: 'plăți aplicate, fără restituiri', tone: 'ok' },
    {
      label: 'Restant acum',
      value: formatLei(outstanding),
      hint: advance > EPSILON ? `avans ${formatLei(advance)}` : undefined,
      tone: outstanding > EPSILON ? 'danger' : 'ok',
    },
    { label: 'Facturat (ultimele luni)', value: formatLei(t.billed), tone: 'neutral' },
    { label: 'Depus în fonduri', value: formatLei(t.in_funds), hint: 'rulment, reparații etc.', tone: 'neutral' },
  ];
}

/** "2026-02" → "Februarie 2026"; anything else is shown as it came. */
export function periodLabel(period: string | null | undefined): string {
  const m = /^(\d{4})-(\d{1,2})$/.exec(period ?? '');
  if (!m) return period ?? '—';
  const month = Number(m[2]);
  return month >= 1 && month <= 12 ? formatPeriod(Number(m[1]), month) : (period ?? '—');
}

/** A fund's first four movements as one line each: "12.02.2026 · depunere · chitanța 104" and the amount. */
export function movementLines(fund: OverviewFund): { text: string; amount: string }[] {
  return (fund.movements ?? []).slice(0, 4).map((m) => ({
    text:
      `${m.date ? formatDate(m.date) : '—'} · ${m.type === 'contribution' ? 'depunere' : 'retragere'}` +
      (m.receipt_number ? ` · chitanța ${m.receipt_number}` : ''),
    amount: formatLei(m.amount),
  }));
}

export interface MonthRow {
  key: string;
  label: string;
  cells: string[];  // Întreținere, Restanță, Penalități, F. reparații, F. rulment
  due: string;
  paid: string;
  rest: string;
  owing: boolean;
}

export function monthRows(o: PaymentsOverview): MonthRow[] {
  return (o.months ?? []).map((m, i) => {
    const c = m.components ?? {};
    const rest = toNumber(m.remaining);
    return {
      key: `${m.period ?? ''}-${i}`,
      label: periodLabel(m.period),
      cells: [c.intretinere, c.restanta, c.penalitati, c.fond_reparatii, c.fond_rulment].map((v) => formatMoneyOrDash(v)),
      due: formatMoney(m.due),
      paid: formatMoney(m.paid),
      rest: Math.abs(rest) < EPSILON ? '—' : formatMoney(rest),
      owing: rest > EPSILON,
    };
  });
}

/**
 * What a payment covered: "Ianuarie 2026 · 80,00 lei", then "avans 4,50 lei"; a receipt for one of the
 * association's own funds names the fund; "—" when none of these.
 */
export function coveredParts(p: OverviewPayment): string[] {
  if (p.fund_label) return [`${p.fund_label} · ${formatLei(p.amount)}`];
  const parts = (p.applied_to ?? [])
    .filter((a) => Math.abs(toNumber(a.amount)) >= EPSILON)
    .map((a) => `${periodLabel(a.period)} · ${formatLei(a.amount)}`);
  if (toNumber(p.advance) > EPSILON) parts.push(`avans ${formatLei(p.advance)}`);
  return parts.length > 0 ? parts : ['—'];
}

export function refundedNote(p: OverviewPayment): string | null {
  const refunded = toNumber(p.refunded);
  return refunded > EPSILON ? `restituit ${formatLei(refunded)}` : null;
}
