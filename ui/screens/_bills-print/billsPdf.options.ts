// The options of the payment list laid out by the interface, their defaults, and the catalogue of
// columns it can print. Pure: the dataset in, options and column definitions out.
import type { BillRecord, BillsDataset } from './billsDataset';

export type SignRole = 'administrator' | 'president' | 'censor';
export const SIGN_ROLES: readonly SignRole[] = ['administrator', 'president', 'censor'];

export interface Signer {
  label?: string;
  name?: string;
}

export interface BillsPdfOptions {
  paper: 'a4' | 'a3';
  orientation: 'portrait' | 'landscape';
  margin: number;
  font: 'inter' | 'serif' | 'mono';
  fontSize: number;
  accent: string;
  boldTitle: boolean;
  boldHeader: boolean;
  boldTotals: boolean;
  boldBody: boolean;
  columns: string[];
  labels: Record<string, string>;
  headerStyle: 'full' | 'short';
  groupBy: 'none' | 'staircase' | 'building';
  pageBreakPerGroup: boolean;
  groupPageHeader: boolean;
  groupSubtotals: boolean;
  sort: 'apartment' | 'owner' | 'total' | 'remaining';
  sortDesc: boolean;
  zebra: boolean;
  grid: 'none' | 'rows' | 'all';
  totalsRow: boolean;
  hideZero: boolean;
  onlyDebt: boolean;
  title: string;
  subtitle: string;
  showAssociation: boolean;
  showCif: boolean;
  showAddress: boolean;
  showBank: boolean;
  showLogo: boolean;
  showDates: boolean;
  repeatTitle: boolean;
  footerText: string;
  note: string;
  pageNumbers: boolean;
  showGenerated: boolean;
  watermark: boolean;
  watermarkText: string;
  signAdministrator: boolean;
  signPresident: boolean;
  signCensor: boolean;
  signOrder: SignRole[];
  signers: Partial<Record<SignRole, Signer>>;
  numberFormat: 'ro' | 'en' | 'plain';
  decimals: 2 | 0;
  zeroAsDash: boolean;
  headerLayout: 'standard' | 'centered';
  titleUppercase: boolean;
  periodFormat: 'long' | 'short';
  hideEmptyColumns: boolean;
  emphasizeColumns: string[];
  noFills: boolean;
  dueProminent: boolean;
  postingRecord: boolean;
  numAlign: 'right' | 'center';
  datesStyle: 'standard' | 'excel';
  totalLabel: string;
  zeroBlankColumns: string[];
}

export const DEFAULT_TITLE = 'Listă de plată';
export const DEFAULT_TOTAL_LABEL = 'TOTAL GENERAL';
export const DEFAULT_WATERMARK = 'DE VERIFICAT';

/** Everything except the columns, which depend on the month's expense columns. */
export const BASE_OPTIONS: Readonly<Omit<BillsPdfOptions, 'columns'>> = {
  paper: 'a4',
  orientation: 'landscape',
  margin: 12,
  font: 'inter',
  fontSize: 8.5,
  accent: 'F5821F',
  boldTitle: true,
  boldHeader: true,
  boldTotals: true,
  boldBody: false,
  labels: {},
  headerStyle: 'full',
  groupBy: 'staircase',
  pageBreakPerGroup: false,
  groupPageHeader: false,
  groupSubtotals: true,
  sort: 'apartment',
  sortDesc: false,
  zebra: true,
  grid: 'rows',
  totalsRow: true,
  hideZero: false,
  onlyDebt: false,
  title: DEFAULT_TITLE,
  subtitle: '',
  showAssociation: true,
  showCif: true,
  showAddress: true,
  showBank: true,
  showLogo: true,
  showDates: true,
  repeatTitle: true,
  footerText: '',
  note: '',
  pageNumbers: true,
  showGenerated: true,
  watermark: true,
  watermarkText: DEFAULT_WATERMARK,
  signAdministrator: false,
  signPresident: false,
  signCensor: false,
  signOrder: ['administrator', 'president', 'censor'],
  signers: {},
  numberFormat: 'ro',
  decimals: 2,
  zeroAsDash: true,
  headerLayout: 'standard',
  titleUppercase: false,
  periodFormat: 'long',
  hideEmptyColumns: false,
  emphasizeColumns: [],
  noFills: false,
  dueProminent: false,
  postingRecord: false,
  numAlign: 'right',
  datesStyle: 'standard',
  totalLabel: DEFAULT_TOTAL_LABEL,
  zeroBlankColumns: [],
};

