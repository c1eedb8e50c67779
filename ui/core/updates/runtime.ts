// The program's updater, wired to the host's updater and process facilities.
import { invokeHost, isDesktopHost, isMobileDevice, onHostEvent } from '../host';
import { PROCESS_RESTART, UPDATER_CHECK, UPDATER_DOWNLOAD_AND_INSTALL, UPDATER_PROGRESS_EVENT } from '../notifications/hostCommands';
import { readStorage, writeStorage } from '../shell/stores/store';
import { readCheckAnswer, type UpdateHandle } from './updates.logic';
import { Updater, type ProgressEvent } from './updater';

function withTimeout<T>(promise: Promise<T>, ms: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('timeout: serverul de actualizări nu a răspuns')), ms);
    promise.then(
      (v) => {
        clearTimeout(timer);
        resolve(v);
      },
      (e) => {
        clearTimeout(timer);
        reject(e);
      },
    );
  });
}

async function downloadAndInstall(id: number | string, onProgress: (e: ProgressEvent) => void): Promise<void> {
  const off = onHostEvent<{ id?: unknown } & ProgressEvent>(UPDATER_PROGRESS_EVENT, (payload) => {
    if (payload && String(payload.id) === String(id)) onProgress(payload);
  });
  try {
    await invokeHost(UPDATER_DOWNLOAD_AND_INSTALL, { id });
  } finally {
    off();
  }
}

export const updater = new Updater({
  now: () => Date.now(),
  online: () => navigator.onLine !== false,
  check: (timeoutMs) => withTimeout(invokeHost(UPDATER_CHECK), timeoutMs),
  downloadAndInstall,
  restart: async () => {
    await invokeHost(PROCESS_RESTART);
  },
  storage: { get: (k) => readStorage('local', k), set: (k, v) => writeStorage('local', k, v) },
  log: (message, error) => console.warn(message, error),
});

/** Updates exist only in the desktop host on a computer. */
export function updatesSupported(): boolean {
  return isDesktopHost() && !isMobileDevice();
}

export function startUpdates(): () => void {
  return updatesSupported() ? updater.start() : () => undefined;
}

/** The manual check of the settings screen: the update, or null when there is none. */
export async function checkManually(): Promise<UpdateHandle | null> {
  return readCheckAnswer(await withTimeout(invokeHost(UPDATER_CHECK), 20_000));
}

/** The manual install: downloads and installs without restarting. */
export async function installManually(handle: UpdateHandle): Promise<void> {
  await downloadAndInstall(handle.id, () => undefined);
}
