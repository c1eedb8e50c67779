// The invoice's distribution options: the section's draft, its summary, the area pruning, the
// percentage split with its sum, the checks, the members sent with the invoice and the preview's
// requests and blocks. The amounts of the preview come from the service's engine; nothing here
// divides money over apartments.
import { countWithDe, formatMoney, formatPeriod, monthName, round2, toNumber } from '../../core/format';
import type { CatalogueApartment, CatalogueStaircase } from '../_distribution-shared/catalogue';
import { methodLabel } from '../_distribution-shared/methods';
import type { FieldErrors, RawInvoice } from './providerInvoices.logic';

export interface SplitLine {
  key: string;
  percent: string;
  label: string;
  categoryId: string;
  excluded: string[];
  open: boolean;
}

export interface DistributionDraft {
  staircaseIds: string[];
  excluded: string[];
  eligible: string;
  months: string;
  startYear: string;
  startMonth: string;
  holdUntil: string;
  held: boolean;
  splitOn: boolean;
  splits: SplitLine[];
}

export const EMPTY_DISTRIBUTION: DistributionDraft = {
  staircaseIds: [],
  excluded: [],
  eligible: '',
  months: '1',
  startYear: '',
  startMonth: '',
  holdUntil: '',
  held: false,
  splitOn: false,
  splits: [],
};

export const MAX_SPLIT_LINES = 5;
export const UNTOUCHED_SUMMARY = 'Toată asociația, metoda categoriei, o singură lună';

let lineSerial = 0;
export function newLine(percent = ''): SplitLine {
  lineSerial += 1;
  return { key: `l${lineSerial}`, percent, label: '', categoryId: '', excluded: [], open: false };
}

const ids = (list: unknown): string[] => (Array.isArray(list) ? list.map((v) => String(v)) : []);

export function distributionFromInvoice(raw: RawInvoice): DistributionDraft {
  const monthsRaw = Math.trunc(toNumber(raw.distribution_months));
  const months = Math.max(1, Number.isFinite(monthsRaw) ? monthsRaw : 1);
  const eligible = Math.trunc(toNumber(raw.eligible_units));
  return {
    ...EMPTY_DISTRIBUTION,
    staircaseIds: ids(raw.staircase_ids),
    excluded: ids(raw.excluded_apartment_ids),
    eligible: eligible > 0 ? String(eligible) : '',
    months: String(months),
    startYear: months > 1 && raw.distribution_start_year ? String(raw.distribution_start_year) : '',
    startMonth: months > 1 && raw.distribution_start_month ? String(raw.distribution_start_month) : '',
    holdUntil: raw.hold_until ?? '',
    held: raw.is_held === true,
  };
}

export function isUntouched(d: DistributionDraft): boolean {
  return (
    d.staircaseIds.length === 0 &&
    d.excluded.length === 0 &&
    d.eligible === '' &&
    (d.months === '1' || d.months === '') &&
    d.holdUntil === '' &&
    !d.held &&
    !d.splitOn
  );
}

/** The month count used for shares and previews: the typed integer when 1–60, else 1. */
export function monthsUsed(d: DistributionDraft): number {
  const n = /^\d+$/.test(d.months.trim()) ? Number(d.months) : NaN;
  return Number.isInteger(n) && n >= 1 && n <= 60 ? n : 1;
}

export function percentText(value: number): string {
  return formatMoney(value).replace(/,00$/, '').replace(/(,\d)0$/, '$1');
}

/** A typed percent: digits with "." or "," as the decimal mark; null when empty or unreadable. */
export function readPercent(text: string): number | null {
  const s = text.trim().replace(',', '.');
  if (!/^\d+(\.\d+)?$/.test(s)) return null;
  return Number(s);
}

/** Σ percents in whole hundredths, so 33,33 × 3 is exactly 99,99. */
export function splitSum(lines: readonly SplitLine[]): number {
  let hundredths = 0;
  for (const l of lines) hundredths += Math.round((readPercent(l.percent) ?? 0) * 100);
  return hundredths / 100;
}

export function splitSumOk(lines: readonly SplitLine[]): boolean {
  return Math.round(splitSum(lines) * 100) === 10000;
}

export function splitSumText(lines: readonly SplitLine[]): string {
  const sum = splitSum(lines);
  const base = `Total ${percentText(sum)}%`;
  if (splitSumOk(lines)) return `${base} · e în regulă`;
  return sum < 100 ? `${base} · mai lipsesc ${percentText(round2(100 - sum))}%` : `${base} · cu ${percentText(round2(sum - 100))}% peste`;
}