/** The month's columns by default: each expense column on its own when there are few, else their sum. */
export function defaultColumns(dataset: Pick<BillsDataset, 'categories'>): string[] {
  const n = dataset.categories.length;
  const middle = n >= 1 && n <= 4 ? dataset.categories.map((c) => `cat:${c}`) : ['expenses'];
  return ['apartment', 'staircase', 'owner', ...middle, 'funds', 'monthTotal', 'carried', 'penalties', 'totalDue', 'paid', 'remaining'];
}

export function defaultOptions(dataset: Pick<BillsDataset, 'categories'>): BillsPdfOptions {
  return cloneOptions({ ...BASE_OPTIONS, columns: defaultColumns(dataset) });
}

export function cloneOptions(options: BillsPdfOptions): BillsPdfOptions {
  return JSON.parse(JSON.stringify(options)) as BillsPdfOptions;
}

export type ColumnKind = 'text' | 'integer' | 'area' | 'quantity' | 'money';

export interface ColumnDef {
  key: string;
  full: string;
  short: string;
  kind: ColumnKind;
  grows: boolean;
  value: (record: BillRecord) => string | number;
}

/** A name of at most 10 characters stays; a longer one has each word over 5 characters cut to 4 and a point. */
export function abbreviate(name: string): string {
  if ([...name].length <= 10) return name;
  return name
    .split(' ')
    .map((word) => ([...word].length > 5 ? `${[...word].slice(0, 4).join('')}.` : word))
    .join(' ');
}

const FIXED: readonly Omit<ColumnDef, 'grows'>[] = [
  { key: 'apartment', full: 'Apartament', short: 'Ap.', kind: 'text', value: (r) => r.apartment },
  { key: 'staircase', full: 'Scara', short: 'Sc.', kind: 'text', value: (r) => r.staircase },
  { key: 'building', full: 'Bloc', short: 'Bl.', kind: 'text', value: (r) => r.building },
  { key: 'owner', full: 'Proprietar', short: 'Proprietar', kind: 'text', value: (r) => r.owner },
  { key: 'persons', full: 'Persoane', short: 'Pers.', kind: 'integer', value: (r) => r.persons ?? 0 },
  { key: 'surface', full: 'Suprafață (mp)', short: 'Mp', kind: 'area', value: (r) => r.surface ?? 0 },
  { key: 'shares', full: 'Cotă-parte', short: 'Cotă', kind: 'area', value: (r) => r.shares ?? 0 },
];

const MONEY: readonly [string, string, string, (r: BillRecord) => number][] = [
  ['expenses', 'Cheltuieli lună', 'Chelt.', (r) => r.expenses],
  ['repairFund', 'Fond reparații', 'F. rep.', (r) => r.repairFund],
  ['rollingFund', 'Fond rulment', 'F. rul.', (r) => r.rollingFund],
  ['funds', 'Fonduri', 'Fonduri', (r) => r.repairFund + r.rollingFund],
  ['monthTotal', 'Total luna', 'Total luna', (r) => r.monthTotal],
  ['carried', 'Sold anterior', 'Sold ant.', (r) => r.carried],
  ['penalties', 'Penalizări', 'Penal.', (r) => r.penalties],
  ['totalDue', 'Total de achitat', 'De achitat', (r) => r.payable],
  ['paid', 'Plătit', 'Plătit', (r) => r.paid],
  ['remaining', 'Rest de plată', 'Rest', (r) => r.remaining],
];

/** Expense columns that have a consumption in some record of the month. */
export function consumptionColumns(dataset: Pick<BillsDataset, 'categories' | 'records'>): string[] {
  return dataset.categories.filter((c) => dataset.records.some((r) => Math.abs(r.qty[c] ?? 0) > 0));
}

