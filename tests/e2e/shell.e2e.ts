// The shell in the browser against the substitute service: role navigation, the guard, the marks of screens
// not built yet, association switching, the working month in the address, the palette, the narrow and
// compact layouts and the stored theme.
import { existsSync } from 'node:fs';
import path from 'node:path';
import { test as base, expect, REPO_ROOT, type Role } from './fixtures';
import type { Page } from '@playwright/test';
import { GROUPS } from '../../ui/core/shell/catalogue/catalogue';
import { navigableItems } from '../../ui/core/shell/catalogue/guard';
import { screenForPath } from '../../ui/core/shell/routeTable';
import { EMPTY_SNAPSHOT, buildGateContext } from '../../ui/core/shell/stores/gate';
import { hiddenFromAnswer } from '../../ui/core/shell/stores/residentSections.logic';

const ROLES = ['admin', 'president', 'vice_president', 'secretary', 'treasurer', 'censor', 'committee_member', 'accountant', 'resident'] as const;
type DemoRole = (typeof ROLES)[number];

// The shared sign-in, then the dashboard must be on screen before a test goes on.
const test = base.extend<{ signInHome: (page: Page, role: DemoRole) => Promise<void> }>({
  signInHome: async ({ signIn }, use) => {
    await use(async (page, role) => {
      await signIn(page, role as Role, '/dashboard');
      await expect(page.getByTestId('page-title')).toHaveText('Acasă');
    });
  },
});

/** Calls the service as the signed-in page does, with its stored token and association. */
async function serviceGet(page: Page, path: string): Promise<unknown> {
  return page.evaluate(async (p) => {
    const base = (window as unknown as { __DOMUSVERA_CONFIG__?: { apiBase?: string } }).__DOMUSVERA_CONFIG__?.apiBase
      ?? localStorage.getItem('domusvera.apiBase');
    const headers: Record<string, string> = { Accept: 'application/json', Authorization: `Bearer ${localStorage.getItem('domusvera.token')}` };
    const tenant = localStorage.getItem('domusvera.tenantId');
    if (tenant) headers['X-Tenant-ID'] = tenant;
    const r = await fetch(`${base}${p}`, { headers });
    return r.json();
  }, path);
}

/** The sidebar's groups and item ids, read from the page. */
async function sidebarModel(page: Page): Promise<Record<string, string[]>> {
  await page.locator('.dv-sidebar [data-group]').first().waitFor();
  return page.evaluate(() => {
    const out: Record<string, string[]> = {};
    for (const g of document.querySelectorAll<HTMLElement>('.dv-sidebar [data-group]')) {
      out[g.dataset.group!] = [...g.querySelectorAll<HTMLElement>('[data-item]')].map((a) => a.dataset.item!);
    }
    return out;
  });
}

/** Whether the screen behind a route is built, read the way the interface's build lists screen modules. */
function isBuilt(route: string): boolean {
  const screen = screenForPath(route);
  return screen !== null && existsSync(path.join(REPO_ROOT, 'ui', 'screens', screen, `${screen}.tsx`));
}

function expectedModel(role: DemoRole, perms: string[], hidden: string[]): Record<string, string[]> {
  const snapshot = { ...EMPTY_SNAPSHOT, tenantId: '1', role, permissions: new Set(perms) };
  const gate = buildGateContext(snapshot, null, false);
  const out: Record<string, string[]> = {};
  for (const item of navigableItems({ gate, snapshotHasTenant: true }, hidden)) {
    (out[item.group] ??= []).push(item.id);
  }
  return out;
}