/** The last line takes round2(100 − Σ the others) when that is above zero, else it empties. */
export function completeLastLine(lines: readonly SplitLine[]): SplitLine[] {
  if (lines.length < 2) return [...lines];
  const others = splitSum(lines.slice(0, -1));
  const rest = round2(100 - others);
  const last = { ...lines[lines.length - 1], percent: rest > 0 ? percentText(rest) : '' };
  return [...lines.slice(0, -1), last];
}

export function withSplitOn(d: DistributionDraft, on: boolean): DistributionDraft {
  if (!on) return { ...d, splitOn: false };
  const splits = d.splits.length >= 2 ? d.splits : [newLine('50'), newLine('50')];
  return { ...d, splitOn: true, splits };
}

/** The apartments inside the chosen staircases (all when none); identifiers unknown to the catalogue drop. */
export function pruneExclusions(excluded: readonly string[], staircaseIds: readonly string[], apartments: readonly CatalogueApartment[]): string[] {
  const on = new Set(staircaseIds);
  const inside = new Set(
    apartments.filter((a) => on.size === 0 || (a.staircaseId !== null && on.has(a.staircaseId))).map((a) => a.id),
  );
  return [...new Set(excluded)].filter((id) => inside.has(id));
}

export function toggleStaircase(d: DistributionDraft, id: string, apartments: readonly CatalogueApartment[]): DistributionDraft {
  const staircaseIds = d.staircaseIds.includes(id) ? d.staircaseIds.filter((s) => s !== id) : [...d.staircaseIds, id];
  return {
    ...d,
    staircaseIds,
    excluded: pruneExclusions(d.excluded, staircaseIds, apartments),
    splits: d.splits.map((l) => ({ ...l, excluded: pruneExclusions(l.excluded, staircaseIds, apartments) })),
  };
}

export function wholeAssociation(d: DistributionDraft): DistributionDraft {
  return { ...d, staircaseIds: [], excluded: [], splits: d.splits.map((l) => ({ ...l, excluded: [] })) };
}

export function summary(d: DistributionDraft, staircases: readonly CatalogueStaircase[]): string {
  if (isUntouched(d)) return UNTOUCHED_SUMMARY;
  const parts: string[] = [];
  if (d.staircaseIds.length === 1) parts.push(staircases.find((s) => s.id === d.staircaseIds[0])?.label ?? '1 scară');
  else if (d.staircaseIds.length > 1) parts.push(countWithDe(d.staircaseIds.length, 'scară', 'scări'));
  if (d.excluded.length > 0) parts.push(countWithDe(d.excluded.length, 'apartament exclus', 'apartamente excluse'));
  if (d.eligible !== '') parts.push(countWithDe(Number(d.eligible), 'unitate eligibilă', 'unități eligibile'));
  const months = monthsUsed(d);
  if (months > 1) {
    let text = `pe ${countWithDe(months, 'lună', 'luni')}`;
    if (d.startYear && d.startMonth) text += `, din ${formatPeriod(Number(d.startYear), Number(d.startMonth)).toLowerCase()}`;
    parts.push(text);
  }
  if (d.holdUntil) parts.push(`reținută până la ${d.holdUntil.split('-').reverse().join('.')}`);
  if (d.held) parts.push('reținută (nu se distribuie)');
  if (d.splitOn && d.splits.length > 0) parts.push(`împărțită ${d.splits.map((l) => l.percent || '?').join(' / ')}%`);
  return parts.join(' · ');
}

/** Keys shown beside their own fields in the section; other distribution keys are listed on top. */
const FIELD_KEYS = new Set(['eligible_units', 'distribution_months', 'distribution_start_month', 'distribution_start_year', 'hold_until', 'splits', 'excluded_apartment_ids']);
const LINE_FIELD = /^splits\.\d+\.(percent|label|expense_category_id)$/;
const SECTION_PREFIXES = ['staircase_ids', 'excluded_apartment_ids', 'eligible_units', 'distribution_', 'hold_until', 'splits'];

export function isDistributionKey(key: string): boolean {
  return SECTION_PREFIXES.some((p) => key.startsWith(p));
}

export function topDistributionErrors(errors: FieldErrors): string[] {
  return Object.entries(errors)
    .filter(([k]) => isDistributionKey(k) && !FIELD_KEYS.has(k) && !LINE_FIELD.test(k))
    .map(([, v]) => v);
}

