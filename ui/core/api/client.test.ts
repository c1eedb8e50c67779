import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api, apiPathOf, request, sessionExpiredListeners } from './client';
import { DATA_CHANGED_EVENT, isDashboardDirty, takeDashboardDirty } from './changes';
import { ApiError, errorMessage } from './errors';
import { session } from './session';

const BASE = 'https://service.test:8443/api/v1';

interface Call {
  url: string;
  init: RequestInit;
}

let calls: Call[];

/** Answers every call with `reply`; records what was sent. */
function fakeFetch(reply: (call: Call) => Response | Promise<Response>) {
  calls = [];
  vi.stubGlobal('fetch', vi.fn(async (url: string, init: RequestInit) => {
    const call = { url: String(url), init };
    calls.push(call);
    return reply(call);
  }));
}

const json = (value: unknown, status = 200) =>
  new Response(JSON.stringify(value), { status, headers: { 'content-type': 'application/json' } });

function headersOf(call: Call): Record<string, string> {
  return { ...(call.init.headers as Record<string, string>) };
}

let changes = 0;
const countChange = () => { changes += 1; };

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
  session.base = BASE;
  session.token = 'tok-1';
  session.tenantId = '7';
  changes = 0;
  window.addEventListener(DATA_CHANGED_EVENT, countChange);
});

