// The API client: one request per call, the service's headers, answer
// unwrapping, the failure rules and the end of the session on a 401.
import { saveBytes, type SaveResult } from '../host/files';
import { markDataChanged } from './changes';
import { ApiError } from './errors';
import { session } from './session';

export type Query = Record<string, unknown>;

export interface RequestOptions {
  method?: string;
  query?: Query;
  /** Any JSON value; absent means no body. */
  body?: unknown;
  /** Send no credentials; a 401 is an ordinary refusal. */
  anonymous?: boolean;
  /** Return the whole parsed answer without unwrapping. */
  envelope?: boolean;
  signal?: AbortSignal;
}

export interface Paged<T = unknown> {
  data: T[];
  meta?: Record<string, unknown>;
  links?: unknown;
}

/** Callbacks run, in insertion order, each time an authenticated call is answered 401. */
export const sessionExpiredListeners = new Set<() => void>();

export const MESSAGES = {
  offline: 'Nu ai conexiune la internet.',
  unreachable: (origin: string) => `Serverul nu răspunde (${origin}). Încearcă din nou.`,
  expired: 'Sesiunea a expirat. Conectează-te din nou.',
  status: (status: number) => `Eroare ${status}`,
  emptyFile: 'Fișierul trimis de server e gol.',
} as const;

const BINARY_ACCEPT = 'application/pdf, application/octet-stream';