export function distributionChecks(d: DistributionDraft, creating: boolean): FieldErrors {
  const e: FieldErrors = {};
  const eligible = d.eligible.trim();
  if (eligible !== '' && !(/^\d+$/.test(eligible) && Number(eligible) >= 1))
    e.eligible_units = 'Numărul de unități trebuie să fie un întreg de cel puțin 1.';
  const months = d.months.trim();
  if (months !== '') {
    if (!/^\d+$/.test(months)) e.distribution_months = 'Scrie numărul de luni, întreg.';
    else if (Number(months) < 1) e.distribution_months = 'Numărul de luni de distribuție trebuie să fie cel puțin 1.';
    else if (Number(months) > 60) e.distribution_months = 'Numărul de luni de distribuție nu poate depăși 60.';
  }
  if (monthsUsed(d) > 1 && !e.distribution_months) {
    if (d.startYear && !d.startMonth) e.distribution_start_month = 'Alege și luna de start.';
    if (d.startMonth && !d.startYear) e.distribution_start_year = 'Alege și anul de start.';
  }
  if (creating && d.splitOn) {
    if (d.splits.length < 2) e.splits = 'Împărțirea are nevoie de cel puțin două linii.';
    d.splits.forEach((l, i) => {
      const p = readPercent(l.percent);
      if (l.percent.trim() === '' || p === null) e[`splits.${i}.percent`] = 'Scrie procentul liniei.';
      else if (p < 0.01) e[`splits.${i}.percent`] = 'Procentul trebuie să fie cel puțin 0,01.';
      else if (p > 99.99) e[`splits.${i}.percent`] = 'Procentul trebuie să fie sub 100.';
    });
    if (!e.splits && !splitSumOk(d.splits))
      e.splits = `Procentele împărțirii trebuie să însumeze 100 (acum: ${percentText(splitSum(d.splits))}).`;
  }
  return e;
}

export interface DistributionContext {
  /** The staircase and apartment catalogue, when ready; null while it loads or after it failed. */
  apartments: readonly CatalogueApartment[] | null;
  creating: boolean;
}

/** Every catalogue apartment outside the chosen staircases (none when no staircase is chosen) plus `chosen`. */
export function exclusionUnion(chosen: readonly string[], staircaseIds: readonly string[], apartments: readonly CatalogueApartment[]): string[] {
  const on = new Set(staircaseIds);
  const outside = on.size === 0 ? [] : apartments.filter((a) => a.staircaseId === null || !on.has(a.staircaseId)).map((a) => a.id);
  return [...new Set([...outside, ...chosen])];
}

/**
 * The distribution members sent with the invoice. With the catalogue ready the area is always sent, and
 * an emptied exclusion list goes as null so the service clears it; while the catalogue is not ready the
 * area is left out, so the stored one stays as it is.
 */
export function distributionBody(d: DistributionDraft, ctx: DistributionContext): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  if (ctx.apartments) {
    body.staircase_ids = d.staircaseIds;
    const union = exclusionUnion(d.excluded, d.staircaseIds, ctx.apartments);
    body.excluded_apartment_ids = union.length > 0 ? union : null;
  }
  body.eligible_units = d.eligible.trim() === '' ? null : Number(d.eligible);
  const months = d.months.trim() === '' ? 1 : Math.trunc(Number(d.months));
  body.distribution_months = months;
  const start = months > 1 && d.startYear && d.startMonth;
  body.distribution_start_year = start ? Number(d.startYear) : null;
  body.distribution_start_month = start ? Number(d.startMonth) : null;
  body.hold_until = d.holdUntil || null;
  body.is_held = d.held;
  if (ctx.creating && d.splitOn && d.splits.length >= 2) {
    body.splits = d.splits.map((l) => {
      const line: Record<string, unknown> = { percent: readPercent(l.percent) };
      if (l.label.trim()) line.label = l.label.trim();
      if (l.categoryId) line.expense_category_id = l.categoryId;
      if (l.excluded.length > 0)
        line.excluded_apartment_ids = ctx.apartments ? exclusionUnion(l.excluded, d.staircaseIds, ctx.apartments) : l.excluded;
      return line;
    });
  }
  return body;
}

// ---------- Preview ----------

export interface PreviewRequest {
  title: string | null;
  body: Record<string, unknown>;
}

export interface PreviewInput {
  categoryId: string;
  total: number | null;
  catalogueReady: boolean;
  creating: boolean;
  /** The invoice's consumption month, as the form holds it ("2026", "3"); may be empty. */
  year?: string;
  month?: string;
}

/** The month whose readings the preview spreads by: the span's first month, else the consumption month. */
function previewMonth(d: DistributionDraft, input: PreviewInput): { year: number; month: number } | null {
  const months = monthsUsed(d);
  const year = Number(months > 1 && d.startYear ? d.startYear : input.year);
  const month = Number(months > 1 && d.startMonth ? d.startMonth : input.month);
  if (!Number.isInteger(year) || year < 2000 || year > 2100 || !Number.isInteger(month) || month < 1 || month > 12) return null;
  return { year, month };
}