afterEach(() => {
  window.removeEventListener(DATA_CHANGED_EVENT, countChange);
  sessionExpiredListeners.clear();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('request: address and headers', () => {
  it('drops empty query entries and keeps the rest in order', async () => {
    fakeFetch(() => json([]));
    await api.get('/apartments', { per_page: 999, search: '', floor: null, x: undefined, active: false, ratio: 0.5 });
    expect(calls[0].url).toBe(`${BASE}/apartments?per_page=999&active=false&ratio=0.5`);
  });

  it('removes one trailing slash of the base and encodes like a form', async () => {
    session.base = `${BASE}/`;
    fakeFetch(() => json({}));
    await api.get('/search', { q: 'Ștefan & co', page: 2 });
    expect(calls[0].url).toBe(`${BASE}/search?q=%C8%98tefan+%26+co&page=2`);
  });

  it('sends the credentials and a JSON content type only with a body', async () => {
    fakeFetch(() => json({}));
    await api.get('/me');
    await api.post('/x', { a: 1 });
    await api.post('/y');
    await request('/auth/login', { method: 'POST', body: { email: 'a' }, anonymous: true });

    expect(headersOf(calls[0])).toEqual({ Accept: 'application/json', Authorization: 'Bearer tok-1', 'X-Tenant-ID': '7' });
    expect(calls[0].init.method).toBe('GET');
    expect(headersOf(calls[1])['Content-Type']).toBe('application/json');
    expect(calls[1].init.body).toBe('{"a":1}');
    expect(headersOf(calls[2])['Content-Type']).toBeUndefined();
    expect(calls[2].init.body).toBeUndefined();
    expect(headersOf(calls[3])).toEqual({ Accept: 'application/json', 'Content-Type': 'application/json' });
  });

  it('sends no credentials that are not stored', async () => {
    session.clear();
    fakeFetch(() => json({}));
    await api.get('/public');
    expect(headersOf(calls[0])).toEqual({ Accept: 'application/json' });
  });

  it('uses the run-time configured base when none is stored', async () => {
    session.base = null;
    window.__DOMUSVERA_CONFIG__ = { apiBase: 'http://127.0.0.1:8787/api/v1' };
    try {
      fakeFetch(() => json({}));
      await api.get('/health');
      expect(calls[0].url).toBe('http://127.0.0.1:8787/api/v1/health');
    } finally {
      delete window.__DOMUSVERA_CONFIG__;
    }
    expect(session.base).toBe('https://app.domusvera.ro/api/v1');
  });
});

describe('request: answers', () => {
  it.each<[string, unknown, boolean, unknown]>([
    ['data only → the list', { data: [1, 2] }, false, [1, 2]],
    ['data with current_page → whole object', { data: [1], current_page: 1 }, false, { data: [1], current_page: 1 }],
    ['envelope keeps data only', { data: [1, 2] }, true, { data: [1, 2] }],
    ['envelope keeps paginated', { data: [1], current_page: 1 }, true, { data: [1], current_page: 1 }],
    ['record as it is', { id: 3 }, false, { id: 3 }],
    ['list as it is', [1], false, [1]],
    ['data null', { data: null }, false, null],
  ])('%s', async (_name, answer, envelope, expected) => {
    fakeFetch(() => json(answer));
    await expect(request('/x', { envelope })).resolves.toEqual(expected);
  });

  it('reads an empty answer as null and a non-JSON one as text', async () => {
    fakeFetch(() => new Response('', { status: 200 }));
    await expect(api.get('/x')).resolves.toBeNull();
    fakeFetch(() => new Response('gata', { status: 200 }));
    await expect(api.get('/x')).resolves.toBe('gata');
  });

  it('marks a change after writes only', async () => {
    fakeFetch(() => json({ id: 1 }));
    await api.get('/x');
    expect(changes).toBe(0);
    expect(isDashboardDirty()).toBe(false);
    await api.put('/x/1', { a: 1 });
    expect(changes).toBe(1);
    expect(takeDashboardDirty()).toBe(true);
    expect(takeDashboardDirty()).toBe(false);
    await request('/x', { method: 'get' });
    expect(changes).toBe(1);
  });

  it('answers 204 with nothing and still marks the change', async () => {
    fakeFetch(() => new Response(null, { status: 204 }));
    await expect(api.delete('/x/1')).resolves.toBeUndefined();
    expect(calls[0].init.body).toBeUndefined();
    expect(changes).toBe(1);
    expect(sessionStorage.getItem('domusvera.dashboardDirty')).toBe('1');
  });

  it('sends a DELETE body only when given', async () => {
    fakeFetch(() => new Response(null, { status: 204 }));
    await api.delete('/x', { ids: [1, 2] });
    expect(calls[0].init.body).toBe('{"ids":[1,2]}');
  });
});

describe('request: failures', () => {
  async function failure(promise: Promise<unknown>): Promise<ApiError> {
    try {
      await promise;
    } catch (error) {
      expect(error).toBeInstanceOf(ApiError);
      return error as ApiError;
    }
    throw new Error('the call did not fail');
  }

  it.each<[string, () => Response, number, string, unknown]>([
    ['message of the answer', () => json({ message: 'Nu ai acces.' }, 403), 403, 'Nu ai acces.', { message: 'Nu ai acces.' }],
    ['no message', () => json({ error: 'x' }, 500), 500, 'Eroare 500', { error: 'x' }],
    ['non-JSON 502 page', () => new Response('<h1>Bad gateway</h1>', { status: 502 }), 502, 'Eroare 502', '<h1>Bad gateway</h1>'],
    ['empty 404', () => new Response('', { status: 404 }), 404, 'Eroare 404', null],
    ['numeric message', () => json({ message: 42 }, 409), 409, '42', { message: 42 }],
  ])('%s', async (_name, reply, status, message, body) => {
    fakeFetch(reply);
    const error = await failure(api.get('/x'));
    expect([error.status, error.message, error.body]).toEqual([status, message, body]);
  });

  it('keeps a 422 answer whole and marks no change', async () => {
    const answer = { message: 'Date invalide.', errors: { number: ['Numărul e obligatoriu.'] } };
    fakeFetch(() => json(answer, 422));
    const error = await failure(api.post('/apartments', {}));
    expect(error.status).toBe(422);
    expect(error.message).toBe('Date invalide.');
    expect(error.body).toEqual(answer);
    expect(error.fieldErrors).toEqual({ number: ['Numărul e obligatoriu.'] });
    expect(changes).toBe(0);
    expect(isDashboardDirty()).toBe(false);
  });

  it('ends the session on an authenticated 401 before the caller sees the error', async () => {
    session.apartmentId = '12';
    session.user = { id: 1 };
    const order: string[] = [];
    sessionExpiredListeners.add(() => order.push(`first:${session.token}`));
    sessionExpiredListeners.add(() => { throw new Error('listener failure'); });
    sessionExpiredListeners.add(() => order.push('third'));
    vi.spyOn(globalThis, 'setTimeout').mockImplementation((() => 0) as unknown as typeof setTimeout);
    fakeFetch(() => json({ message: 'Unauthenticated.' }, 401));

    const error: ApiError = await api.get('/me').then(() => { throw new Error('no failure'); }, (e: ApiError) => {
      order.push(`caller:${session.token}`);
      return e;
    });
    expect(error.status).toBe(401);
    expect(error.message).toBe('Sesiunea a expirat. Conectează-te din nou.');
    expect(error.body).toBeUndefined();
    expect(order).toEqual(['first:null', 'third', 'caller:null']);
    expect([session.token, session.tenantId, session.apartmentId, session.user]).toEqual([null, null, null, null]);
    expect(session.base).toBe(BASE);
  });

  it('treats a 401 of an anonymous call as an ordinary refusal', async () => {
    const expired = vi.fn();
    sessionExpiredListeners.add(expired);
    fakeFetch(() => json({ message: 'Email sau parolă greșită.' }, 401));
    const error = await failure(request('/auth/login', { method: 'POST', body: {}, anonymous: true }));
    expect([error.status, error.message]).toEqual([401, 'Email sau parolă greșită.']);
    expect(session.token).toBe('tok-1');
    expect(expired).not.toHaveBeenCalled();
  });

  it('names the server origin when it does not answer, and offline when the engine says so', async () => {
    const refused = new TypeError('Failed to fetch');
    fakeFetch(() => { throw refused; });
    const unreachable = await failure(api.get('/x'));
    expect([unreachable.status, unreachable.message, unreachable.body]).toEqual([
      0, 'Serverul nu răspunde (https://service.test:8443). Încearcă din nou.', refused,
    ]);

    vi.spyOn(navigator, 'onLine', 'get').mockReturnValue(false);
    const offline = await failure(api.post('/x', {}));
    expect([offline.status, offline.message]).toEqual([0, 'Nu ai conexiune la internet.']);
    expect(changes).toBe(0);
  });

  it('reports an aborted JSON call as the status-0 error', async () => {
    const controller = new AbortController();
    fakeFetch((call) => {
      expect(call.init.signal).toBe(controller.signal);
      controller.abort();
      throw new DOMException('aborted', 'AbortError');
    });
    const error = await failure(api.get('/x', undefined, controller.signal));
    expect(error.status).toBe(0);
    expect(error.message).toContain('Serverul nu răspunde');
  });
});

describe('paged', () => {
  it.each<[string, unknown, unknown]>([
    ['plain list', [{ id: 1 }], { data: [{ id: 1 }] }],
    ['null', null, { data: [] }],
    ['text', 'x', { data: [] }],
    ['current_page', { data: [1], current_page: 2, last_page: 3, per_page: 1, total: 3 },
      { data: [1], meta: { current_page: 2, last_page: 3, per_page: 1, total: 3 } }],
    ['current_page without data', { current_page: 1, total: 0 }, { data: [], meta: { current_page: 1, total: 0 } }],
    ['meta and links', { data: [1], meta: { total: 1 }, links: { next: null } },
      { data: [1], meta: { total: 1 }, links: { next: null } }],
    ['object without data', { items: [1] }, { data: [], meta: undefined, links: undefined }],
  ])('%s', async (_name, answer, expected) => {
    fakeFetch(() => json(answer));
    await expect(api.paged('/x', { page: 2 })).resolves.toEqual(expected);
  });
});

describe('upload', () => {
  it('posts a multipart form with files first, credentials and no content type', async () => {
    fakeFetch(() => json({ data: { id: 9 }, current_page: 1 }));
    const file = new File(['%PDF'], 'factura.pdf', { type: 'application/pdf' });
    const answer = await api.upload('/invoices/ocr', { file }, { year: 2025, note: 'x', none: null });
    expect(answer).toEqual({ id: 9 });
    const { init } = calls[0];
    expect(init.method).toBe('POST');
    expect(headersOf(calls[0])).toEqual({ Accept: 'application/json', Authorization: 'Bearer tok-1', 'X-Tenant-ID': '7' });
    const form = init.body as FormData;
    expect([...form.keys()]).toEqual(['file', 'year', 'note']);
    expect(form.get('year')).toBe('2025');
    expect((form.get('file') as File).name).toBe('factura.pdf');
    expect(changes).toBe(0);
  });

  it('ends the session on 401 and reads error answers', async () => {
    fakeFetch(() => json({}, 401));
    await expect(api.upload('/x', {})).rejects.toMatchObject({ status: 401 });
    expect(session.token).toBeNull();
    fakeFetch(() => json({ message: 'Fișier prea mare.' }, 413));
    await expect(api.upload('/x', {})).rejects.toMatchObject({ status: 413, message: 'Fișier prea mare.' });
  });
});

describe('bytes and download', () => {
  it('returns the bytes with binary Accept and marks no change', async () => {
    fakeFetch(() => new Response(new Uint8Array([37, 80, 68, 70]), { status: 200 }));
    const bytes = await api.bytes('/bills/3/pdf', { copy: 1, empty: '' }, undefined, 'post');
    expect(Array.from(bytes)).toEqual([37, 80, 68, 70]);
    expect(calls[0].url).toBe(`${BASE}/bills/3/pdf?copy=1`);
    expect(calls[0].init.method).toBe('POST');
    expect(calls[0].init.body).toBeUndefined();
    expect(headersOf(calls[0]).Accept).toBe('application/pdf, application/octet-stream');
    expect(headersOf(calls[0]).Authorization).toBe('Bearer tok-1');
    expect(changes).toBe(0);
  });

  it.each<[string, () => Response, number, string]>([
    ['empty file', () => new Response(new Uint8Array(0), { status: 200 }), 0, 'Fișierul trimis de server e gol.'],
    ['error answer', () => json({ message: 'Lista nu există.' }, 404), 404, 'Lista nu există.'],
    ['error page', () => new Response('oops', { status: 500 }), 500, 'Eroare 500'],
    ['expired', () => new Response('', { status: 401 }), 401, 'Sesiunea a expirat. Conectează-te din nou.'],
  ])('%s', async (_name, reply, status, message) => {
    fakeFetch(reply);
    await expect(api.bytes('/x')).rejects.toMatchObject({ status, message });
  });

  it('rethrows its own abort unchanged and turns other send failures into status 0', async () => {
    const controller = new AbortController();
    const abort = new DOMException('aborted', 'AbortError');
    fakeFetch(() => { controller.abort(); throw abort; });
    await expect(api.bytes('/x', undefined, controller.signal)).rejects.toBe(abort);
    fakeFetch(() => { throw new TypeError('Failed to fetch'); });
    await expect(api.bytes('/x')).rejects.toMatchObject({ status: 0, message: 'Serverul nu răspunde (https://service.test:8443). Încearcă din nou.' });
  });

  it('download hands the bytes to a browser download released after 30 s', async () => {
    vi.useFakeTimers();
    try {
      URL.createObjectURL = vi.fn(() => 'blob:doc');
      URL.revokeObjectURL = vi.fn();
      const names: string[] = [];
      vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
        names.push(this.download);
      });
      fakeFetch(() => new Response(new Uint8Array([1]), { status: 200, headers: { 'content-type': 'application/pdf' } }));
      await expect(api.download('/export', 'Lista 03-2025.pdf')).resolves.toBe('downloaded');
      expect(names).toEqual(['Lista 03-2025.pdf']);
      vi.advanceTimersByTime(29_999);
      expect(URL.revokeObjectURL).not.toHaveBeenCalled();
      vi.advanceTimersByTime(1);
      expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:doc');
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('errorMessage', () => {
  it.each<[unknown, string | undefined, string]>([
    [new ApiError('Eroare 500', 500), undefined, 'Eroare 500'],
    [new Error('altceva'), undefined, 'altceva'],
    [new Error(''), undefined, 'Ceva n-a mers. Încearcă din nou.'],
    ['text aruncat', undefined, 'text aruncat'],
    ['   ', undefined, 'Ceva n-a mers. Încearcă din nou.'],
    [null, undefined, 'Ceva n-a mers. Încearcă din nou.'],
    [{ message: 'obiect' }, 'Nu s-a salvat.', 'Nu s-a salvat.'],
  ])('%j', (error, fallback, expected) => expect(errorMessage(error, fallback)).toBe(expected));
});

describe('apiPathOf: only the API base receives the token', () => {
  it.each<[string | null, string | null]>([
    [`${BASE}/files/3?x=1`, '/files/3?x=1'],
    ['/invoices/7/pdf', '/invoices/7/pdf'],
    ['/api/v1/invoices/7/pdf', '/invoices/7/pdf'],
    ['files/3', '/files/3'],
    ['https://evil.test/api/v1/files/3', null],
    ['//evil.test/api/v1/x', null],
    ['https://service.test:8443/other/x', null],
    ['https://service.test/api/v1/x', null],
    ['', null],
    [null, null],
  ])('%s → %s', (address, expected) => expect(apiPathOf(address)).toBe(expected));
});
