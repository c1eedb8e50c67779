import { describe, expect, it } from 'vitest';
import { runPool } from './runPool';

describe('the pool of workers', () => {
  it('keeps at most four in flight and stops taking work once the generation is stale', async () => {
    let inFlight = 0;
    let peak = 0;
    const done: number[] = [];
    let generation = 1;
    const work = async (k: number) => {
      inFlight += 1;
      peak = Math.max(peak, inFlight);
      await new Promise((r) => setTimeout(r, 1));
      inFlight -= 1;
      done.push(k);
      if (k === 5) generation = 2;
    };
    await runPool(Array.from({ length: 20 }, (_, i) => i), 4, work, () => generation === 1);
    expect(peak).toBe(4);
    expect(done.length).toBeLessThan(20);
    expect(done).toContain(5);
  });
});
