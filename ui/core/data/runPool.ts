/**
 * Runs `work` over the keys with at most `width` at once, each worker taking the next key; stops
 * taking keys once `alive()` says the run is stale (a newer run started or the screen closed).
 */
export async function runPool<K>(keys: readonly K[], width: number, work: (key: K) => Promise<void>, alive: () => boolean): Promise<void> {
  let next = 0;
  const worker = async () => {
    while (alive() && next < keys.length) {
      const key = keys[next++];
      await work(key);
    }
  };
  await Promise.all(Array.from({ length: Math.min(width, keys.length) }, worker));
}
