// The update state of the program and its schedule: checks shortly after start, every six hours and on
// focus after an hour; snooze; download and install with progress; restart. Only inside the desktop host.
import { createStore, useStore } from '../shell/stores/store';
import {
  CHECK_INTERVAL_MS, CHECK_TIMEOUT_MS, FIRST_CHECK_MS, FOCUS_CHECK_AFTER_MS, SNOOZE_KEY, SNOOZE_MS,
  isSnoozed, readCheckAnswer, readSnooze, updateErrorMessage, type UpdateHandle,
} from './updates.logic';

export type UpdatePhase = 'idle' | 'available' | 'downloading' | 'installing' | 'error';

export interface UpdateState {
  phase: UpdatePhase;
  version: string;
  notes: string;
  required: boolean;
  downloaded: number;
  total: number | null;
  error: string;
}

export interface ProgressEvent {
  event: 'Started' | 'Progress' | 'Finished' | string;
  data?: { contentLength?: number | null; chunkLength?: number };
}

export interface UpdaterDeps {
  now(): number;
  online(): boolean;
  check(timeoutMs: number): Promise<unknown>;
  downloadAndInstall(id: number | string, onProgress: (e: ProgressEvent) => void): Promise<void>;
  restart(): Promise<void>;
  storage: { get(key: string): string | null; set(key: string, value: string | null): void };
  log(message: string, error: unknown): void;
}

const IDLE: UpdateState = { phase: 'idle', version: '', notes: '', required: false, downloaded: 0, total: null, error: '' };

export class Updater {
  readonly state = createStore<UpdateState>(IDLE);
  private handle: UpdateHandle | null = null;
  private checking = false;
  private lastCheck: number | null = null;
  private started = false;
  private timers: ReturnType<typeof setTimeout>[] = [];

  constructor(private readonly deps: UpdaterDeps) {}

  /** Once per process: the first check after 8 s, then every 6 h, and on focus after an hour. */
  start(): () => void {
    if (this.started) return () => undefined;
    this.started = true;
    this.timers.push(setTimeout(() => void this.check(), FIRST_CHECK_MS));
    this.timers.push(setInterval(() => void this.check(), CHECK_INTERVAL_MS));
    const onFocus = () => this.onFocus();
    const onVisible = () => {
      if (document.visibilityState === 'visible') this.onFocus();
    };
    window.addEventListener('focus', onFocus);
    document.addEventListener('visibilitychange', onVisible);
    return () => {
      for (const t of this.timers) clearTimeout(t);
      this.timers = [];
      window.removeEventListener('focus', onFocus);
      document.removeEventListener('visibilitychange', onVisible);
      this.started = false;
    };
  }

  onFocus(): void {
    if (this.lastCheck === null || this.deps.now() - this.lastCheck >= FOCUS_CHECK_AFTER_MS) void this.check();
  }

  async check(): Promise<void> {
    const phase = this.state.get().phase;
    if (this.checking || phase === 'downloading' || phase === 'installing' || phase === 'available') return;
    if (!this.deps.online()) return;
    this.checking = true;
    this.lastCheck = this.deps.now();
    try {
      const update = readCheckAnswer(await this.deps.check(CHECK_TIMEOUT_MS));
      if (!update) return;
      if (!update.required && isSnoozed(readSnooze(this.deps.storage.get(SNOOZE_KEY)), update.version, this.deps.now())) return;
      this.handle = update;
      this.state.set({ ...IDLE, phase: 'available', version: update.version, notes: update.notes, required: update.required });
    } catch (error) {
      this.deps.log('Verificarea actualizărilor a eșuat', error);
    } finally {
      this.checking = false;
    }
  }

  snooze(): void {
    const s = this.state.get();
    if (s.required || s.phase !== 'available') return;
    this.deps.storage.set(SNOOZE_KEY, JSON.stringify({ version: s.version, until: this.deps.now() + SNOOZE_MS }));
    this.handle = null;
    this.state.set(IDLE);
  }

  async install(): Promise<void> {
    const phase = this.state.get().phase;
    if (!this.handle || phase === 'downloading' || phase === 'installing') return;
    const handle = this.handle;
    this.state.update({ phase: 'downloading', downloaded: 0, total: null, error: '' });
    try {
      await this.deps.downloadAndInstall(handle.id, (e) => this.onProgress(e));
      this.state.update({ phase: 'installing' });
      await this.deps.restart();
    } catch (error) {
      this.state.update({ phase: 'error', downloaded: 0, error: updateErrorMessage(error) });
    }
  }

  onProgress(e: ProgressEvent): void {
    const s = this.state.get();
    if (e.event === 'Started') {
      const length = e.data?.contentLength;
      this.state.update({ total: typeof length === 'number' && length > 0 ? length : null });
    } else if (e.event === 'Progress') {
      this.state.update({ downloaded: s.downloaded + (Number(e.data?.chunkLength) || 0) });
    } else if (e.event === 'Finished') {
      this.state.update({ phase: 'installing' });
    }
  }

  dismissError(): void {
    if (this.state.get().phase !== 'error') return;
    if (this.handle) this.state.update({ phase: 'available', error: '', downloaded: 0 });
    else this.state.set(IDLE);
  }
}

export const useUpdateState = (updater: Updater) => useStore(updater.state);
