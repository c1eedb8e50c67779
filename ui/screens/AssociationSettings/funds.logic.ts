// The association's funds as the funds tab edits them: reading, the checks before saving and the body.
import { parseAmount } from '../../core/format/parse';

export const FUND_METHODS = [
  { value: 'per_share', label: 'Pe cota-parte indiviză' },
  { value: 'per_apartment', label: 'Pe apartament (sumă egală)' },
] as const;

type Raw = Record<string, unknown>;

function obj(v: unknown): Raw {
  return v && typeof v === 'object' && !Array.isArray(v) ? (v as Raw) : {};
}

function text(v: unknown): string {
  return v === null || v === undefined ? '' : String(v).trim();
}

function amountText(v: unknown): string {
  const n = typeof v === 'number' ? v : typeof v === 'string' ? Number(v) : NaN;
  return Number.isFinite(n) && n !== 0 ? String(n).replace('.', ',') : '';
}

export interface FundDraft {
  key: string | null;
  name: string;
  enabled: boolean;
  method: string;
  amount: string;
  decisionDate: string;
  decisionNumber: string;
}

export interface FundsDraft {
  repair: FundDraft;
  rolling: FundDraft;
  custom: FundDraft[];
}

export interface FundsHint {
  rollingMonthly: number;
  repairNote: string;
  rollingNote: string;
  customNote: string;
}

function readFund(raw: unknown, defaultMethod: string, amountKey: string): FundDraft {
  const f = obj(raw);
  const method = text(f.method);
  return {
    key: text(f.key) || null,
    name: text(f.name),
    enabled: f.enabled === true,
    method: method === 'per_share' || method === 'per_apartment' ? method : defaultMethod,
    amount: amountText(f[amountKey] ?? f.amount),
    decisionDate: text(f.ag_decision_date),
    decisionNumber: text(f.ag_decision_number),
  };
}

export function readFunds(raw: unknown): { draft: FundsDraft; hint: FundsHint } {
  const r = obj(raw);
  const funds = obj(r.funds);
  const hint = obj(r.hint);
  const monthly = Number(hint.rolling_monthly);
  return {
    draft: {
      repair: readFund(funds.repair, 'per_share', 'annual_amount'),
      rolling: readFund(funds.rolling, 'per_apartment', 'amount'),
      custom: (Array.isArray(funds.custom) ? funds.custom : []).map((c) => readFund(c, 'per_apartment', 'amount')),
    },
    hint: {
      rollingMonthly: Number.isFinite(monthly) ? monthly : 0,
      repairNote: text(hint.repair_note),
      rollingNote: text(hint.rolling_note),
      customNote: text(hint.custom_note),
    },
  };
}

export function newCustomFund(): FundDraft {
  return { key: null, name: '', enabled: true, method: 'per_apartment', amount: '', decisionDate: '', decisionNumber: '' };
}

/** An amount typed for an enabled fund: a number of at least 0, read with parseAmount. */
export function amountProblem(f: FundDraft): string | null {
  if (!f.enabled) return null;
  const n = parseAmount(f.amount);
  return n === null || n < 0 ? 'Scrie o sumă de cel puțin 0 lei.' : null;
}

export function nameProblem(f: FundDraft): string | null {
  return f.enabled && f.name.trim() === '' ? 'Scrie numele fondului.' : null;
}

export function fundsValid(d: FundsDraft): boolean {
  return [d.repair, d.rolling, ...d.custom].every((f) => amountProblem(f) === null) && d.custom.every((f) => nameProblem(f) === null);
}

/** The repair fund's monthly share of its annual amount. */
export function monthlyShare(annual: string): number | null {
  const n = parseAmount(annual);
  return n === null ? null : Math.floor((n * 100) / 12) / 100;
}

function fundBody(f: FundDraft, annual: boolean) {
  const amount = parseAmount(f.amount) ?? 0;
  const body: Raw = {
    enabled: f.enabled,
    method: f.method,
    amount,
    ag_decision_date: f.decisionDate || null,
    ag_decision_number: f.decisionNumber.trim() || null,
  };
  if (annual) body.annual_amount = amount;
  return body;
}

export function fundsBody(d: FundsDraft) {
  return {
    funds: {
      repair: fundBody(d.repair, true),
      rolling: fundBody(d.rolling, false),
      custom: d.custom.map((f) => ({ ...fundBody(f, false), key: f.key, name: f.name.trim() })),
    },
  };
}
