// The messages screen end to end: composing to everyone, one apartment and several; what a resident
// sees and the read marks each user keeps; markup shown as text; a direct exchange both ways.
import { test, expect, SERVICE_NOW, DEMO_TENANT_ID } from './fixtures';
import type { Page } from '@playwright/test';

test.use({ viewport: { width: 1440, height: 900 } });

test.beforeEach(async ({ page }) => {
  await page.clock.setFixedTime(new Date(SERVICE_NOW));
});

const row = (page: Page, subject: string) => page.getByRole('row').filter({ has: page.locator('.msg-subject', { hasText: subject }) });

// The resident's test comes first: it counts the seeded messages, which the others add to.
test('a resident sees their apartment’s messages and keeps their own read marks', async ({ page, signIn, service }) => {
  const admin = await service.session('admin');
  const resident = await signIn(page, 'resident', '/messages');
  await expect(row(page, 'Restanță la întreținere')).toBeVisible();               // apartment 5
  await expect(row(page, 'Infiltrație în apartamentul de dedesubt')).toHaveCount(0); // apartment 7
  await expect(page.getByText('5 necitite')).toBeVisible();
  await expect(page.getByRole('button', { name: /Compune/ })).toHaveCount(0);

  // Opening reads it for the resident only.
  await row(page, 'Adunarea generală din 28 martie').locator('.msg-subject').click();
  const detail = page.getByRole('dialog', { name: 'Adunarea generală din 28 martie' });
  await expect(detail.getByText('Citit', { exact: true })).toBeVisible();
  await expect(detail.getByText('1 din 28')).toBeVisible();
  await detail.getByRole('button', { name: 'Următorul' }).click();
  await expect(page.getByRole('dialog', { name: 'Apă caldă oprită joi' })).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByText('3 necitite')).toBeVisible();
  const adminView = await service.api('GET', '/messages?per_page=3', { token: admin.token, tenant: DEMO_TENANT_ID });
  expect(adminView.body.data.find((m: any) => m.subject === 'Adunarea generală din 28 martie').is_read).toBe(false);

  // The search and the read filter.
  await page.keyboard.press('/');
  await page.keyboard.type('xyzzy');
  await expect(page.getByText('Niciun mesaj nu se potrivește')).toBeVisible();
  await page.getByRole('button', { name: 'Șterge filtrele' }).first().click();
  await page.getByLabel('Citire').selectOption({ label: 'Necitite' });
  await expect(page.getByText('3 din 28 de mesaje')).toBeVisible();

  await page.getByRole('button', { name: 'Marchează citite' }).click();
  await expect(page.getByText('Toate mesajele au fost marcate ca citite.')).toBeVisible();
  await expect(page.getByText('0 necitite')).toBeVisible();
  const mine = await service.api('GET', '/messages?per_page=100', { token: resident.token, tenant: DEMO_TENANT_ID });
  expect(mine.body.data.every((m: any) => m.is_read)).toBe(true);
  const theirs = await service.api('GET', '/messages?per_page=100', { token: admin.token, tenant: DEMO_TENANT_ID });
  expect(theirs.body.data.some((m: any) => !m.is_read)).toBe(true);
});

test('an administrator composes to everyone, one apartment and several', async ({ page, signIn, service }) => {
  const admin = await signIn(page, 'admin', '/messages');
  await expect(page.getByText('30 de mesaje')).toBeVisible();

  // Everyone, urgent: the priority is kept.
  await page.keyboard.press('n');
  let sheet = page.getByRole('dialog', { name: 'Compune mesaj' });
  await sheet.getByRole('button', { name: /Trimite mesajul/ }).click();
  await expect(sheet.getByText('Subiectul este obligatoriu.')).toBeVisible();
  await sheet.getByLabel('Tip').selectOption({ label: 'Întreținere' });
  await sheet.getByLabel('Prioritate').selectOption({ label: 'Urgent' });
  await sheet.getByLabel('Subiect').fill('Lift oprit luni');
  await sheet.getByLabel('Conținut').fill('Liftul scării A se oprește luni între 8 și 12.');
  await sheet.getByLabel('Conținut').press('Control+Enter');
  await expect(page.getByText('Mesajul a fost trimis.')).toBeVisible();
  await expect(row(page, 'Lift oprit luni')).toContainText('Urgent');
  await expect(row(page, 'Lift oprit luni')).toContainText('Întreținere');

  // One apartment.
  await page.getByRole('button', { name: /Compune/ }).click();
  sheet = page.getByRole('dialog', { name: 'Compune mesaj' });
  await sheet.getByRole('radio', { name: 'Un apartament' }).click();
  await sheet.getByLabel('Subiect').fill('Pentru apartamentul 7');
  await sheet.getByLabel('Conținut').fill('Vă rugăm să treceți pe la administrație.');
  await sheet.getByRole('button', { name: /Trimite mesajul/ }).click();
  await expect(sheet.getByText('Alege apartamentul destinatar.')).toBeVisible();
  await sheet.getByLabel('Apartament').selectOption({ label: 'Ap. 7 · Scara A' });
  await sheet.getByRole('button', { name: /Trimite mesajul/ }).click();
  await expect(row(page, 'Pentru apartamentul 7')).toBeVisible();

  // Several, through the broadcast.
  await page.getByRole('button', { name: /Compune/ }).click();
  sheet = page.getByRole('dialog', { name: 'Compune mesaj' });
  await sheet.getByRole('radio', { name: 'Mai multe' }).click();
  await sheet.getByLabel('Subiect').fill('Pentru 5 și 6');
  await sheet.getByLabel('Conținut').fill('Verificarea contoarelor.');
  await sheet.getByRole('button', { name: /Trimite mesajul/ }).click();
  await expect(sheet.getByText('Alege cel puțin un apartament.')).toBeVisible();
  await sheet.getByLabel('Caută apartamentul').fill('5');
  await sheet.getByRole('checkbox', { name: 'Ap. 5', exact: true }).check();
  await sheet.getByLabel('Caută apartamentul').fill('6');
  await sheet.getByRole('checkbox', { name: 'Ap. 6', exact: true }).check();
  await expect(sheet.getByText('2 selectate')).toBeVisible();
  await sheet.getByRole('button', { name: /Trimite mesajul/ }).click();
  await expect(row(page, 'Pentru 5 și 6')).toBeVisible();
  await expect(page.getByText('33 de mesaje')).toBeVisible();

  const stored = await service.api('GET', '/messages?per_page=5', { token: admin.token, tenant: DEMO_TENANT_ID });
  const bySubject = Object.fromEntries(stored.body.data.map((m: any) => [m.subject, m]));
  expect(bySubject['Lift oprit luni']).toMatchObject({ target_type: 'all', priority: 'urgent', type: 'maintenance' });
  expect(bySubject['Pentru apartamentul 7']).toMatchObject({ target_type: 'apartment' });
  expect(bySubject['Pentru 5 și 6']).toMatchObject({ target_type: 'apartments', type: 'announcement' });
  expect(bySubject['Pentru 5 și 6'].apartment_ids).toHaveLength(2);
});

