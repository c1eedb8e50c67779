// Small text rules of the sidebar and header: apartment labels, initials, the demo tag, list filters.
import type { ApartmentOption, Tenant } from '../stores/appContext';

export function apartmentLabel(a: Pick<ApartmentOption, 'number' | 'building' | 'staircase'>): string {
  const building = (a.building?.name ?? '').trim();
  const staircase = (a.staircase?.name ?? '').trim();
  const b = building.toLowerCase();
  const s = staircase.toLowerCase();
  const parts = !building || !staircase || b.includes(s) || s.includes(b) ? [building] : [building, staircase];
  const joined = parts.filter(Boolean).join(' · ');
  return joined ? `Ap. ${a.number} · ${joined}` : `Ap. ${a.number}`;
}

export function initials(name: string | null | undefined): string {
  const words = (name ?? '').trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return '?';
  const first = words[0][0];
  const last = words.length > 1 ? words[words.length - 1][0] : '';
  return (first + last).toUpperCase();
}

/** A slug with "demo" or "test" as a whole part between the ends, "_" or "-". */
export function isDemoSlug(slug: string | null | undefined): boolean {
  return (slug ?? '')
    .toLowerCase()
    .split(/[-_]/)
    .some((part) => part === 'demo' || part === 'test');
}

export function filterTenants(tenants: readonly Tenant[], query: string): Tenant[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...tenants];
  return tenants.filter((t) => t.name.toLowerCase().includes(q) || t.slug.toLowerCase().includes(q));
}

export function filterApartments(apartments: readonly ApartmentOption[], query: string): ApartmentOption[] {
  const q = query.trim().toLowerCase();
  if (!q) return [...apartments];
  return apartments.filter((a) =>
    [a.number, a.building?.name ?? '', a.staircase?.name ?? ''].join(' ').toLowerCase().includes(q),
  );
}
