// The consumption history of one apartment as the screen shows it: the rows read from the service,
// the months that look wrong, the utility filter's options, the meter cards and one chart card per
// utility with its bars, building-average mark, mean and estimated cost.
import { compareApartmentNumbers, formatPeriod, MONTH_SHORT_NAMES, toNumber } from '../../core/format';
import type { Tone } from '../../core/toolkit';
import { anomalyOf, type Anomaly } from '../_meters-import/readingsImport.logic';
import { isGenericType, typeLabel, typeUnit } from '../_meters-shared/utilityTypes';
import { apartmentLabel, type SheetApartment } from '../_conventions-shared/conventions.logic';

export const BAR_MAX_PX = 72;

export const PERIODS = [
  { value: '6', label: 'Ultimele 6 luni' },
  { value: '12', label: 'Ultimele 12 luni' },
  { value: '24', label: 'Ultimele 24 de luni' },
  { value: '36', label: 'Ultimele 36 de luni' },
] as const;

export const DEFAULT_PERIOD = '12';

export const SUSPICION_LABELS: Record<Anomaly['kind'], { label: string; tone: Tone }> = {
  decrease: { label: 'index în scădere', tone: 'danger' },
  spike: { label: 'consum neobișnuit', tone: 'warn' },
  zero: { label: 'consum zero', tone: 'warn' },
};

const SOURCES: Record<string, { label: string; tone: Tone }> = {
  admin: { label: 'Admin', tone: 'info' },
  self_reading: { label: 'Autocitire', tone: 'ok' },
  import: { label: 'Import', tone: 'neutral' },
  convention: { label: 'Convenție', tone: 'warn' },
};

export function sourcePill(source: string): { label: string; tone: Tone } {
  return SOURCES[source] ?? { label: 'Necunoscut', tone: 'neutral' };
}

export interface HistoryRow {
  key: string;
  year: number;
  month: number;
  order: number;
  label: string;
  shortLabel: string;
  utility: string;
  unit: string;
  generic: boolean;
  consumption: number;
  current: number | null;
  previous: number | null;
  average: number | null;
  apartmentCount: number;
  tariff: number | null;
  cost: number | null;
  source: string;
  suspicion: Anomaly | null;
}

function numOrNull(v: unknown): number | null {
  if (v === null || v === undefined || v === '') return null;
  const n = toNumber(v);
  return Number.isFinite(n) ? n : null;
}

export function shortLabel(year: number, month: number): string {
  return `${MONTH_SHORT_NAMES[month - 1] ?? ''} ${String(year % 100).padStart(2, '0')}`;
}

const collator = new Intl.Collator('ro', { sensitivity: 'base', numeric: true });

/** Utilities with a name first, in Romanian order; the unnamed "Contor N" last. */
export function compareUtilities(a: string, b: string): number {
  const ga = isGenericType(a), gb = isGenericType(b);
  if (ga !== gb) return ga ? 1 : -1;
  return collator.compare(a, b);
}

/** The service's rows, each with what looks wrong against the earlier months of its utility. */
export function readHistory(raws: readonly unknown[]): HistoryRow[] {
  const rows: HistoryRow[] = raws
    .filter((r): r is Record<string, unknown> => r !== null && typeof r === 'object')
    .map((r) => {
      const year = Math.trunc(toNumber(r.period_year));
      const month = Math.trunc(toNumber(r.period_month));
      const utility = typeLabel(r.utility_name);
      return {
        key: `${year}-${month}-${utility}`,
        year,
        month,
        order: year * 12 + month,
        label: formatPeriod(year, month),
        shortLabel: shortLabel(year, month),
        utility,
        unit: typeUnit(r.utility_unit),
        generic: isGenericType(utility),
        consumption: toNumber(r.total_consumption),
        current: numOrNull(r.current_index),
        previous: numOrNull(r.previous_index),
        average: numOrNull(r.building_average),
        apartmentCount: Math.trunc(toNumber(r.apartment_count)),
        tariff: numOrNull(r.tariff),
        cost: numOrNull(r.estimated_cost),
        source: typeof r.reading_type === 'string' && r.reading_type ? r.reading_type : 'convention',
        suspicion: null,
      };
    });
  const chronological = [...rows].sort((a, b) => a.order - b.order);
  const earlier = new Map<string, number[]>();
  for (const r of chronological) {
    const before = earlier.get(r.utility) ?? [];
    r.suspicion = anomalyOf({ consumption: r.consumption, current: r.current, previous: r.previous, history: before, unit: r.unit });
    earlier.set(r.utility, [...before, r.consumption]);
  }
  // Newest period first, then utility.
  return rows.sort((a, b) => b.order - a.order || compareUtilities(a.utility, b.utility));
}

export interface MeterCard {
  id: string;
  utility: string;
  unit: string;
  generic: boolean;
  serial: string;
  lastIndex: number | null;
  expired: boolean;
}

