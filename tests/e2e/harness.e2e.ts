// The harness itself: the served interface loads in Chromium without console errors, gets the
// service's run-time configuration, and the fixtures sign in and reset as they promise.
import { test, expect, DEMO_TENANT_ID } from './fixtures';

test('the served interface loads with no console error', async ({ page, service, consoleErrors }) => {
  await page.goto('/');
  await expect(page.locator('#root')).not.toBeEmpty();
  const config = await page.evaluate(() => (window as any).__DOMUSVERA_CONFIG__);
  expect(config).toEqual({ apiBase: service.apiBase, siteUrl: service.url });
  await page.waitForLoadState('networkidle');
  expect(consoleErrors).toEqual([]);
});

test('a deep link is answered with the start document', async ({ page, consoleErrors }) => {
  const response = await page.goto('/admin/apartments?year=2026&month=2');
  expect(response?.status()).toBe(200);
  await expect(page.locator('#root')).not.toBeEmpty();
  expect(consoleErrors).toEqual([]);
});

test('signIn stores a working session and opens the page', async ({ page, service, signIn, consoleErrors }) => {
  const session = await signIn(page, 'accountant', '/dashboard');
  const stored = await page.evaluate(() => ({
    token: localStorage.getItem('domusvera.token'),
    tenantId: localStorage.getItem('domusvera.tenantId'),
    user: JSON.parse(localStorage.getItem('domusvera.user') ?? 'null'),
  }));
  expect(stored.token).toBe(session.token);
  expect(stored.tenantId).toBe(DEMO_TENANT_ID);
  expect(stored.user.email).toBe('demo.contabil@domusvera.test');
  const me = await service.api('GET', '/me', { token: stored.token! });
  expect(me.status).toBe(200);
  await expect(page).not.toHaveURL(/\/login/);
  await page.waitForLoadState('networkidle');
  expect(consoleErrors).toEqual([]);
});

test('reset gives fresh data and an empty outbox', async ({ service }) => {
  const created = await service.api('POST', '/auth/register', {
    body: {
      name: 'Vecin Temporar',
      email: 'temporar@exemplu.ro',
      password: 'parola-temporara',
      password_confirmation: 'parola-temporara',
      privacy_accepted: true,
    },
  });
  expect(created.status).toBe(201);
  await service.api('POST', '/auth/forgot-password', { body: { email: 'demo.admin@domusvera.test' } });
  expect((await service.outbox()).length).toBe(1);
  await service.reset();
  expect(await service.outbox()).toEqual([]);
  const again = await service.api('POST', '/auth/login', {
    body: { email: 'temporar@exemplu.ro', password: 'parola-temporara' },
  });
  expect(again.status).toBe(401);
  const { token } = await service.session('admin');
  const list = await service.api('GET', '/apartments?per_page=1', { token, tenant: DEMO_TENANT_ID });
  expect(list.body.total).toBe(41);
});
