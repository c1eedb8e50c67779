// Sign-out order, token adoption and the start-up restore, with the service replaced by a fetch stub.
import { act, cleanup, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { session } from '../api';
import { appContext } from '../shell/stores/appContext';
import { adoptToken, logout, signOutListeners } from './auth.data';
import { SessionGate, completeHostSignIn } from './SessionGate';
import { toast } from '../toolkit';

type Reply = { status: number; body?: unknown } | Error;

function stubFetch(route: (url: string, init: RequestInit) => Reply) {
  const calls: { url: string; init: RequestInit }[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      calls.push({ url, init });
      const reply = route(url, init);
      if (reply instanceof Error) throw reply;
      return new Response(reply.body === undefined ? '' : JSON.stringify(reply.body), { status: reply.status });
    }),
  );
  return calls;
}

beforeEach(() => {
  localStorage.clear();
  session.base = 'http://127.0.0.1:9/api/v1';
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  signOutListeners.clear();
  appContext.clear();
});

describe('logout', () => {
  it('clears first, runs every listener, then tells the service with the old token and device id', () => {
    session.token = 'old-token';
    session.user = { id: 1 };
    session.tenantId = '4';
    localStorage.setItem('domusvera.push.deviceId', 'dev-7');
    const calls = stubFetch(() => ({ status: 204 }));
    const seen: (string | null)[] = [];
    signOutListeners.add(() => {
      seen.push(session.token);
      throw new Error('listener failure');
    });
    signOutListeners.add(() => seen.push('second'));

    logout();

    expect(seen).toEqual([null, 'second']);
    expect(session.token).toBeNull();
    expect(session.user).toBeNull();
    expect(session.base).toBe('http://127.0.0.1:9/api/v1');
    expect(calls).toHaveLength(1);
    expect(calls[0]!.url).toBe('http://127.0.0.1:9/api/v1/logout');
    expect(calls[0]!.init.method).toBe('POST');
    expect(calls[0]!.init.headers).toEqual({ Authorization: 'Bearer old-token', Accept: 'application/json', 'X-Device-Id': 'dev-7' });
  });

  it('sends nothing without a token and survives an unreachable service', async () => {
    const calls = stubFetch(() => new TypeError('offline'));
    logout();
    expect(calls).toHaveLength(0);
    session.token = 't';
    logout();
    expect(calls).toHaveLength(1);
    expect((calls[0]!.init.headers as Record<string, string>)['X-Device-Id']).toBeUndefined();
    await Promise.resolve();
  });
});

describe('adoptToken', () => {
  it.each([
    ['a nested user', { user: { id: 5, name: 'Ana' } }, { id: 5, name: 'Ana' }],
    ['the record itself', { id: 6, privacy_accepted: false }, { id: 6, privacy_accepted: false }],
    ['an empty nested user', { id: 7, user: {} }, { id: 7, user: {} }],
  ])('stores %s as the session user', async (_n, answer, want) => {
    const calls = stubFetch(() => ({ status: 200, body: answer }));
    await expect(adoptToken('tok-1')).resolves.toEqual(want);
    expect(session.token).toBe('tok-1');
    expect(session.user).toEqual(want);
    expect((calls[0]!.init.headers as Record<string, string>).Authorization).toBe('Bearer tok-1');
  });
});

describe('SessionGate', () => {
  const app = <p>aplicația</p>;

  it('adopts a stored token, loads the associations and shows the app', async () => {
    session.token = 'stored';
    stubFetch((url) =>
      url.endsWith('/me') ? { status: 200, body: { id: 1, name: 'Ana' } } : { status: 200, body: { data: [{ id: 3, name: 'Bloc 3', slug: 'b3', role: 'admin' }] } },
    );
    render(<SessionGate>{app}</SessionGate>);
    expect(screen.queryByText('aplicația')).toBeNull();
    expect(await screen.findByText('aplicația')).toBeTruthy();
    expect(appContext.get().user).toMatchObject({ name: 'Ana' });
    expect(appContext.get().tenantId).toBe('3');
    // Readiness is recorded by an effect after the children are shown.
    await waitFor(() => expect(appContext.get().ready).toBe(true));
  });

  it('a 401 ends the session and lets the sign-in screen show', async () => {
    session.token = 'expired';
    stubFetch(() => ({ status: 401, body: { message: 'Unauthenticated.' } }));
    render(<SessionGate>{app}</SessionGate>);
    expect(await screen.findByText('aplicația')).toBeTruthy();
    expect(session.token).toBeNull();
  });

  it('keeps the session when the service is away, and "Reîncearcă" restores it once it is back', async () => {
    session.token = 'kept';
    let up = false;
    stubFetch((url) => {
      if (!up) return new TypeError('Failed to fetch');
      return url.endsWith('/me') ? { status: 200, body: { id: 1 } } : { status: 200, body: [] };
    });
    render(<SessionGate>{app}</SessionGate>);
    expect(await screen.findByText('Nu ne putem conecta la server')).toBeTruthy();
    expect(screen.getByText('Serverul nu răspunde (http://127.0.0.1:9). Încearcă din nou.')).toBeTruthy();
    expect(session.token).toBe('kept');

    const user = userEvent.setup();
    await user.click(screen.getByRole('button', { name: 'Reîncearcă' }));
    expect(await screen.findByText('Nu ne putem conecta la server')).toBeTruthy();
    up = true;
    await user.click(screen.getByRole('button', { name: 'Reîncearcă' }));
    expect(await screen.findByText('aplicația')).toBeTruthy();
  });

  it('"Deconectează-mă" signs out from the retry screen', async () => {
    session.token = 'kept';
    stubFetch(() => ({ status: 503, body: { message: 'Mentenanță' } }));
    render(<SessionGate>{app}</SessionGate>);
    await screen.findByText('Mentenanță');
    await act(async () => {
      await userEvent.setup().click(screen.getByRole('button', { name: 'Deconectează-mă' }));
    });
    expect(session.token).toBeNull();
    expect(screen.getByText('aplicația')).toBeTruthy();
    expect(window.location.pathname).toBe('/login');
  });
});

describe('window sign-in hand-over', () => {
  it('a newer forwarded token supersedes a slower earlier one: no failure toast from the old one', async () => {
    let releaseSlow: (r: Response) => void = () => undefined;
    vi.stubGlobal(
      'fetch',
      vi.fn(async (url: string, init: RequestInit = {}) => {
        const auth = new Headers(init.headers).get('Authorization');
        if (url.endsWith('/me') && auth === 'Bearer slow') return new Promise<Response>((resolve) => (releaseSlow = resolve));
        if (url.endsWith('/me')) return new Response(JSON.stringify({ id: 1, name: 'Ana' }), { status: 200 });
        return new Response(JSON.stringify({ data: [{ id: 3, name: 'Bloc 3', slug: 'b3', role: 'admin' }] }), { status: 200 });
      }),
    );
    const shown = vi.spyOn(toast, 'show');
    const first = completeHostSignIn('slow');
    await completeHostSignIn('good');
    expect(window.location.pathname).toBe('/dashboard');
    releaseSlow(new Response(JSON.stringify({ message: 'Unauthenticated.' }), { status: 401 }));
    await first;
    expect(shown).not.toHaveBeenCalled();
    shown.mockRestore();
  });
});