/** The blocks to ask for, or null when the preview has nothing to show (no column, no total, a bad line). */
export function previewRequests(d: DistributionDraft, input: PreviewInput): PreviewRequest[] | null {
  if (!input.categoryId || !input.total) return null;
  const months = monthsUsed(d);
  const monthly = round2(input.total / months);
  const period = previewMonth(d, input);
  const base = (categoryId: string, amount: number, excluded: string[]): Record<string, unknown> => {
    const body: Record<string, unknown> = { expense_category_id: categoryId, amount_total: amount };
    if (input.catalogueReady && d.staircaseIds.length > 0) body.staircase_ids = d.staircaseIds;
    const eligible = d.eligible.trim();
    if (/^\d+$/.test(eligible) && Number(eligible) >= 1) body.eligible_units = Number(eligible);
    if (excluded.length > 0) body.excluded_apartment_ids = excluded;
    if (period) {
      body.consumption_year = period.year;
      body.consumption_month = period.month;
    }
    return body;
  };
  if (!(input.creating && d.splitOn && d.splits.length >= 2)) return [{ title: null, body: base(input.categoryId, monthly, d.excluded) }];
  const out: PreviewRequest[] = [];
  for (const [i, l] of d.splits.entries()) {
    const p = readPercent(l.percent);
    if (p === null || p <= 0 || p >= 100) return null;
    const title = `Linia ${i + 1} · ${percentText(p)}%${l.label.trim() ? ` · ${l.label.trim()}` : ''}`;
    out.push({ title, body: base(l.categoryId || input.categoryId, round2((monthly * p) / 100), l.excluded) });
  }
  return out;
}

export interface PreviewAnswer {
  amounts?: { number?: string | number | null; amount?: number | string | null }[] | null;
  apartment_count?: number | null;
  is_estimate?: boolean | null;
  method?: string | null;
}

export interface PreviewBlock {
  title: string | null;
  count: number;
  countText: string;
  amountText: string;
  estimateText: string | null;
  differs: boolean;
  lines: string[];
  empty: boolean;
}

export function previewBlock(title: string | null, answer: PreviewAnswer, months: number): PreviewBlock {
  const amounts = (answer.amounts ?? []).map((a) => ({ number: String(a.number ?? '—'), amount: toNumber(a.amount) }));
  const count = typeof answer.apartment_count === 'number' ? answer.apartment_count : amounts.length;
  const values = amounts.map((a) => a.amount);
  const min = values.length ? Math.min(...values) : 0;
  const max = values.length ? Math.max(...values) : 0;
  const differs = max - min >= 0.01;
  const perMonth = months > 1 ? ' pe lună' : '';
  return {
    title,
    count,
    countText: `${count} ${count === 1 ? 'apartament' : 'apartamente'}`,
    amountText: (differs ? `între ${formatMoney(min)} și ${formatMoney(max)}` : `${formatMoney(min)} fiecare`) + perMonth,
    estimateText: answer.is_estimate
      ? `Estimare: metoda „${methodLabel(answer.method, 'invoice')}” folosește indexurile contoarelor, pe care nu le avem încă pentru această factură.`
      : null,
    differs,
    lines: amounts.map((a) => `${a.number}: ${formatMoney(a.amount)}`),
    empty: count === 0,
  };
}

export const PREVIEW_IDLE = 'Alege categoria și scrie totalul ca să vezi cât plătește fiecare apartament.';
export const PREVIEW_LOADING = 'Calculez repartizarea…';
export const PREVIEW_ERROR = 'Nu am putut calcula previzualizarea.';
export const PREVIEW_NOBODY = 'Nu ajunge la niciun apartament: verifică scările și excluderile.';

/** "Cota lunară = …" with its sum, or the note to write the total first. */
export function monthlyShareText(total: number | null, months: number): string {
  if (!total) return 'Cota lunară apare după ce scrii totalul facturii.';
  return `Cota lunară = ${formatMoney(round2(total / months))} (${formatMoney(total)} ÷ ${months} luni)`;
}

/** " · din ianuarie 2026 până în iunie 2026", from the chosen start or the consumption month. */
export function spanText(d: DistributionDraft, consumptionYear: string, consumptionMonth: string): string {
  const months = monthsUsed(d);
  const y = Number(d.startYear || consumptionYear);
  const m = Number(d.startMonth || consumptionMonth);
  if (!y || !m || months < 2) return '';
  const last = y * 12 + (m - 1) + months - 1;
  const ly = Math.floor(last / 12);
  const lm = (last % 12) + 1;
  return ` · din ${monthName(m).toLowerCase()} ${y} până în ${monthName(lm).toLowerCase()} ${ly}`;
}