function isObject(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function queryText(value: unknown): string {
  if (typeof value === 'number') return Number.isFinite(value) ? String(value) : '';
  return String(value);
}

/** The full address of a path under the API base, with the non-empty query entries. */
export function apiUrl(path: string, query?: Query): string {
  const base = session.base.replace(/\/$/, '');
  let url = base + path;
  if (query) {
    const params = new URLSearchParams();
    for (const [name, value] of Object.entries(query)) {
      if (value === null || value === undefined || value === '') continue;
      params.set(name, queryText(value));
    }
    const text = params.toString();
    if (text) url += (url.includes('?') ? '&' : '?') + text;
  }
  return url;
}

function baseOrigin(): string {
  try {
    return new URL(session.base).origin;
  } catch {
    return session.base;
  }
}

function sendFailure(failure: unknown): ApiError {
  const offline = typeof navigator !== 'undefined' && navigator.onLine === false;
  return new ApiError(offline ? MESSAGES.offline : MESSAGES.unreachable(baseOrigin()), 0, failure);
}

function credentials(headers: Record<string, string>): Record<string, string> {
  const token = session.token;
  if (token) headers.Authorization = `Bearer ${token}`;
  const tenantId = session.tenantId;
  if (tenantId) headers['X-Tenant-ID'] = tenantId;
  return headers;
}

function reportListenerFailure(error: unknown): void {
  // A failing listener must not stop the others nor replace the 401 error.
  setTimeout(() => {
    throw error;
  });
}

/** Ends the session for the whole interface and gives the error the caller receives. */
function expireSession(): ApiError {
  session.clear();
  for (const listener of [...sessionExpiredListeners]) {
    try {
      listener();
    } catch (error) {
      reportListenerFailure(error);
    }
  }
  return new ApiError(MESSAGES.expired, 401);
}

async function readAnswer(response: Response): Promise<unknown> {
  let text: string;
  try {
    text = await response.text();
  } catch (failure) {
    throw sendFailure(failure);
  }
  if (text === '') return null;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

function statusError(status: number, body: unknown): ApiError {
  const message = isObject(body) && body.message != null ? String(body.message) : '';
  return new ApiError(message || MESSAGES.status(status), status, body);
}

async function send(url: string, init: RequestInit): Promise<Response> {
  try {
    return await fetch(url, init);
  } catch (failure) {
    throw sendFailure(failure);
  }
}

/** One call to the service. Every failure is an ApiError. */
export async function request<T = unknown>(path: string, options: RequestOptions = {}): Promise<T> {
  const method = (options.method ?? 'GET').toUpperCase();
  const headers: Record<string, string> = { Accept: 'application/json' };
  const hasBody = options.body !== undefined;
  if (hasBody) headers['Content-Type'] = 'application/json';
  if (!options.anonymous) credentials(headers);

  const response = await send(apiUrl(path, options.query), {
    method,
    headers,
    body: hasBody ? JSON.stringify(options.body) : undefined,
    signal: options.signal,
  });

  if (response.status === 401 && !options.anonymous) throw expireSession();
  if (response.status === 204) {
    if (method !== 'GET') markDataChanged();
    return undefined as T;
  }
  const answer = await readAnswer(response);
  if (response.status < 200 || response.status > 299) throw statusError(response.status, answer);
  if (method !== 'GET') markDataChanged();
  if (options.envelope) return answer as T;
  if (isObject(answer) && 'data' in answer && !('current_page' in answer)) return answer.data as T;
  return answer as T;
}

async function paged<T = unknown>(path: string, query?: Query, signal?: AbortSignal): Promise<Paged<T>> {
  const answer = await request<unknown>(path, { query, signal, envelope: true });
  if (Array.isArray(answer)) return { data: answer as T[] };
  if (!isObject(answer)) return { data: [] };
  const data = Array.isArray(answer.data) ? (answer.data as T[]) : [];
  if ('current_page' in answer) {
    const { data: _rows, ...meta } = answer;
    void _rows;
    return { data, meta };
  }
  return {
    data,
    meta: isObject(answer.meta) ? answer.meta : undefined,
    links: answer.links,
  };
}

async function upload<T = unknown>(path: string, files: Record<string, Blob>, fields?: Record<string, unknown>): Promise<T> {
  const form = new FormData();
  for (const [name, file] of Object.entries(files)) form.append(name, file);
  for (const [name, value] of Object.entries(fields ?? {})) {
    if (value === undefined || value === null) continue;
    form.append(name, String(value));
  }
  const response = await send(apiUrl(path), {
    method: 'POST',
    headers: credentials({ Accept: 'application/json' }),
    body: form,
  });
  if (response.status === 401) throw expireSession();
  const answer = await readAnswer(response);
  if (response.status < 200 || response.status > 299) throw statusError(response.status, answer);
  if (isObject(answer) && 'data' in answer) return answer.data as T;
  return answer as T;
}

async function fetchBytes(url: string, method: string, signal?: AbortSignal): Promise<{ bytes: Uint8Array; type: string }> {
  let response: Response;
  try {
    response = await fetch(url, { method, headers: credentials({ Accept: BINARY_ACCEPT }), signal });
  } catch (failure) {
    if (signal?.aborted) throw failure;
    throw sendFailure(failure);
  }
  if (response.status === 401) throw expireSession();
  if (response.status < 200 || response.status > 299) throw statusError(response.status, await readAnswer(response));
  let buffer: ArrayBuffer;
  try {
    buffer = await response.arrayBuffer();
  } catch (failure) {
    if (signal?.aborted) throw failure;
    throw sendFailure(failure);
  }
  if (buffer.byteLength === 0) throw new ApiError(MESSAGES.emptyFile, 0);
  return { bytes: new Uint8Array(buffer), type: response.headers.get('content-type') ?? 'application/octet-stream' };
}

async function bytes(path: string, query?: Query, signal?: AbortSignal, method = 'GET'): Promise<Uint8Array> {
  return (await fetchBytes(apiUrl(path, query), method.toUpperCase(), signal)).bytes;
}

/**
 * Downloads a file from the service and hands it to the user: the host's
 * save dialog inside the desktop host, the engine's download elsewhere.
 */
async function download(path: string, fileName: string): Promise<SaveResult> {
  const answer = await fetchBytes(apiUrl(path), 'GET');
  return saveBytes(answer.bytes, fileName, answer.type);
}

export const api = {
  get: <T = unknown>(path: string, query?: Query, signal?: AbortSignal) => request<T>(path, { query, signal }),
  post: <T = unknown>(path: string, body?: unknown) => request<T>(path, { method: 'POST', body }),
  put: <T = unknown>(path: string, body: unknown) => request<T>(path, { method: 'PUT', body }),
  patch: <T = unknown>(path: string, body: unknown) => request<T>(path, { method: 'PATCH', body }),
  delete: <T = unknown>(path: string, body?: unknown) => request<T>(path, { method: 'DELETE', body }),
  paged,
  upload,
  bytes,
  download,
};

/**
 * The path under the API base of an address the service sent (absolute, or
 * relative to the base), or null when it lies elsewhere: calls that carry
 * the token go only to the API base.
 */
export function apiPathOf(address: string | null | undefined): string | null {
  if (typeof address !== 'string' || address.trim() === '') return null;
  const base = session.base.replace(/\/$/, '');
  const text = address.trim();
  let baseUrl: URL;
  let url: URL;
  try {
    baseUrl = new URL(base + '/');
    if (text.startsWith('/') && !text.startsWith('//') && !text.startsWith(baseUrl.pathname)) {
      // A service path such as "/invoices/7/pdf": relative to the API base.
      url = new URL(text.slice(1), baseUrl);
    } else {
      url = new URL(text, baseUrl);
    }
  } catch {
    return null;
  }
  if (url.origin !== baseUrl.origin || !url.pathname.startsWith(baseUrl.pathname)) return null;
  return '/' + url.pathname.slice(baseUrl.pathname.length) + url.search;
}
