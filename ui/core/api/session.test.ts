import { beforeEach, describe, expect, it, vi } from 'vitest';

async function freshSession() {
  vi.resetModules();
  return (await import('./session')).session;
}

describe('session store', () => {
  beforeEach(() => localStorage.clear());

  it('drops a base stored by an older client once, then keeps new ones', async () => {
    localStorage.setItem('domusvera.apiBase', 'https://old.test/api/v1');
    let session = await freshSession();
    expect(localStorage.getItem('domusvera.apiBase')).toBeNull();
    expect(localStorage.getItem('domusvera.storageVersion')).toBe('3');
    expect(session.base).toBe('https://app.domusvera.ro/api/v1');

    session.base = 'http://127.0.0.1:8787/api/v1';
    session = await freshSession();
    expect(session.base).toBe('http://127.0.0.1:8787/api/v1');
  });

  it('migrates from any other version', async () => {
    localStorage.setItem('domusvera.storageVersion', '2');
    localStorage.setItem('domusvera.apiBase', 'https://old.test/api/v1');
    await freshSession();
    expect(localStorage.getItem('domusvera.apiBase')).toBeNull();
  });

  it('stores texts, removes keys for null, and clear keeps the base', async () => {
    const session = await freshSession();
    session.base = 'https://x.test/api/v1';
    session.token = 't';
    session.tenantId = 5;
    session.apartmentId = '9';
    session.user = { id: 1, name: 'Ana' };
    expect(localStorage.getItem('domusvera.tenantId')).toBe('5');
    expect(localStorage.getItem('domusvera.user')).toBe('{"id":1,"name":"Ana"}');
    expect(session.user).toEqual({ id: 1, name: 'Ana' });
    session.apartmentId = null;
    expect(localStorage.getItem('domusvera.apartmentId')).toBeNull();
    session.clear();
    expect([session.token, session.tenantId, session.apartmentId, session.user]).toEqual([null, null, null, null]);
    expect(session.base).toBe('https://x.test/api/v1');
  });

  it('reads a user that does not parse as null', async () => {
    const session = await freshSession();
    localStorage.setItem('domusvera.user', '{broken');
    expect(session.user).toBeNull();
  });

  it('survives a storage that throws', async () => {
    const session = await freshSession();
    const get = vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => { throw new Error('denied'); });
    const set = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => { throw new Error('full'); });
    try {
      expect(session.token).toBeNull();
      expect(session.base).toBe('https://app.domusvera.ro/api/v1');
      expect(() => { session.token = 'x'; }).not.toThrow();
    } finally {
      get.mockRestore();
      set.mockRestore();
    }
  });
});