test.describe('shell', () => {
  for (const role of ROLES) {
    test(`${role} sees exactly the groups and items of its access row`, async ({ page, signInHome }) => {
      await signInHome(page, role);
      await expect(page.getByTestId('page-title')).toBeVisible();
      const answer = (await serviceGet(page, '/me/permissions')) as { data?: { permissions?: string[] }; permissions?: string[] };
      const perms = (answer.data ?? answer).permissions ?? [];
      let hidden: string[] = [];
      if (role === 'resident') {
        const sections = (await serviceGet(page, '/resident/sections')) as Record<string, unknown>;
        hidden = hiddenFromAnswer((sections as { data?: unknown }).data ?? sections);
      }
      const expected = expectedModel(role, perms, hidden);
      await expect.poll(() => sidebarModel(page)).toEqual(expected);
      if (role === 'resident') expect(Object.keys(expected)).toEqual(['principal']);
      else expect(Object.keys(expected).length).toBeGreaterThan(1);
    });
  }

  test('a resident at /finance/receipts is refused and sent home', async ({ page, signInHome }) => {
    await signInHome(page, 'resident');
    await page.goto('/finance/receipts');
    await expect(page.getByRole('heading', { name: 'Nu ai acces la această pagină' })).toBeVisible();
    await page.getByRole('button', { name: 'Înapoi la Acasă' }).click();
    await expect(page).toHaveURL(/\/dashboard$/);
  });

  test('switching association reloads permissions and re-creates the screen', async ({ page, signInHome }) => {
    await signInHome(page, 'admin');
    await page.goto('/admin/apartments');
    await expect(page.getByTestId('page-title')).toContainText('Apartamente');
    // A marker on the screen's root element disappears only if the screen is mounted again.
    await page.locator('.dv-shell-content > *').first().evaluate((el) => el.setAttribute('data-marker', '1'));
    const before = await page.evaluate(() => localStorage.getItem('domusvera.tenantId'));
    const reload = page.waitForRequest((r) => r.url().endsWith('/me/permissions'));
    await page.getByTestId('tenant-switcher').click();
    const search = page.getByPlaceholder('Caută asociația…');
    await search.fill('vila');
    await search.press('Enter');
    await reload;
    const after = await page.evaluate(() => localStorage.getItem('domusvera.tenantId'));
    expect(after).not.toBe(before);
    await expect(page.getByTestId('tenant-switcher')).toContainText('Vila');
    await expect(page.locator('[data-marker="1"]')).toHaveCount(0);
    await expect(page).toHaveURL(/\/admin\/apartments$/);
  });

  test('picking May 2024 rewrites ?year=2024&month=3 without a new history entry', async ({ page, signInHome }) => {
    await signInHome(page, 'admin');
    await page.goto('/admin/distribution');
    await page.goto('/admin/distribution?year=2024&month=3');
    await expect(page.getByTestId('work-period')).toHaveText('Martie 2024');
    await expect(page.getByTestId('page-title')).toContainText('Martie 2024');
    const length = await page.evaluate(() => history.length);
    const next = page.getByRole('group', { name: 'Luna de lucru' }).getByRole('button', { name: 'Luna următoare' });
    await next.click();
    await next.click();
    await expect(page).toHaveURL(/\?year=2024&month=5$/);
    await expect(page.getByTestId('work-period')).toHaveText('Mai 2024');
    await expect(page.getByTestId('page-title')).toContainText('Mai 2024');
    expect(await page.evaluate(() => history.length)).toBe(length);
    await page.goBack();
    await expect(page).toHaveURL(/\/admin\/distribution$/);
  });

  test('the palette finds "întreținere" typed without diacritics and opens it with Enter', async ({ page, signInHome }) => {
    await signInHome(page, 'admin');
    const opener = page.getByRole('button', { name: 'Caută o funcție' });
    await opener.focus();
    await page.keyboard.press('Control+k');
    const field = page.getByPlaceholder('Caută funcții: liste, chitanțe, d112…');
    await expect(field).toBeFocused();
    await field.fill('tabel intretinere');
    await expect(page.getByRole('option').first()).toContainText('Coloane tabel întreținere');
    await field.press('Enter');
    await expect(page).toHaveURL(/\/admin\/expense-columns$/);
    await expect(page.getByTestId('page-title')).toContainText('Coloane tabel întreținere');
    await expect(opener).toBeFocused();
    await page.keyboard.press('Control+k');
    await page.getByPlaceholder('Caută funcții: liste, chitanțe, d112…').fill('zzzz');
    await expect(page.getByText('Niciun rezultat pentru „zzzz”')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByRole('dialog', { name: 'Caută o funcție din meniu' })).toHaveCount(0);
  });

  test('screens not built yet are marked "curând", cannot be opened, and say so at their address', async ({ page, signInHome }) => {
    await signInHome(page, 'admin');
    await page.locator('.dv-sidebar [data-group] [data-item]').first().waitFor();
    const marks = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.dv-sidebar [data-group] [data-item]')].map((el) => ({
        id: el.dataset.item!,
        soon: el.hasAttribute('data-soon'),
        link: el.tagName === 'A',
      })),
    );
    const answer = (await serviceGet(page, '/me/permissions')) as { data?: { permissions?: string[] }; permissions?: string[] };
    const snapshot = { ...EMPTY_SNAPSHOT, tenantId: '1', role: 'admin', permissions: new Set((answer.data ?? answer).permissions ?? []) };
    const offered = navigableItems({ gate: buildGateContext(snapshot, null, false), snapshotHasTenant: true });
    const items = GROUPS.flatMap((g) => offered.filter((i) => i.group === g.id));
    expect(marks).toEqual(items.map((i) => ({ id: i.id, soon: !isBuilt(i.route), link: isBuilt(i.route) })));
    expect(marks.find((m) => m.id === 'apartamente')).toMatchObject({ soon: false, link: true });

    const unbuilt = items.find((i) => !isBuilt(i.route));
    test.skip(!unbuilt, 'every screen of the menu is built');
    await expect(page.locator(`.dv-sidebar [data-item="${unbuilt!.id}"]`)).toContainText('curând');
    // The palette offers it as "în curând" and Enter does not leave the page.
    await page.keyboard.press('Control+k');
    await page.getByPlaceholder('Caută funcții: liste, chitanțe, d112…').fill(unbuilt!.label);
    const row = page.getByRole('option', { name: new RegExp(unbuilt!.label) }).first();
    await expect(row).toHaveAttribute('aria-disabled', 'true');
    await expect(row).toContainText('în curând');
    await page.keyboard.press('Escape');
    // Its address shows the screen's name and says plainly that it comes later.
    await page.goto(unbuilt!.route);
    await expect(page.getByRole('heading', { name: unbuilt!.label, level: 1 })).toBeVisible();
    await expect(page.getByText('În curând', { exact: true })).toBeVisible();
    await expect(page.getByText(/se deschide într-o versiune următoare/)).toBeVisible();
  });

  test('narrow layout below 700 px, a rail of icons up to 1023 px, the full sidebar from 1024 px', async ({ page, signInHome }) => {
    await page.setViewportSize({ width: 699, height: 800 });
    await signInHome(page, 'admin');
    const bar = page.getByRole('navigation', { name: 'Destinații principale' });
    await expect(bar).toBeVisible();
    await expect(bar.locator('.dv-bottombar__item')).toHaveText(['Acasă', 'Facturi', 'Încasează', 'Mesaje', 'Mai mult']);
    await expect(page.locator('.dv-shell-drawer')).not.toHaveClass(/is-open/);
    await page.getByRole('button', { name: 'Deschide meniul' }).click();
    await expect(page.locator('.dv-shell-drawer')).toHaveClass(/is-open/);
    await page.locator('.dv-shell-drawer [data-item="apartamente"]').click();
    await expect(page).toHaveURL(/\/admin\/apartments$/);
    await expect(page.locator('.dv-shell-drawer')).not.toHaveClass(/is-open/);
    await bar.getByRole('button', { name: 'Mai mult' }).click();
    await expect(page.locator('.dv-shell-drawer')).toHaveClass(/is-open/);
    await page.keyboard.press('Escape');
    await expect(page.locator('.dv-shell-drawer')).not.toHaveClass(/is-open/);

    // Compact: the sidebar stays in place as a rail, whatever the stored choice, and expands over the content.
    await page.setViewportSize({ width: 700, height: 800 });
    await expect(bar).toHaveCount(0);
    const rail = page.locator('.dv-shell > .dv-sidebar');
    await expect(rail).toHaveClass(/is-collapsed/);
    await expect(rail.locator('[data-item="apartamente"]')).toHaveAttribute('aria-label', 'Apartamente');
    await rail.getByRole('button', { name: 'Extinde meniul' }).click();
    await expect(page.locator('.dv-shell-drawer')).toHaveClass(/is-open/);
    await expect(page.locator('.dv-shell-drawer [data-group] [data-item="apartamente"]')).toHaveText('Apartamente');
    await page.keyboard.press('Escape');
    await expect(page.locator('.dv-shell-drawer')).not.toHaveClass(/is-open/);

    await page.setViewportSize({ width: 1024, height: 800 });
    await expect(rail).not.toHaveClass(/is-collapsed/);
    await expect(page.locator('.dv-shell-drawer')).toHaveCount(0);
  });

  test('the theme toggle persists across a reload without a light first frame', async ({ page, signInHome }) => {
    await signInHome(page, 'admin');
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
    await page.keyboard.press('Control+Shift+D');
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    // Record the theme in force when the body starts, before any module of the interface has run.
    await page.addInitScript(() => {
      const observer = new MutationObserver(() => {
        if (!document.body) return;
        (window as unknown as { __firstTheme?: string | null }).__firstTheme = document.documentElement.getAttribute('data-theme');
        observer.disconnect();
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    await page.reload();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'dark');
    expect(await page.evaluate(() => (window as unknown as { __firstTheme?: string }).__firstTheme)).toBe('dark');
    await page.getByTestId('theme-toggle').click();
    await expect(page.locator('html')).toHaveAttribute('data-theme', 'light');
    expect(await page.evaluate(() => localStorage.getItem('domusvera.theme'))).toBe('light');
  });
});
