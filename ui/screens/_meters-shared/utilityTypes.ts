// How utility types are named, measured and ordered wherever meters are shown: a blank name reads
// "Contor", a blank unit "mc", and the unnamed "Contor N" types that imports create come last.

const GENERIC = /^contor\s*\d*$/i;

export function typeLabel(name: unknown): string {
  const t = typeof name === 'string' ? name.trim() : '';
  return t || 'Contor';
}

export function typeUnit(unit: unknown): string {
  const t = typeof unit === 'string' ? unit.trim() : '';
  return t || 'mc';
}

export function isGenericType(name: unknown): boolean {
  return GENERIC.test(typeLabel(name).trim());
}

const collator = new Intl.Collator('ro', { sensitivity: 'base', numeric: true });

/** Named types in Romanian order (numbers compared as numbers), generic "Contor" types last. */
export function sortTypes<T extends { name: string }>(types: readonly T[]): T[] {
  return [...types].sort((a, b) => {
    const ga = isGenericType(a.name), gb = isGenericType(b.name);
    if (ga !== gb) return ga ? 1 : -1;
    return collator.compare(typeLabel(a.name), typeLabel(b.name));
  });
}
