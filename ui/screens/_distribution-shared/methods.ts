// The distribution-method catalogue shared by the expense-column, invoice and
// distribution screens: the eight codes, the legacy codes older records carry,
// and the label each screen family shows for them.

export const METHOD_CODES = [
  'per_apartment',
  'per_person',
  'per_quota',
  'per_shares',
  'per_consumption',
  'per_meter_count',
  'per_parameter',
  'manual',
] as const;

export type MethodCode = (typeof METHOD_CODES)[number];

/** The methods a column may be given on the expense-columns screen. */
export const COLUMN_METHODS: readonly MethodCode[] = METHOD_CODES.slice(0, 6);

/** Codes older records carry, and the code each one stands for. */
export const LEGACY_METHOD_ALIASES: Readonly<Record<string, MethodCode>> = {
  per_area: 'per_shares',
  per_surface: 'per_shares',
  per_share: 'per_quota',
  equal: 'per_apartment',
  fixed: 'per_apartment',
};

export type MethodLabelSet = 'columns' | 'invoice' | 'distribution';

const LABELS: Record<MethodLabelSet, Record<MethodCode, string>> = {
  columns: {
    per_apartment: 'Pe apartament (sume egale)',
    per_person: 'Pe persoană',
    per_quota: 'Pe cotă-parte indiviză',
    per_shares: 'Pe suprafață (mp)',
    per_consumption: 'Pe consum (contor)',
    per_meter_count: 'Pe număr de contoare',
    per_parameter: 'Proporțional cu un parametru',
    manual: 'Sume manuale pe apartament',
  },
  invoice: {
    per_apartment: 'În părți egale, pe apartament',
    per_person: 'Pe număr de persoane',
    per_quota: 'Pe cotă-parte indiviză',
    per_shares: 'Pe suprafață (mp)',
    per_consumption: 'Pe consum (contor)',
    per_meter_count: 'Pe număr de contoare',
    per_parameter: 'Proporțional cu un parametru',
    manual: 'Sume manuale pe apartament',
  },
  distribution: {
    per_apartment: 'În părți egale (pe apartament)',
    per_person: 'Pe persoane',
    per_quota: 'Pe cotă-parte indiviză',
    per_shares: 'Pe suprafață (mp)',
    per_consumption: 'Pe consum (contor)',
    per_meter_count: 'Pe număr de contoare',
    per_parameter: 'Proporțional cu un parametru',
    manual: 'Sume manuale pe apartament',
  },
};

export function isMethodCode(code: unknown): code is MethodCode {
  return typeof code === 'string' && (METHOD_CODES as readonly string[]).includes(code);
}

/**
 * The code a stored value stands for: a known code stays, a legacy code becomes
 * its modern one, anything else (unknown or empty) gives null.
 */
export function canonicalMethod(code: unknown): MethodCode | null {
  if (isMethodCode(code)) return code;
  if (typeof code === 'string' && Object.prototype.hasOwnProperty.call(LEGACY_METHOD_ALIASES, code)) {
    return LEGACY_METHOD_ALIASES[code];
  }
  return null;
}

/** As the distribution reads a stored method: legacy codes converted, unknown or empty codes read as `per_apartment`. */
export function methodOrDefault(code: unknown): MethodCode {
  return canonicalMethod(code) ?? 'per_apartment';
}

/**
 * The label of a stored method on one family of screens. Legacy codes get the
 * label of the code they stand for; an unknown code is shown as itself.
 */
export function methodLabel(code: unknown, set: MethodLabelSet = 'columns'): string {
  const canonical = canonicalMethod(code);
  if (canonical) return LABELS[set][canonical];
  return typeof code === 'string' ? code : '';
}

/** True for the methods that read a meter type (consumption and meter count). */
export function methodNeedsMeter(code: MethodCode): boolean {
  return code === 'per_consumption' || code === 'per_meter_count';
}

export const SCOPE_CODES = ['association', 'building', 'staircase', 'section', 'group'] as const;
export type ScopeCode = (typeof SCOPE_CODES)[number];

const SCOPE_LABELS: Record<ScopeCode, string> = {
  association: 'Toată asociația',
  building: 'Bloc',
  staircase: 'Scară',
  section: 'Tronson',
  group: 'Grup de apartamente',
};

export function isScopeCode(code: unknown): code is ScopeCode {
  return typeof code === 'string' && (SCOPE_CODES as readonly string[]).includes(code);
}

export function scopeLabel(code: unknown): string {
  if (isScopeCode(code)) return SCOPE_LABELS[code];
  return typeof code === 'string' && code ? code : SCOPE_LABELS.association;
}
