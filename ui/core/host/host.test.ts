import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { externalUrl, openExternal, setPaymentEmbed } from './external';
import { openBytes, saveBytes } from './files';
import { HOST_EVENT, hostVersion, invokeHost, isDesktopHost, onHostEvent } from './ipc';

const DESKTOP_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/124.0.0.0 Safari/537.36 DomusVeraDesktop/1.0.8';
const PHONE_UA = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 Chrome/124.0 Mobile Safari/537.36';
const BROWSER_UA = 'Mozilla/5.0 (X11; Linux x86_64) Chrome/124.0 Safari/537.36';

interface Call {
  url: string;
  init: RequestInit;
}

let calls: Call[];

function useAgent(ua: string) {
  vi.spyOn(navigator, 'userAgent', 'get').mockReturnValue(ua);
}

function hostAnswers(reply: (call: Call) => Response) {
  calls = [];
  vi.stubGlobal('fetch', vi.fn(async (url: string, init: RequestInit) => {
    const call = { url: String(url), init };
    calls.push(call);
    return reply(call);
  }));
}

const bytes = new Uint8Array([37, 80, 68, 70]);
let clicked: { href: string; download: string }[];
let opened: unknown[][];

beforeEach(() => {
  calls = [];
  clicked = [];
  opened = [];
  URL.createObjectURL = vi.fn(() => 'blob:doc');
  URL.revokeObjectURL = vi.fn();
  vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
    clicked.push({ href: this.href, download: this.download });
  });
  vi.spyOn(window, 'open').mockImplementation((...args: unknown[]) => { opened.push(args); return null; });
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  Reflect.deleteProperty(navigator, 'share');
  Reflect.deleteProperty(navigator, 'canShare');
});

describe('host detection', () => {
  it.each<[string, boolean, string]>([
    [DESKTOP_UA, true, '1.0.8'],
    [`${BROWSER_UA} DomusVeraDesktop/2.10.3-beta`, true, '2.10.3'],
    [BROWSER_UA, false, '0.0.0'],
    ['DomusVeraDesktop/1.0.0', false, '1.0.0'],
  ])('%s', (ua, desktop, version) => {
    useAgent(ua);
    expect(isDesktopHost()).toBe(desktop);
    expect(hostVersion()).toBe(version);
  });
});

describe('invokeHost', () => {
  it('posts JSON arguments and reads the JSON answer', async () => {
    hostAnswers(() => new Response('{"ok":true}', { status: 200 }));
    await expect(invokeHost('set_payment_embed', { active: true })).resolves.toEqual({ ok: true });
    expect(calls[0].url).toBe('dvipc://localhost/set_payment_embed');
    expect(calls[0].init).toMatchObject({ method: 'POST', body: '{"active":true}', headers: { 'content-type': 'application/json' } });
  });

  it('posts raw bytes with the encoded file name', async () => {
    hostAnswers(() => new Response('null', { status: 200 }));
    await expect(invokeHost('save_file', bytes, { fileName: 'Lista 03/2025 ș.pdf' })).resolves.toBeNull();
    expect(calls[0].init.body).toBe(bytes);
    expect(calls[0].init.headers).toEqual({ 'x-filename': 'Lista%2003%2F2025%20%C8%99.pdf', 'content-type': 'application/octet-stream' });
  });

  it('rejects with the host text and status', async () => {
    hostAnswers(() => new Response('Tip de fișier nepermis.', { status: 400 }));
    await expect(invokeHost('open_bytes', {})).rejects.toMatchObject({ message: 'Tip de fișier nepermis.', status: 400 });
  });

  it('delivers only the named event with its payload', () => {
    const seen: unknown[] = [];
    const stop = onHostEvent<string>('domusvera://auth', (token) => seen.push(token));
    const send = (detail: unknown) => window.dispatchEvent(new CustomEvent(HOST_EVENT, { detail }));
    send({ event: 'domusvera://auth', payload: 'abc def' });
    send({ event: 'domusvera://other', payload: 'x' });
    send(null);
    stop();
    send({ event: 'domusvera://auth', payload: 'late' });
    expect(seen).toEqual(['abc def']);
  });
});

