import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SNOOZE_KEY, UPDATE_MESSAGES, progressPercent, readCheckAnswer, updateErrorMessage } from './updates.logic';
import { Updater, type ProgressEvent, type UpdaterDeps } from './updater';

function offer(version: string, required = false) {
  return { id: 1, available: true, version, body: '  Noutăți \n', rawJson: JSON.stringify({ version, required }) };
}

function setup(answers: unknown[]) {
  const store = new Map<string, string>();
  let progress: ((e: ProgressEvent) => void) | null = null;
  let finish: { resolve: () => void; reject: (e: unknown) => void } | null = null;
  const deps: UpdaterDeps = {
    now: () => Date.now(),
    online: () => true,
    check: vi.fn(async () => answers.shift() ?? null),
    downloadAndInstall: vi.fn((_id, onProgress) => {
      progress = onProgress;
      return new Promise<void>((resolve, reject) => (finish = { resolve, reject }));
    }),
    restart: vi.fn(async () => undefined),
    storage: { get: (k) => store.get(k) ?? null, set: (k, v) => (v === null ? store.delete(k) : store.set(k, v)) },
    log: vi.fn(),
  };
  return { deps, store, updater: new Updater(deps), progress: (e: ProgressEvent) => progress!(e), finish: () => finish! };
}

describe('update state machine', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date('2026-03-16T08:00:00Z'));
  });
  afterEach(() => vi.useRealTimers());

  it('snoozes 1.0.9 for 24 h while 1.1.0 shows at once', async () => {
    const { updater, store } = setup([offer('1.0.9'), offer('1.0.9'), offer('1.1.0')]);
    await updater.check();
    expect(updater.state.get()).toMatchObject({ phase: 'available', version: '1.0.9', notes: 'Noutăți', required: false });
    updater.snooze();
    expect(updater.state.get().phase).toBe('idle');
    expect(JSON.parse(store.get(SNOOZE_KEY)!)).toEqual({ version: '1.0.9', until: Date.now() + 86_400_000 });
    await updater.check();
    expect(updater.state.get().phase).toBe('idle');
    await updater.check();
    expect(updater.state.get()).toMatchObject({ phase: 'available', version: '1.1.0' });
  });

  it('a required update ignores the snooze and cannot be snoozed', async () => {
    const { updater, store } = setup([offer('1.0.9', true)]);
    store.set(SNOOZE_KEY, JSON.stringify({ version: '1.0.9', until: Date.now() + 1000 }));
    await updater.check();
    expect(updater.state.get()).toMatchObject({ phase: 'available', required: true });
    updater.snooze();
    expect(updater.state.get().phase).toBe('available');
  });

  it('downloads with progress, shows unknown size as unknown, installs and restarts', async () => {
    const t = setup([offer('1.1.0')]);
    await t.updater.check();
    const installing = t.updater.install();
    void t.updater.install(); // ignored while downloading
    expect(t.deps.downloadAndInstall).toHaveBeenCalledTimes(1);
    t.progress({ event: 'Started', data: { contentLength: null } });
    t.progress({ event: 'Progress', data: { chunkLength: 500 } });
    const s = t.updater.state.get();
    expect(s).toMatchObject({ phase: 'downloading', downloaded: 500, total: null });
    expect(progressPercent(s.downloaded, s.total)).toBeNull();
    t.progress({ event: 'Finished' });
    expect(t.updater.state.get().phase).toBe('installing');
    t.finish().resolve();
    await installing;
    expect(t.deps.restart).toHaveBeenCalled();
  });

  it('a failed install shows the message and dismissing returns to available', async () => {
    const t = setup([offer('1.1.0')]);
    await t.updater.check();
    const installing = t.updater.install();
    t.finish().reject(new Error('Signature verification failed'));
    await installing;
    expect(t.updater.state.get()).toMatchObject({ phase: 'error', error: UPDATE_MESSAGES.signature, downloaded: 0 });
    t.updater.dismissError();
    expect(t.updater.state.get().phase).toBe('available');
  });

  it('checks 8 s after start, and on focus only after an hour since the last check began', async () => {
    const { updater, deps } = setup([]);
    const stop = updater.start();
    await vi.advanceTimersByTimeAsync(8_000);
    expect(deps.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(30 * 60_000);
    updater.onFocus();
    expect(deps.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(31 * 60_000);
    updater.onFocus();
    expect(deps.check).toHaveBeenCalledTimes(2);
    stop();
  });
});

describe('update rules', () => {
  it.each([
    ['Minisign SIGNATURE mismatch', UPDATE_MESSAGES.signature],
    ['error sending request for url', UPDATE_MESSAGES.network],
    ['operation timed out', UPDATE_MESSAGES.network],
    ['DNS lookup failed', UPDATE_MESSAGES.network],
    ['Permission denied writing /opt', UPDATE_MESSAGES.other],
  ])('%s', (text, message) => expect(updateErrorMessage(new Error(text))).toBe(message));

  it('progress and check answers', () => {
    expect([progressPercent(50, 200), progressPercent(300, 200), progressPercent(1, 0)]).toEqual([25, 100, null]);
    expect(readCheckAnswer(null)).toBeNull();
    expect(readCheckAnswer({ id: 1, available: false, version: '2' })).toBeNull();
    expect(readCheckAnswer({ version: '2' })).toBeNull();
    expect(readCheckAnswer({ id: 3, version: '2', rawJson: { required: true } })).toMatchObject({ required: true, notes: '' });
    expect(readCheckAnswer({ id: 3, version: '2', rawJson: { required: 'true' } })?.required).toBe(false);
  });
});
