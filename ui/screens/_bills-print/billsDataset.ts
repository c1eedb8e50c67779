// The month's payment-list dataset the interface-built documents start from (one record per bill,
// matched to its apartment), the association's header, and the official documents' catalogue.
// Pure: answers in, records out.
import { compareApartmentNumbers, foldText, round2, toNumber } from '../../core/format';

export interface BillLine {
  category: string;
  description: string;
  quantity: number | null;
  unit: string;
  unitPrice: number | null;
  amount: number;
  invoice: string;
  invoiceTotal: number | null;
}

export interface BillRecord {
  id: string;
  apartment_id: string;
  apartment: string;
  building: string;
  staircase: string;
  owner: string;
  persons: number | null;
  paperless: boolean;
  surface: number | null;
  shares: number | null;
  cats: Record<string, number>;
  qty: Record<string, number>;
  lines: BillLine[];
  expenses: number;
  repairFund: number;
  rollingFund: number;
  carried: number;
  penalties: number;
  totalDue: number;
  monthTotal: number;
  payable: number;
  paid: number;
  remaining: number;
  status: string;
}

export interface BillsDataset {
  year: number;
  month: number;
  records: BillRecord[];
  categories: string[];
  units: Record<string, string>;
  issueDate: string | null;
  dueDate: string | null;
}

export interface AssociationHeader {
  name: string;
  cif: string;
  address: string;
  iban: string;
  bank: string;
  logoUrl: string;
}

type Obj = Record<string, unknown>;

const isObj = (v: unknown): v is Obj => v !== null && typeof v === 'object' && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === 'string' ? v.trim() : typeof v === 'number' ? String(v) : '');
const numberOrNull = (v: unknown): number | null => {
  if (v === null || v === undefined || v === '') return null;
  const n = toNumber(v);
  return Number.isFinite(n) ? n : null;
};
const amount = (v: unknown): number => {
  const n = toNumber(v);
  return Number.isFinite(n) ? n : 0;
};
const nameOf = (v: unknown): string => (isObj(v) ? text(v.name) : text(v));

export const OTHER_COLUMN = 'Alte cheltuieli';

/** Units that count people, areas, apartments or shares, never consumption. */
export function isConsumptionUnit(unit: string): boolean {
  const u = unit.trim().toLowerCase();
  if (u === '') return false;
  if (u.startsWith('pers') || u.startsWith('persoan') || u.startsWith('mp') || u.startsWith('cpi')) return false;
  if (u.startsWith('apart') || u.startsWith('propor')) return false;
  // "ap" as a whole word ("ap.", "ap"), not the start of "apă".
  if (/^ap(?![\p{L}\p{N}])/u.test(u)) return false;
  return true;
}

/** The current owners' names (at most two), else the last owner who moved out, else empty. */
export function ownerNames(residents: unknown): string {
  if (!Array.isArray(residents)) return '';
  const owners = residents.filter((r): r is Obj => isObj(r) && r.is_owner === true && text(r.name) !== '');
  const current = owners.filter((r) => !text(r.move_out_date));
  if (current.length > 0) return current.slice(0, 2).map((r) => text(r.name)).join(', ');
  let latest: Obj | null = null;
  for (const r of owners) if (!latest || text(r.move_out_date) > text(latest.move_out_date)) latest = r;
  return latest ? text(latest.name) : '';
}

const keyOf = (building: string, staircase: string, number: string) => `${building.trim()}|${staircase.trim()}|${number.trim()}`;

