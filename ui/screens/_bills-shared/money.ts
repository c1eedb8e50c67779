// Whole-bani arithmetic for the bills screens: amounts arrive in lei (numbers or
// decimal strings), are added as integers and shown in lei again, so a column of
// sums never drifts by a ban.
import { round2, toNumber } from '../../core/format/numbers';

/** The whole bani of an amount in lei, rounded as `round2` rounds (halves up). */
export function toBani(value: unknown): number {
  return Math.round(round2(toNumber(value)) * 100);
}

export function fromBani(bani: number): number {
  return bani / 100;
}

/** The sum of amounts in lei, each rounded to the ban before it is added. */
export function sumLei(values: readonly unknown[]): number {
  let bani = 0;
  for (const v of values) bani += toBani(v);
  return fromBani(bani);
}

/** a + b in lei, to the ban. */
export function addLei(a: unknown, b: unknown): number {
  return fromBani(toBani(a) + toBani(b));
}