/** Every column the month can print, in catalogue order: fixed, expense, consumption, then the money columns. */
export function columnCatalogue(dataset: Pick<BillsDataset, 'categories' | 'records' | 'units'>): ColumnDef[] {
  const out: ColumnDef[] = FIXED.map((c) => ({ ...c, grows: c.key === 'owner' }));
  for (const name of dataset.categories) {
    out.push({ key: `cat:${name}`, full: name, short: abbreviate(name), kind: 'money', grows: false, value: (r) => r.cats[name] ?? 0 });
  }
  for (const name of consumptionColumns(dataset)) {
    const unit = (dataset.units[name] ?? '').trim();
    out.push({
      key: `qty:${name}`,
      full: `${name} – consum${unit ? ` (${unit})` : ''}`,
      short: `Cons. ${abbreviate(name)}`,
      kind: 'quantity',
      grows: false,
      value: (r) => r.qty[name] ?? 0,
    });
  }
  for (const [key, full, short, value] of MONEY) out.push({ key, full, short, kind: 'money', grows: false, value });
  return out;
}

/** The header of a column: its own label when not blank, else the short or the full header. */
export function headerText(column: Pick<ColumnDef, 'key' | 'full' | 'short'>, options: Pick<BillsPdfOptions, 'labels' | 'headerStyle'>): string {
  const own = options.labels[column.key];
  if (typeof own === 'string' && own.trim() !== '') return own;
  return options.headerStyle === 'short' ? column.short : column.full;
}

type Obj = Record<string, unknown>;
const isObj = (v: unknown): v is Obj => v !== null && typeof v === 'object' && !Array.isArray(v);
const isStringList = (v: unknown): v is string[] => Array.isArray(v) && v.every((x) => typeof x === 'string');

/**
 * Stored (or template) options laid over the month's defaults. Only values of the right kind are
 * taken; labels and signers merge key by key; empty columns or sign order and a blank total label
 * take the defaults. Anything unreadable gives the defaults.
 */
export function mergeOptions(stored: unknown, dataset: Pick<BillsDataset, 'categories'>): BillsPdfOptions {
  const base = defaultOptions(dataset);
  if (!isObj(stored)) return base;
  const out = base as unknown as Obj;
  for (const [key, fallback] of Object.entries(base)) {
    const value = stored[key];
    if (value === undefined) continue;
    if (key === 'labels') {
      if (isObj(value)) for (const [k, v] of Object.entries(value)) if (typeof v === 'string') base.labels[k] = v;
    } else if (key === 'signers') {
      if (isObj(value)) {
        for (const role of SIGN_ROLES) {
          const s = value[role];
          if (!isObj(s)) continue;
          const signer: Signer = { ...base.signers[role] };
          if (typeof s.label === 'string') signer.label = s.label;
          if (typeof s.name === 'string') signer.name = s.name;
          base.signers[role] = signer;
        }
      }
    } else if (Array.isArray(fallback)) {
      if (isStringList(value)) out[key] = [...value];
    } else if (typeof value === typeof fallback) {
      out[key] = value;
    }
  }
  if (base.columns.length === 0) base.columns = defaultColumns(dataset);
  base.signOrder = base.signOrder.filter((r): r is SignRole => (SIGN_ROLES as readonly string[]).includes(r));
  if (base.signOrder.length === 0) base.signOrder = [...BASE_OPTIONS.signOrder];
  if (base.totalLabel.trim() === '') base.totalLabel = DEFAULT_TOTAL_LABEL;
  if (base.decimals !== 0 && base.decimals !== 2) base.decimals = 2;
  return base;
}

/** The same options written with sorted keys, so two records compare as text. */
export function optionsKey(options: BillsPdfOptions): string {
  const sort = (v: unknown): unknown => {
    if (Array.isArray(v)) return v.map(sort);
    if (isObj(v)) {
      const o: Obj = {};
      for (const k of Object.keys(v).sort()) if (v[k] !== undefined) o[k] = sort(v[k]);
      return o;
    }
    return v;
  };
  return JSON.stringify(sort(options));
}
