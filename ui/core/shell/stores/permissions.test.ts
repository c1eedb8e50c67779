import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

const get = vi.fn();
vi.mock('./service', async () => {
  const real = await vi.importActual<typeof import('../../api')>('../../api');
  return { ...real, api: { get: (...args: unknown[]) => get(...args) } };
});

const { permissions, can } = await import('./permissions');
const { session } = await import('../../api');
const { appContext } = await import('./appContext');

function deferred<T>() {
  let resolve!: (v: T) => void;
  let reject!: (e: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

describe('permission store', () => {
  beforeEach(() => {
    localStorage.clear();
    session.token = 'tok';
    session.tenantId = '1';
    permissions.reset();
    get.mockReset();
  });
  afterEach(() => appContext.clear());

  it('caches one snapshot per association and reloads only when forced', async () => {
    get.mockResolvedValueOnce({ tenant_id: 1, role: 'treasurer', permissions: ['payments.record_cash'] });
    await permissions.ensure();
    await permissions.ensure();
    expect(get).toHaveBeenCalledTimes(1);
    expect(can('payments.record_cash')).toBe(true);
    expect(can('users.manage')).toBe(false);
    expect(permissions.canSeeAdminMenu()).toBe(true);

    session.tenantId = '2';
    get.mockResolvedValueOnce({ tenant_id: 2, role: 'resident', permissions: [] });
    await permissions.ensure();
    expect(permissions.snapshot.role).toBe('resident');
    expect(permissions.canSeeAdminMenu()).toBe(false);

    session.tenantId = '1';
    await permissions.ensure();
    expect(get).toHaveBeenCalledTimes(2);
    expect(permissions.snapshot.role).toBe('treasurer');

    get.mockResolvedValueOnce({ tenant_id: 1, role: 'president', permissions: [] });
    await permissions.refresh();
    expect(permissions.snapshot.role).toBe('president');
  });

  it('keeps the last snapshot and reports the error when a load fails', async () => {
    get.mockResolvedValueOnce({ tenant_id: 1, role: 'admin', permissions: ['users.manage'] });
    await permissions.ensure();
    get.mockRejectedValueOnce(new Error(''));
    await permissions.refresh();
    expect(permissions.error).toBe('Nu am putut încărca permisiunile.');
    expect(permissions.snapshot.role).toBe('admin');
    expect(permissions.loading).toBe(false);
  });

  it('drops the answer of a load that the association switch superseded', async () => {
    const first = deferred<unknown>();
    get.mockReturnValueOnce(first.promise);
    const pending = permissions.ensure();
    session.tenantId = '2';
    get.mockResolvedValueOnce({ tenant_id: 2, role: 'resident', permissions: [] });
    await permissions.refresh();
    first.resolve({ tenant_id: 1, role: 'admin', permissions: [] });
    await pending;
    expect(permissions.snapshot.tenantId).toBe('2');
    expect(permissions.snapshot.role).toBe('resident');
  });

  it('without an association falls back to the role rule; platform administrators hold everything', async () => {
    get.mockResolvedValueOnce({ tenant_id: null, role: 'accountant', permissions: [] });
    await permissions.ensure();
    expect(can('anything.at.all')).toBe(true);
    permissions.reset();
    get.mockResolvedValueOnce({ tenant_id: 1, role: 'resident', permissions: [], is_platform_admin: true });
    await permissions.ensure();
    expect(can('users.manage')).toBe(true);
  });

  it('shows the empty snapshot without a session token, and reset empties everything', async () => {
    session.token = null;
    await permissions.ensure();
    expect(get).not.toHaveBeenCalled();
    expect(permissions.snapshot.role).toBeNull();
    session.token = 'tok';
    get.mockResolvedValueOnce({ tenant_id: 1, role: 'admin', permissions: ['x'] });
    await permissions.ensure();
    permissions.reset();
    expect(permissions.snapshot.permissions.size).toBe(0);
    expect(permissions.error).toBeNull();
  });
});