/** Active meters of the apartment itself (never the distributor's), labelled by their utility type. */
export function meterCards(raws: readonly unknown[], types: ReadonlyMap<string, { name: string; unit: string }>): MeterCard[] {
  return raws
    .filter((r): r is Record<string, unknown> => r !== null && typeof r === 'object')
    .filter((m) => m.is_active !== false && m.apartment_id != null && m.scope !== 'distributor')
    .map((m) => {
      const type = types.get(String(m.utility_type_id ?? ''));
      const utility = typeLabel(type?.name);
      const latest = m.latest_reading as { index_value?: unknown } | null | undefined;
      const serial = typeof m.serial_number === 'string' && m.serial_number.trim() ? m.serial_number.trim() : 'fără serie';
      return {
        id: String(m.id ?? ''),
        utility,
        unit: typeUnit(type?.unit),
        generic: isGenericType(utility),
        serial,
        lastIndex: numOrNull(latest?.index_value),
        expired: m.calibration_expired === true,
      };
    })
    .sort((a, b) => compareUtilities(a.utility, b.utility));
}

/** Every utility seen in the history or among the meters, generic ones last. */
export function utilityOptions(rows: readonly HistoryRow[], meters: readonly MeterCard[]): string[] {
  return [...new Set([...rows.map((r) => r.utility), ...meters.map((m) => m.utility)])].sort(compareUtilities);
}

export function suspiciousRows(rows: readonly HistoryRow[]): HistoryRow[] {
  return rows.filter((r) => r.suspicion != null);
}

export interface Bar {
  key: string;
  height: number;
  value: number;
  title: string;
  last: boolean;
  suspicious: boolean;
}

export interface SeriesCard {
  utility: string;
  unit: string;
  meters: number;
  months: number;
  total: number;
  last: number;
  /** Whole percent against the month before, or null when that month had no positive consumption. */
  change: number | null;
  bars: Bar[];
  /** The building-average mark as a share of the highest bar (0–1), or null without averages. */
  averageMark: number | null;
  monthlyMean: number;
  buildingMean: number | null;
  cost: number | null;
  firstLabel: string;
  lastLabel: string;
}

const qty = new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 3 });

export function barHeight(value: number, max: number): number {
  return max > 0 ? Math.max(2, (value / max) * BAR_MAX_PX) : 2;
}

/** One card per utility: months in order, with two meters of a type already summed by the service. */
export function seriesCards(rows: readonly HistoryRow[], meters: readonly MeterCard[]): SeriesCard[] {
  const byUtility = new Map<string, HistoryRow[]>();
  for (const r of rows) byUtility.set(r.utility, [...(byUtility.get(r.utility) ?? []), r]);
  return [...byUtility.keys()].sort(compareUtilities).map((utility) => {
    const months = [...byUtility.get(utility)!].sort((a, b) => a.order - b.order);
    const unit = months[0].unit;
    const averages = months.map((m) => m.average).filter((v): v is number => v != null);
    const max = Math.max(0, ...months.map((m) => m.consumption), ...averages);
    const last = months[months.length - 1];
    const before = months.length > 1 ? months[months.length - 2] : null;
    const buildingMean = averages.length ? averages.reduce((s, v) => s + v, 0) / averages.length : null;
    const costs = months.filter((m) => m.tariff != null && m.tariff > 0);
    return {
      utility,
      unit,
      meters: meters.filter((m) => m.utility === utility).length,
      months: months.length,
      total: months.reduce((s, m) => s + m.consumption, 0),
      last: last.consumption,
      change: before && before.consumption > 0 ? Math.round(((last.consumption - before.consumption) / before.consumption) * 100) : null,
      bars: months.map((m, i) => ({
        key: m.key,
        value: m.consumption,
        height: barHeight(m.consumption, max),
        last: i === months.length - 1,
        suspicious: m.suspicion != null,
        title: `${m.shortLabel}: ${qty.format(m.consumption)} ${unit}${m.average != null ? ` · media blocului ${qty.format(m.average)} ${unit}` : ''}`,
      })),
      averageMark: buildingMean != null && max > 0 ? Math.min(1, buildingMean / max) : null,
      monthlyMean: months.reduce((s, m) => s + m.consumption, 0) / months.length,
      buildingMean,
      // Summed in whole bani, so many months add up exactly.
      cost: costs.length ? costs.reduce((s, m) => s + Math.round((m.cost ?? 0) * 100), 0) / 100 : null,
      firstLabel: months[0].shortLabel,
      lastLabel: last.shortLabel,
    };
  });
}

/** "Ap. 12 · Bloc A · Scara 1", ordered by number. */
export function apartmentOptions(list: readonly SheetApartment[]): { value: string; label: string }[] {
  return [...list]
    .sort((a, b) => compareApartmentNumbers(a.number, b.number))
    .map((a) => ({ value: a.id, label: apartmentLabel(a) }));
}

/** The first apartment by number, chosen when none is. */
export function firstApartment(list: readonly SheetApartment[]): string | null {
  const sorted = [...list].sort((a, b) => compareApartmentNumbers(a.number, b.number));
  return sorted[0]?.id ?? null;
}