test('a message written as markup shows its characters and runs nothing', async ({ page, signIn, service, consoleErrors }) => {
  const admin = await service.session('admin');
  const markup = '<img src=x onerror="window.__ran=1">';
  const sent = await service.api('POST', '/messages', {
    token: admin.token,
    tenant: DEMO_TENANT_ID,
    body: { subject: markup, body: `<script>window.__ran=2</script> ${markup}`, target_type: 'all' },
  });
  expect(sent.status).toBe(201);
  await signIn(page, 'resident', '/messages');
  await expect(page.locator('.msg-subject', { hasText: markup })).toBeVisible();
  await page.locator('.msg-subject', { hasText: markup }).click();
  await expect(page.locator('.msg-detail__body')).toHaveText(`<script>window.__ran=2</script> ${markup}`);
  expect(await page.locator('img[src="x"]').count()).toBe(0);
  expect(await page.evaluate(() => (window as unknown as { __ran?: number }).__ran)).toBeUndefined();
  expect(consoleErrors).toEqual([]);
});

test('a resident and the administrator exchange direct messages', async ({ page, browser, signIn }) => {
  await signIn(page, 'resident', '/messages');
  await page.getByRole('radio', { name: /Mesaje directe/ }).click();
  await page.getByRole('button', { name: 'Mesaj nou' }).click();
  const dialog = page.getByRole('dialog', { name: 'Mesaj direct nou' });
  await expect(dialog.getByLabel('Destinatar')).toHaveValue('Asociația');
  await expect(dialog.getByLabel('Destinatar')).toBeDisabled();
  await dialog.getByRole('button', { name: 'Trimite' }).click();
  await expect(dialog.getByText('Scrie conținutul mesajului.')).toBeVisible();
  await dialog.getByLabel('Conținut').fill('Bună ziua! Becul de pe palierul 2 este ars.');
  await dialog.getByRole('button', { name: 'Trimite' }).click();
  await expect(page.getByText('Mesajul a fost trimis.')).toBeVisible();
  await page.locator('.dm-item', { hasText: 'Asociația de Proprietari Bloc Demo' }).click();
  await expect(page.locator('.dm-conv-head')).toContainText('Asociația · 4 mesaje');
  await expect(page.locator('.dm-msg--own').last()).toContainText('Tu');
  await expect(page.locator('.dm-msg--own').last()).toContainText('Becul de pe palierul 2 este ars.');

  // The administrator finds it unread, opens it (which reads it) and answers the last message.
  const adminPage = await browser.newPage({ viewport: { width: 1440, height: 900 } });
  await adminPage.clock.setFixedTime(new Date(SERVICE_NOW));
  await signIn(adminPage, 'admin', '/messages');
  await expect(adminPage.getByRole('radio', { name: 'Mesaje directe (3)' })).toBeVisible();
  await adminPage.getByRole('radio', { name: /Mesaje directe/ }).click();
  const conversation = adminPage.locator('.dm-item', { hasText: 'Munteanu Gabriel' });
  await expect(conversation).toContainText('Becul de pe palierul 2 este ars.');
  await conversation.click();
  await expect(adminPage.getByRole('radio', { name: 'Mesaje directe (1)' })).toBeVisible();
  await expect(adminPage.locator('.dm-conv-head')).toContainText('Apartament · Ap. 5 · 4 mesaje');
  const send = adminPage.getByRole('button', { name: /^Trimite/ });
  await expect(send).toBeDisabled();
  await adminPage.getByLabel('Răspuns').fill('Trimitem electricianul mâine dimineață.');
  await send.click();
  await expect(adminPage.getByLabel('Răspuns')).toHaveValue('');
  await expect(adminPage.locator('.dm-msg--own').last()).toContainText('Trimitem electricianul mâine dimineață.');
  await adminPage.close();

  await page.getByRole('button', { name: 'Reîncarcă' }).click();
  await expect(page.getByRole('radio', { name: 'Mesaje directe (1)' })).toBeVisible();
  const last = page.locator('.dm-msg').last();
  await expect(last).toContainText('Andrei Popescu');
  await expect(last).toContainText('Trimitem electricianul mâine dimineață.');
  await expect(last).not.toHaveClass(/dm-msg--own/);
});