export function buildDataset(year: number, month: number, bills: unknown[], apartments: unknown[]): BillsDataset {
  const byKey = new Map<string, Obj>();
  for (const a of apartments) {
    if (!isObj(a)) continue;
    byKey.set(keyOf(nameOf(a.building), nameOf(a.staircase), text(a.number)), a);
  }
  const categories: string[] = [];
  const units: Record<string, string> = {};
  const records: BillRecord[] = [];
  for (const raw of bills) {
    if (!isObj(raw)) continue;
    const ap = isObj(raw.apartment) ? raw.apartment : {};
    const number = text(ap.number);
    const building = nameOf(ap.building);
    const staircase = nameOf(ap.staircase);
    const match = byKey.get(keyOf(building, staircase, number));
    const cats: Record<string, number> = {};
    const qty: Record<string, number> = {};
    const lines: BillLine[] = [];
    const items = (Array.isArray(raw.line_items) ? raw.line_items : []).filter(isObj);
    const sorted = items.map((item, i) => ({ item, i })).sort((x, y) => amount(x.item.sort_order) - amount(y.item.sort_order) || x.i - y.i);
    for (const { item } of sorted) {
      const column = text(item.category_name) || nameOf(item.category) || OTHER_COLUMN;
      if (!categories.includes(column)) categories.push(column);
      const value = amount(item.amount);
      cats[column] = round2((cats[column] ?? 0) + value);
      const quantity = numberOrNull(item.quantity);
      const unit = text(item.unit);
      if (quantity !== null && quantity !== 0 && isConsumptionUnit(unit)) {
        qty[column] = Math.round(((qty[column] ?? 0) + quantity) * 1000) / 1000;
        if (!(column in units)) units[column] = unit;
      }
      lines.push({
        category: column,
        description: text(item.description),
        quantity,
        unit,
        unitPrice: numberOrNull(item.unit_price),
        amount: value,
        invoice: text(item.invoice_number),
        invoiceTotal: numberOrNull(item.total_invoice_amount),
      });
    }
    const expenses = amount(raw.total_amount);
    const repairFund = amount(raw.repair_fund);
    const rollingFund = amount(raw.rolling_fund);
    const carried = amount(raw.balance_brought_forward);
    const penalties = amount(raw.penalties);
    const totalDue = amount(raw.total_due);
    const monthTotal = round2(expenses + repairFund + rollingFund);
    const payable = round2(Math.max(totalDue, monthTotal + carried + penalties));
    const paid = amount(raw.total_paid);
    records.push({
      id: text(raw.id),
      apartment_id: match ? text(match.id) : '',
      apartment: number,
      building,
      staircase,
      owner: match ? ownerNames(match.residents) : '',
      persons: match ? numberOrNull(match.person_count) : null,
      paperless: match ? match.paperless_slips === true : false,
      surface: match ? numberOrNull(match.surface_mp) : null,
      shares: match ? numberOrNull(match.shares) : null,
      cats,
      qty,
      lines,
      expenses,
      repairFund,
      rollingFund,
      carried,
      penalties,
      totalDue,
      monthTotal,
      payable,
      paid,
      remaining: round2(Math.max(0, payable - paid)),
      status: text(raw.status),
    });
  }
  records.sort((a, b) => compareApartmentNumbers(a.apartment, b.apartment));
  const first = bills.find(isObj);
  return {
    year,
    month,
    records,
    categories,
    units,
    issueDate: first ? text(first.issue_date) || null : null,
    dueDate: first ? text(first.due_date) || null : null,
  };
}

/** The header printed on the documents; the IBAN falls back to the primary account that has one. */
/** The street address, then the city and county unless the address already names them. */
function addressLine(address: string, city: string, county: string): string {
  const parts = [address];
  for (const part of [city, county]) {
    if (part === '') continue;
    const said = parts.some((p) => foldText(p).includes(foldText(part)));
    if (!said) parts.push(part);
  }
  return parts.filter(Boolean).join(', ');
}

export function buildHeader(tenant: unknown, accounts: unknown[] | null, fallbackName: string): AssociationHeader {
  const t = isObj(tenant) ? tenant : {};
  const header: AssociationHeader = {
    name: text(t.name) || fallbackName.trim() || 'Asociația de proprietari',
    cif: text(t.fiscal_code),
    address: addressLine(text(t.address), text(t.city), text(t.county)),
    iban: text(t.iban),
    bank: text(t.bank_name),
    logoUrl: text(t.logo_url),
  };
  if (!header.iban && accounts) {
    const withIban = accounts.filter((a): a is Obj => isObj(a) && text(a.iban) !== '');
    const pick = withIban.find((a) => a.is_primary === true) ?? withIban[0];
    if (pick) {
      header.iban = text(pick.iban);
      if (!header.bank) header.bank = text(pick.bank_name);
    }
  }
  return header;
}

export type OfficialKind = 'cheltuieli' | 'centralizator' | 'baza-calcul';

export interface OfficialDocument {
  value: OfficialKind;
  label: string;
  slug: string;
  layout: string;
  description: string;
}

export const OFFICIAL_DOCUMENTS: readonly OfficialDocument[] = [
  {
    value: 'cheltuieli',
    label: 'Cheltuieli',
    slug: 'cheltuieli',
    layout: 'A4 peisaj',
    description: 'Lista de plată pe scări, cu toate cifrele de repartizare, tarifele, scadența și penalizarea. Se afișează la avizier.',
  },
  {
    value: 'centralizator',
    label: 'Centralizator',
    slug: 'centralizator',
    layout: 'A4 portret',
    description: 'Cheltuielile lunii însumate pe furnizori, pe tipuri de apartament și pe scări, cu totalul general.',
  },
  {
    value: 'baza-calcul',
    label: 'Bază de calcul',
    slug: 'baza_calcul',
    layout: 'A4 portret',
    description: 'Facturile și fondurile care intră în calcul, până la totalul de încasat. Are loc pentru semnături (președinte, administrator, cenzor).',
  },
];

/** "{slug}_{year}_{month}[_draft].pdf", the month without a leading zero. */
export function officialFileName(kind: OfficialKind, year: number, month: number, draft: boolean): string {
  const doc = OFFICIAL_DOCUMENTS.find((d) => d.value === kind) ?? OFFICIAL_DOCUMENTS[0];
  return `${doc.slug}_${year}_${month}${draft ? '_draft' : ''}.pdf`;
}