describe('saveBytes', () => {
  it.each<[string, () => Response, string]>([
    ['a chosen path', () => new Response('"/home/ana/Lista.pdf"', { status: 200 }), 'saved'],
    ['a cancelled dialog', () => new Response('null', { status: 200 }), 'cancelled'],
  ])('in the host: %s', async (_name, reply, expected) => {
    useAgent(DESKTOP_UA);
    hostAnswers(reply);
    await expect(saveBytes(bytes, 'Lista.pdf')).resolves.toBe(expected);
    expect(calls[0].url).toBe('dvipc://localhost/save_file');
    expect(clicked).toEqual([]);
  });

  it('in the host: throws the host error text', async () => {
    useAgent(DESKTOP_UA);
    hostAnswers(() => new Response('Nu am putut scrie fișierul: disc plin', { status: 500 }));
    await expect(saveBytes(bytes, 'a.pdf')).rejects.toThrow('Nu am putut scrie fișierul: disc plin');
    expect(clicked).toEqual([]);
  });

  it.each<[string, () => Response]>([
    ['404', () => new Response('Comandă necunoscută.', { status: 404 })],
    ['"not found" text', () => new Response('command Not Found', { status: 500 })],
  ])('falls back to a download when the host lacks the command (%s)', async (_name, reply) => {
    useAgent(DESKTOP_UA);
    hostAnswers(reply);
    await expect(saveBytes(bytes, 'a.pdf')).resolves.toBe('downloaded');
    expect(clicked).toEqual([{ href: 'blob:doc', download: 'a.pdf' }]);
  });

  it('in a browser: downloads and releases the address after 30 s', async () => {
    vi.useFakeTimers();
    useAgent(BROWSER_UA);
    hostAnswers(() => new Response('', { status: 500 }));
    await expect(saveBytes(bytes, 'export.csv', 'text/csv')).resolves.toBe('downloaded');
    expect(calls).toEqual([]);
    expect((vi.mocked(URL.createObjectURL).mock.calls[0][0] as Blob).type).toBe('text/csv');
    vi.advanceTimersByTime(29_999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:doc');
  });

  it.each<[string, () => Promise<void>, string, number]>([
    ['shared', async () => undefined, 'saved', 0],
    ['aborted by the user', async () => { throw new DOMException('x', 'AbortError'); }, 'cancelled', 0],
    ['failing', async () => { throw new DOMException('x', 'NotAllowedError'); }, 'downloaded', 1],
  ])('on a phone, the share sheet %s', async (_name, share, expected, downloads) => {
    useAgent(PHONE_UA);
    Object.defineProperty(navigator, 'share', { value: vi.fn(share), configurable: true });
    Object.defineProperty(navigator, 'canShare', { value: () => true, configurable: true });
    await expect(saveBytes(bytes, 'Chitanta.pdf')).resolves.toBe(expected);
    const shared = vi.mocked(navigator.share).mock.calls[0][0] as ShareData;
    expect(shared.title).toBe('Chitanta.pdf');
    expect(shared.files?.[0].name).toBe('Chitanta.pdf');
    expect(clicked).toHaveLength(downloads);
  });

  it('on a phone that cannot share files, downloads', async () => {
    useAgent(PHONE_UA);
    Object.defineProperty(navigator, 'share', { value: vi.fn(), configurable: true });
    Object.defineProperty(navigator, 'canShare', { value: () => false, configurable: true });
    await expect(saveBytes(bytes, 'a.pdf')).resolves.toBe('downloaded');
    expect(navigator.share).not.toHaveBeenCalled();
  });
});

describe('openBytes', () => {
  it('in the host: asks the viewer and surfaces its refusal', async () => {
    useAgent(DESKTOP_UA);
    hostAnswers(() => new Response('null', { status: 200 }));
    await openBytes(bytes, 'Lista.pdf');
    expect(calls[0].url).toBe('dvipc://localhost/open_bytes');
    expect(opened).toEqual([]);
    hostAnswers(() => new Response('Tip de fișier nepermis.', { status: 400 }));
    await expect(openBytes(bytes, 'a.docx')).rejects.toThrow('Tip de fișier nepermis.');
  });

  it('in the host: names a document the page process staged, else sends the bytes', async () => {
    useAgent(DESKTOP_UA);
    const staged: unknown[] = [];
    const answers: unknown[] = ['0123456789abcdef0123456789abcdef', null, new Error('disk full')];
    vi.stubGlobal('__domusveraStageBytes', (b: unknown) => {
      staged.push(b);
      const answer = answers.shift();
      if (answer instanceof Error) throw answer;
      return answer;
    });
    hostAnswers(() => new Response('null', { status: 200 }));
    await openBytes(bytes, 'Lista 03/2025.pdf');
    expect(staged[0]).toBe(bytes);
    expect(calls[0].init).toMatchObject({
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({ staged: '0123456789abcdef0123456789abcdef', fileName: 'Lista%2003%2F2025.pdf' }),
    });
    // Staging gave nothing, then failed: both times the bytes go as the body.
    await openBytes(bytes, 'a.pdf');
    await openBytes(bytes, 'b.pdf');
    expect(calls.slice(1).map((c) => [c.init.body, (c.init.headers as Record<string, string>)['x-filename']])).toEqual([
      [bytes, 'a.pdf'],
      [bytes, 'b.pdf'],
    ]);
  });

  it('in the host: sends the bytes when the host cannot find the staged file, surfaces other refusals', async () => {
    useAgent(DESKTOP_UA);
    vi.stubGlobal('__domusveraStageBytes', () => '0123456789abcdef0123456789abcdef');
    const replies = [
      new Response('Documentul pregătit nu mai există. Încearcă din nou.', { status: 410 }),
      new Response('null', { status: 200 }),
      new Response('Tip de fișier nepermis.', { status: 400 }),
    ];
    hostAnswers(() => replies.shift() ?? new Response('null', { status: 200 }));
    await openBytes(bytes, 'a.pdf');
    expect(calls.map((c) => c.init.body)).toEqual([
      JSON.stringify({ staged: '0123456789abcdef0123456789abcdef', fileName: 'a.pdf' }),
      bytes,
    ]);
    await expect(openBytes(bytes, 'a.docx')).rejects.toThrow('Tip de fișier nepermis.');
    expect(calls).toHaveLength(3);
  });

  it('in a browser: opens a new tab without opener and releases the address after 60 s', async () => {
    vi.useFakeTimers();
    useAgent(BROWSER_UA);
    await openBytes(bytes, 'Lista.pdf');
    expect(opened).toEqual([['blob:doc', '_blank', 'noopener']]);
    vi.advanceTimersByTime(59_999);
    expect(URL.revokeObjectURL).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(URL.revokeObjectURL).toHaveBeenCalledWith('blob:doc');
  });
});

describe('external addresses', () => {
  it.each<[string, string | null]>([
    ['https://anaf.ro/legi', 'https://anaf.ro/legi'],
    ['http://example.test/', 'http://example.test/'],
    ['mailto:admin@bloc.ro', 'mailto:admin@bloc.ro'],
    ['tel:+40721000000', 'tel:+40721000000'],
    ['javascript:alert(1)', null],
    ['JAVASCRIPT:alert(1)', null],
    ['file:///etc/passwd', null],
    ['data:text/html,<b>x</b>', null],
    ['dvapp://localhost/', null],
    ['/relative/path', null],
    ['', null],
  ])('%s', (address, expected) => expect(externalUrl(address)?.href ?? null).toBe(expected));

  it('opens allowed addresses in a new window outside the host, refuses the rest', async () => {
    useAgent(BROWSER_UA);
    await expect(openExternal('https://anaf.ro')).resolves.toBe(true);
    await expect(openExternal('javascript:alert(1)')).resolves.toBe(false);
    expect(opened).toEqual([['https://anaf.ro/', '_blank', 'noopener']]);
  });

  it('inside the host asks the opener, and falls back to a new window when it fails', async () => {
    useAgent(DESKTOP_UA);
    hostAnswers(() => new Response('null', { status: 200 }));
    await openExternal('mailto:a@b.ro');
    expect(calls[0].url).toBe('dvipc://localhost/opener/open_url');
    expect(JSON.parse(String(calls[0].init.body))).toEqual({ url: 'mailto:a@b.ro' });
    expect(opened).toEqual([]);
    hostAnswers(() => new Response('no opener', { status: 404 }));
    await openExternal('https://x.test/');
    expect(opened).toEqual([['https://x.test/', '_blank', 'noopener']]);
  });

  it('setPaymentEmbed calls the host only inside it and never fails', async () => {
    useAgent(BROWSER_UA);
    hostAnswers(() => new Response('null', { status: 200 }));
    await setPaymentEmbed(true);
    expect(calls).toEqual([]);
    useAgent(DESKTOP_UA);
    hostAnswers(() => new Response('argument invalid', { status: 400 }));
    await expect(setPaymentEmbed(false)).resolves.toBeUndefined();
    expect(JSON.parse(String(calls[0].init.body))).toEqual({ active: false });
  });
});
