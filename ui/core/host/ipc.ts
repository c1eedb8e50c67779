// The command and event channel to the desktop host. Commands are POSTs to
// dvipc://localhost/<name> (JSON, or raw bytes with x-filename and
// content-type); events arrive as the window event `domusvera-host-event`.

export const HOST_TAG = 'DomusVeraDesktop';
const IPC_ORIGIN = 'dvipc://localhost/';

function userAgent(): string {
  return typeof navigator === 'undefined' ? '' : navigator.userAgent ?? '';
}

/** True inside the desktop host (its user agent carries " DomusVeraDesktop/<version>"). */
export function isDesktopHost(): boolean {
  return userAgent().includes(` ${HOST_TAG}/`);
}

/** The host's version from the user agent, "0.0.0" outside the host. */
export function hostVersion(): string {
  const match = new RegExp(`${HOST_TAG}/([0-9.]+)`).exec(userAgent());
  return match && match[1] ? match[1] : '0.0.0';
}

/** A phone or tablet (iOS or Android user agent): documents go to the share sheet first. */
export function isMobileDevice(): boolean {
  return /Android|iPhone|iPad|iPod/i.test(userAgent());
}

/** A refused or failed host command; the message is the host's own text. */
export class HostCommandError extends Error {
  readonly status: number;
  constructor(message: string, status: number) {
    super(message);
    this.name = 'HostCommandError';
    this.status = status;
  }
}

/** True when the error says the host has no such command (another build of the shell). */
export function isCommandMissing(error: unknown): boolean {
  if (error instanceof HostCommandError && error.status === 404) return true;
  const text = error instanceof Error ? error.message : typeof error === 'string' ? error : '';
  return /not found/i.test(text);
}

export type HostBytes = Uint8Array | ArrayBuffer | Blob;

export interface BytesHeaders {
  fileName: string;
  contentType?: string;
}

/**
 * Calls a host command (a plain name, or a facility and its operation such as
 * "opener/open_url"). With `bytes` and `headers` the body is the raw bytes;
 * otherwise `args` travel as JSON. Resolves with the JSON answer (null when
 * empty); rejects with a HostCommandError carrying the host's text.
 */
export async function invokeHost<T = unknown>(name: string, args?: unknown): Promise<T>;
export async function invokeHost<T = unknown>(name: string, bytes: HostBytes, headers: BytesHeaders): Promise<T>;
export async function invokeHost<T = unknown>(name: string, payload?: unknown, headers?: BytesHeaders): Promise<T> {
  const init: RequestInit = { method: 'POST' };
  if (headers) {
    init.headers = {
      'x-filename': encodeURIComponent(headers.fileName),
      'content-type': headers.contentType ?? 'application/octet-stream',
    };
    init.body = payload as BodyInit;
  } else {
    init.headers = { 'content-type': 'application/json' };
    init.body = JSON.stringify(payload ?? {});
  }
  let response: Response;
  try {
    response = await fetch(IPC_ORIGIN + name.split('/').map(encodeURIComponent).join('/'), init);
  } catch (error) {
    const detail = error instanceof Error && error.message ? `: ${error.message}` : '';
    throw new HostCommandError(`Aplicația nu a răspuns la comanda ${name}${detail}`, 0);
  }
  const text = await response.text().catch(() => '');
  if (response.status !== 200) {
    throw new HostCommandError(text.trim() || `Eroare ${response.status}`, response.status);
  }
  if (text === '') return null as T;
  try {
    return JSON.parse(text) as T;
  } catch {
    return text as T;
  }
}

export const HOST_EVENT = 'domusvera-host-event';

interface HostEventDetail {
  event?: unknown;
  payload?: unknown;
}

/** Runs `handler` with the payload of every host event called `name`; returns the unsubscribe function. */
export function onHostEvent<T = unknown>(name: string, handler: (payload: T) => void): () => void {
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<HostEventDetail>).detail;
    if (detail && typeof detail === 'object' && detail.event === name) handler(detail.payload as T);
  };
  window.addEventListener(HOST_EVENT, listener);
  return () => window.removeEventListener(HOST_EVENT, listener);
}
