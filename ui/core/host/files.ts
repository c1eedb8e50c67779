// How generated or downloaded documents leave the interface: the share sheet
// on phones, the host's save dialog and viewer on the desktop, the browser's
// download or a new tab elsewhere.
import { HostCommandError, invokeHost, isCommandMissing, isDesktopHost, isMobileDevice, type HostBytes } from './ipc';

const STAGED_GONE = 410;

export type SaveResult = 'saved' | 'cancelled' | 'downloaded';

export const SAVE_URL_LIFETIME_MS = 30_000;
export const OPEN_URL_LIFETIME_MS = 60_000;

function toBlob(bytes: HostBytes, mediaType: string): Blob {
  return bytes instanceof Blob ? bytes : new Blob([bytes as BlobPart], { type: mediaType });
}

type ShareOutcome = 'shared' | 'cancelled' | 'unavailable';

async function tryShare(bytes: HostBytes, fileName: string, mediaType: string): Promise<ShareOutcome> {
  if (typeof File === 'undefined' || typeof navigator.share !== 'function') return 'unavailable';
  const file = new File([bytes as BlobPart], fileName, { type: mediaType });
  if (typeof navigator.canShare === 'function' && !navigator.canShare({ files: [file] })) return 'unavailable';
  try {
    await navigator.share({ files: [file], title: fileName });
    return 'shared';
  } catch (error) {
    // DOMException is not an Error subclass in every engine; read its name.
    const name = error !== null && typeof error === 'object' ? (error as { name?: unknown }).name : undefined;
    return name === 'AbortError' ? 'cancelled' : 'unavailable';
  }
}

/** Offers the bytes as a file; answers "saved", "cancelled" or "downloaded". Host errors are thrown. */
export async function saveBytes(bytes: HostBytes, fileName: string, mediaType = 'application/pdf'): Promise<SaveResult> {
  if (isMobileDevice()) {
    const shared = await tryShare(bytes, fileName, mediaType);
    if (shared === 'shared') return 'saved';
    if (shared === 'cancelled') return 'cancelled';
  } else if (isDesktopHost()) {
    try {
      const path = await invokeHost<string | null>('save_file', bytes, { fileName, contentType: 'application/octet-stream' });
      return path ? 'saved' : 'cancelled';
    } catch (error) {
      if (!isCommandMissing(error)) throw error;
    }
  }
  const url = URL.createObjectURL(toBlob(bytes, mediaType));
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), SAVE_URL_LIFETIME_MS);
  return 'downloaded';
}

type StageFunction = (bytes: Uint8Array | ArrayBuffer) => unknown;

/**
 * In the desktop host the page's own process can write a document to a staged file and hand
 * back a token (much faster than sending large bytes as a request body). Null when that is not
 * available or did not work; the caller then sends the bytes.
 */
async function stageInHost(bytes: HostBytes): Promise<string | null> {
  const stage = (window as unknown as { __domusveraStageBytes?: StageFunction }).__domusveraStageBytes;
  if (typeof stage !== 'function') return null;
  try {
    const token = stage(bytes instanceof Blob ? await bytes.arrayBuffer() : bytes);
    return typeof token === 'string' && token !== '' ? token : null;
  } catch {
    return null;
  }
}

/** Opens the bytes in the system's viewer (host), the share sheet (phone) or a new tab. */
export async function openBytes(bytes: HostBytes, fileName: string, mediaType = 'application/pdf'): Promise<void> {
  if (isMobileDevice()) {
    const shared = await tryShare(bytes, fileName, mediaType);
    if (shared !== 'unavailable') return;
  } else if (isDesktopHost()) {
    try {
      const staged = await stageInHost(bytes);
      if (staged) {
        try {
          await invokeHost('open_bytes', { staged, fileName: encodeURIComponent(fileName) });
          return;
        } catch (error) {
          // 410: the host cannot see what the page staged (another temporary folder); send the bytes.
          if (!(error instanceof HostCommandError && error.status === STAGED_GONE)) throw error;
        }
      }
      await invokeHost('open_bytes', bytes, { fileName, contentType: 'application/octet-stream' });
      return;
    } catch (error) {
      if (!isCommandMissing(error)) throw error;
    }
  }
  const url = URL.createObjectURL(toBlob(bytes, mediaType));
  window.open(url, '_blank', 'noopener');
  setTimeout(() => URL.revokeObjectURL(url), OPEN_URL_LIFETIME_MS);
}
