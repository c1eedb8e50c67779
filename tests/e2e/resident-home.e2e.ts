// The resident's home in the browser as demo.locatar: the cards show the service's figures and a
// month opens its breakdown; a partial card payment made on the stand-in page lowers the balance by
// exactly its amount, once, even when the processor's notification comes again; one started from the
// bills screen and cancelled books nothing; the paperless slip is switched on from the home card and off
// again in the settings.
import { test, expect, SERVICE_NOW, type Session } from './fixtures';
import type { Page } from '@playwright/test';

const KEY = '00112233445566778899aabbccddeeff';

// A card payment waits for its confirmation in 2,5-second rounds on top of the sign-in.
test.setTimeout(60_000);

/** "1.234,56": lei as the interface shows them. */
function lei(value: number): string {
  const [whole, cents] = Math.abs(value).toFixed(2).split('.');
  return `${value < 0 ? '-' : ''}${whole.replace(/\B(?=(\d{3})+(?!\d))/g, '.')},${cents}`;
}

async function balance(service: { api: Function }, session: Session): Promise<number> {
  const answer = await service.api('GET', '/dashboard', { token: session.token, tenant: '1' });
  return Math.round(Number(answer.body.data.current_balance) * 100);
}

// The seed's lists of the resident are paid: the working month's lists give it one to pay, due on
// 05.04.2026.
async function februaryLists(service: { api: Function; session: Function }) {
  const admin = await service.session('admin');
  const made = await service.api('POST', '/bills/generate', { token: admin.token, tenant: '1', body: { year: 2026, month: 2 } });
  expect([200, 409]).toContain(made.status);
  return admin;
}

async function cardPaymentsOn(service: { api: Function; session: Function }) {
  const admin = await februaryLists(service);
  const saved = await service.api('PUT', '/payments/online-config', { token: admin.token, tenant: '1', body: { merchant_id: '44840981234', secret_key: KEY } });
  expect(saved.status).toBe(200);
  const verified = await service.api('POST', '/payments/online-config/verify', { token: admin.token, tenant: '1' });
  expect(verified.body.status.stage).toBe('active');
}

async function startPayment(page: Page, amount: string) {
  await page.getByRole('button', { name: /Plătește online/ }).click();
  const dialog = page.getByRole('dialog', { name: 'Plătește online' });
  const field = dialog.getByLabel('Suma de plătit');
  await expect(field).not.toHaveValue('');
  await field.fill(amount);
  await dialog.getByRole('button', { name: 'Plătește', exact: true }).click();
  await expect(page.getByText('Plată prin EuPlătesc')).toBeVisible();
  return page.frameLocator('iframe[title="Plată EuPlătesc"]');
}

test('the cards show the service\'s figures and a month opens its breakdown', async ({ page, signIn, service, consoleErrors }) => {
  await februaryLists(service);
  // The due date's hint counts days from the machine's local date: the service's day here.
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
  const session = await signIn(page, 'resident', '/resident-home');
  await expect(page.getByRole('heading', { name: 'Acasă', level: 1 })).toBeVisible();
  await expect(page.getByText(/apartamentul 5/)).toBeVisible();
  const summary = (await service.api('GET', '/dashboard', { token: session.token, tenant: '1' })).body.data;
  const cardOf = (label: string) => page.locator('.dv-stat').filter({ hasText: label });
  await expect(cardOf('Rest de plată')).toContainText(lei(Number(summary.current_balance)));
  await expect(cardOf('Liste neplătite')).toContainText(String(summary.unpaid_bills_count));
  await expect(cardOf('Credit disponibil')).toContainText(lei(Number(summary.current_credit)));
  await expect(cardOf('Scadență')).toContainText('05.04.2026');
  await expect(cardOf('Scadență')).toContainText('peste 20 de zile');

  const bills = (await service.api('GET', '/bills?per_page=60', { token: session.token, tenant: '1' })).body.data;
  const first = bills[0];
  const row = page.getByRole('list', { name: 'Lunile tale' }).getByRole('button').first();
  await expect(row).toContainText(first.period.label);
  await expect(row).toContainText(`${lei(Number(first.payable_amount))} lei`);
  await row.click();
  const sheet = page.getByRole('dialog', { name: first.period.label });
  await expect(sheet.getByText('lei de plată')).toBeVisible();
  await expect(sheet.getByText('Luna asta')).toBeVisible();
  expect(consoleErrors).toEqual([]);
});

