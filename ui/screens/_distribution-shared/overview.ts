// An expense of the month's distribution overview as the service sends it
// (an invoice's monthly share, split into its own lines or going whole to its
// column), and the simulation bodies that spread it over the apartments. The
// distribution screen and bill generation both read the overview through here,
// so the two always simulate an expense the same way.
import { toNumber } from '../../core/format';
import { isMethodCode } from './methods';

export type Mode = 'category' | 'lines';

export interface Line {
  id: string;
  categoryId: string;
  categoryName: string;
  amount: number;
  scopeType: string;
  scopeId: string;
  apartmentIds: string[];
  method: string;
  parameterKey: string;
  utilityTypeId: string;
  manual: Record<string, number>;
  description: string;
}

export interface Item {
  id: string;
  invoiceNumber: string;
  providerName: string;
  issueDate: string;
  dueDate: string;
  categoryId: string;
  categoryName: string;
  categoryMethod: string;
  isMultiMonth: boolean;
  monthlyAmount: number;
  amountTotal: number;
  distributed: number;
  remaining: number;
  mode: Mode;
  lines: Line[];
}

const text = (v: unknown): string => (v === null || v === undefined ? '' : String(v));
const num = (v: unknown): number => {
  const n = toNumber(v);
  return Number.isFinite(n) ? n : 0;
};

export function readLine(raw: Record<string, unknown>): Line {
  const manual: Record<string, number> = {};
  const m = raw.manual_amounts;
  if (m && typeof m === 'object') for (const [k, v] of Object.entries(m as Record<string, unknown>)) manual[k] = num(v);
  return {
    id: text(raw.id),
    categoryId: text(raw.category_id),
    categoryName: text(raw.category_name) || 'Coloană necunoscută',
    amount: num(raw.amount),
    scopeType: text(raw.scope_type) || 'association',
    scopeId: text(raw.scope_id),
    apartmentIds: Array.isArray(raw.scope_apartment_ids) ? raw.scope_apartment_ids.map(text) : [],
    method: text(raw.method) || 'per_apartment',
    parameterKey: text(raw.parameter_key),
    utilityTypeId: text(raw.utility_type_id),
    manual,
    description: text(raw.description),
  };
}

export function readItem(raw: Record<string, unknown>): Item {
  return {
    id: text(raw.id),
    invoiceNumber: text(raw.invoice_number) || '—',
    providerName: text(raw.provider_name) || 'Furnizor necunoscut',
    issueDate: text(raw.issue_date),
    dueDate: text(raw.due_date),
    categoryId: text(raw.category_id),
    categoryName: text(raw.category_name) || 'Fără cheltuială',
    categoryMethod: text(raw.category_method),
    isMultiMonth: raw.is_multi_month === true,
    monthlyAmount: num(raw.monthly_amount),
    amountTotal: num(raw.amount_total),
    distributed: num(raw.distributed),
    remaining: num(raw.remaining),
    mode: raw.mode === 'lines' ? 'lines' : 'category',
    lines: Array.isArray(raw.lines) ? raw.lines.map((l) => readLine(l as Record<string, unknown>)) : [],
  };
}

// ---- Simulation bodies and spreads ----

export type SimulationBody = Record<string, unknown>;

/** The simulation of one distribution line in the month; optional parts are sent only when set. */
export function lineSimulationBody(l: Line, year: number, month: number): SimulationBody {
  const body: SimulationBody = { category_id: l.categoryId, amount: l.amount, scope_type: l.scopeType };
  if (l.scopeId) body.scope_id = l.scopeId;
  body.method = l.method;
  if (l.apartmentIds.length > 0) body.scope_apartment_ids = l.apartmentIds;
  if (l.parameterKey) body.parameter_key = l.parameterKey;
  if (l.utilityTypeId) body.utility_type_id = l.utilityTypeId;
  if (Object.keys(l.manual).length > 0) body.manual_amounts = l.manual;
  body.period_year = year;
  body.period_month = month;
  return body;
}

/**
 * The simulation of a line-less expense: its whole monthly share over the
 * association with the column's method. The invoice goes with it so that a
 * spread the invoice keeps to some staircases is simulated as the lists charge it.
 */
export function categorySimulationBody(item: Item, method: string, year: number, month: number): SimulationBody {
  return {
    category_id: item.categoryId,
    amount: item.monthlyAmount,
    scope_type: 'association',
    method,
    invoice_id: item.id,
    period_year: year,
    period_month: month,
  };
}

/** The bodies whose answers make the expense's spread, or null when the spread cannot be computed here. */
export function simulationBodies(item: Item, year: number, month: number): SimulationBody[] | null {
  if (item.mode === 'category') {
    if (!item.categoryId || !isMethodCode(item.categoryMethod)) return null;
    return [categorySimulationBody(item, item.categoryMethod, year, month)];
  }
  if (item.lines.length === 0) return null;
  if (item.lines.some((l) => !l.categoryId || !isMethodCode(l.method))) return null;
  return item.lines.map((l) => lineSimulationBody(l, year, month));
}
