// Demo rows for the gallery: apartments of one staircase with owners, debts and statuses.
import type { Tone } from '../core/toolkit';

export interface DemoFlat {
  id: number;
  number: string;
  staircase: string;
  owner: string;
  persons: number;
  area: number;
  previous: number;
  month: number;
  paid: number;
  debt: number | null;
  lastPayment: string | null;
  status: { label: string; tone: Tone };
}

const FIRST = ['Andrei', 'Maria', 'Ioana', 'Mihai', 'Elena', 'Ștefan', 'Cristina', 'Gabriel', 'Ana', 'Bogdan', 'Țicu', 'Raluca', 'Vlad', 'Irina', 'Sorin', 'Oana'];
const LAST = ['Popescu', 'Ionescu', 'Dumitrescu', 'Stănescu', 'Georgescu', 'Constantinescu', 'Munteanu', 'Țurcanu', 'Păunescu', 'Marinescu', 'Radu', 'Șerban', 'Florea', 'Dobre'];
const STATUSES: Array<{ label: string; tone: Tone }> = [
  { label: 'La zi', tone: 'ok' },
  { label: 'La zi', tone: 'ok' },
  { label: 'Restanță', tone: 'danger' },
  { label: 'Parțial', tone: 'warn' },
  { label: 'La zi', tone: 'ok' },
  { label: 'Plan de plată', tone: 'info' },
];

/** A deterministic pseudo-random sequence, so screenshots do not change between runs. */
function seeded(seed: number) {
  let s = seed;
  return () => {
    s = (s * 1664525 + 1013904223) % 4294967296;
    return s / 4294967296;
  };
}

export function demoFlats(count: number, seed = 7): DemoFlat[] {
  const rnd = seeded(seed);
  return Array.from({ length: count }, (_, i) => {
    const status = STATUSES[Math.floor(rnd() * STATUSES.length)];
    const month = Math.round((180 + rnd() * 420) * 100) / 100;
    const previous = status.tone === 'ok' ? 0 : Math.round(rnd() * 1800 * 100) / 100;
    const paid = status.tone === 'ok' ? month : Math.round(rnd() * month * 100) / 100;
    const debt = i % 11 === 5 ? null : Math.round((previous + month - paid) * 100) / 100;
    const day = 1 + Math.floor(rnd() * 28);
    return {
      id: i + 1,
      number: String(i + 1) + (i % 17 === 3 ? 'A' : ''),
      staircase: ['A', 'B', 'C'][i % 3],
      owner: `${FIRST[Math.floor(rnd() * FIRST.length)]} ${LAST[Math.floor(rnd() * LAST.length)]}`,
      persons: 1 + Math.floor(rnd() * 4),
      area: Math.round((38 + rnd() * 70) * 100) / 100,
      previous,
      month,
      paid,
      debt,
      lastPayment: i % 9 === 4 ? null : `2026-${String(1 + (i % 11)).padStart(2, '0')}-${String(day).padStart(2, '0')}`,
      status,
    };
  });
}