test('a partial card payment lowers the balance by exactly its amount, once', async ({ page, signIn, service }) => {
  await cardPaymentsOn(service);
  const session = await signIn(page, 'resident', '/resident-home');
  const before = await balance(service, session);
  const frame = await startPayment(page, '12,34');
  await expect(frame.getByText('12,34 lei')).toBeVisible();

  // A result posted by the main window itself is not the payment page's: the page stays.
  await page.evaluate(() => window.postMessage(JSON.stringify({ type: 'euplatesc_payment_result', success: true }), '*'));
  await page.waitForTimeout(300);
  await expect(page.getByText('Plată prin EuPlătesc')).toBeVisible();

  const notified = page.waitForRequest((r) => r.url().endsWith('/payments/euplatesc/notify'));
  await frame.getByRole('button', { name: 'Plătește' }).click();
  const notice = JSON.parse((await notified).postData() ?? '{}');
  await expect(page.getByRole('dialog', { name: 'Plata a reușit' })).toBeVisible({ timeout: 15_000 });
  expect(await balance(service, session)).toBe(before - 1234);

  // The processor's notification once more: answered with the stored outcome, nothing booked.
  const replay = await service.api('POST', '/payments/euplatesc/notify', { body: notice });
  expect(replay.status).toBe(200);
  expect(replay.body.data).toMatchObject({ status: 'completed', booked: false });
  expect(await balance(service, session)).toBe(before - 1234);

  await page.getByRole('button', { name: 'Gata' }).click();
  await expect(page.locator('.dv-stat').filter({ hasText: 'Rest de plată' })).toContainText(lei((before - 1234) / 100));
});

test('a card payment started from the bills screen and cancelled books nothing', async ({ page, signIn, service }) => {
  await cardPaymentsOn(service);
  const session = await signIn(page, 'resident', '/bills');
  await expect(page.getByRole('heading', { name: 'Liste de plată', level: 1 })).toBeVisible();
  const before = await balance(service, session);
  const frame = await startPayment(page, '5');
  await frame.getByRole('button', { name: 'Anulează plata' }).click();
  // A failure is shown as an alert dialog.
  await expect(page.getByRole('alertdialog', { name: 'Plata a eșuat' })).toBeVisible({ timeout: 15_000 });
  expect(await balance(service, session)).toBe(before);
  // The register reads its first page again when the dialog closes.
  const reloaded = page.waitForRequest((r) => /\/bills\?/.test(r.url()) && r.url().includes('page=1'));
  await page.getByRole('button', { name: 'Gata' }).click();
  await reloaded;
  // A list's panel offers the resident the paperless slip for its apartment.
  await page.getByRole('grid', { name: 'Liste de plată' }).getByRole('row').nth(1).click();
  await expect(page.getByRole('dialog', { name: 'Listă de plată' }).getByRole('button', { name: 'Activează fluturașul online' })).toBeVisible();
});

test('the paperless slip is switched on from the home card and off in the settings', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'resident', '/resident-home');
  await expect(page.getByText('Fluturașul lunar, direct în cont')).toBeVisible();
  await page.getByRole('button', { name: 'Activează fluturașul online' }).click();
  const confirm = page.getByRole('dialog', { name: 'Fluturașul doar online?' });
  await expect(confirm).toContainText('Apartamentul 5 nu va mai fi inclus');
  await confirm.getByRole('button', { name: 'Activează' }).click();
  await expect(page.getByText('Fluturașul tău e doar online')).toBeVisible();
  const read = async () => (await service.api('GET', '/me/paperless', { token: session.token, tenant: '1' })).body.data[0].paperless_slips;
  expect(await read()).toBe(true);

  await page.goto('/profile?tab=slips');
  const toggle = page.getByRole('switch');
  await expect(toggle).toHaveAttribute('aria-checked', 'true');
  await toggle.click();
  await expect(page.getByText('Fluturașul tipărit e reactivat')).toBeVisible();
  await expect(toggle).toHaveAttribute('aria-checked', 'false');
  expect(await read()).toBe(false);
});
