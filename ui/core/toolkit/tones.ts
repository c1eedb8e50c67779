// The six tones that carry every status colour, as CSS custom properties of the style sheet.
export type Tone = 'neutral' | 'brand' | 'ok' | 'warn' | 'danger' | 'info';

export const TONES: readonly Tone[] = ['neutral', 'brand', 'ok', 'warn', 'danger', 'info'];

/** Text colour of a tone (neutral is the ordinary dim text). */
export function toneColor(tone: Tone = 'neutral'): string {
  return `var(--tone-${tone})`;
}

/** Background tint of a tone: the secondary surface for neutral, the brand tint, else a 14 % tint. */
export function toneTint(tone: Tone = 'neutral'): string {
  return `var(--tone-${tone}-tint)`;
}
