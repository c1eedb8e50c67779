// The resident's reading screen in the browser: a value under the last index offers the reset, a
// good one shows its consumption and is sent, then withdrawn.
import { test, expect } from './fixtures';

test('a resident sends an index after the service checked it, then withdraws it', async ({ page, signIn }) => {
  await signIn(page, 'resident', '/submit-reading');
  await expect(page.getByRole('heading', { name: 'Transmite indexul', level: 1 })).toBeVisible();
  await expect(page.getByText('Apartamentul 5', { exact: false }).first()).toBeVisible();
  await expect(page.getByText('Transmiterea este deschisă.')).toBeVisible();

  const field = page.getByLabel(/^Indexul de pe contor/).first();
  const placeholder = (await field.getAttribute('placeholder')) ?? '';
  const last = Number(placeholder.replace('mai mare de ', '').replace(/\./g, '').replace(',', '.'));
  expect(last).toBeGreaterThan(0);
  const send = page.getByRole('button', { name: 'Transmite indexul' }).first();

  // Under the last index: blocked, with the reset offered.
  await field.fill('0,5');
  await expect(page.getByText(/Indexul e sub ultimul index înregistrat/)).toBeVisible();
  await expect(page.getByRole('checkbox', { name: 'Contorul a fost resetat sau înlocuit' })).toBeVisible();
  await expect(send).toBeDisabled();
  // "1.234,5" is no value here: nothing is asked and nothing can be sent.
  await field.fill('1.234,5');
  await expect(page.getByText(/Indexul e sub ultimul index/)).toHaveCount(0);
  await expect(send).toBeDisabled();

  const next = (last + 3).toFixed(3).replace('.', ',');
  await field.fill(next);
  await expect(page.getByText(/Consum față de ultima citire: 3 mc/)).toBeVisible();
  await send.click();
  await expect(page.getByText('Indexul a fost transmis')).toBeVisible();
  await expect(page.getByText('Așteaptă verificarea administratorului.')).toBeVisible();
  await expect(page.getByRole('listitem').filter({ hasText: 'trimis' }).first()).toContainText('Transmis');

  await page.getByRole('button', { name: 'Retrage' }).first().click();
  await page.getByRole('alertdialog', { name: 'Retragi transmiterea?' }).getByRole('button', { name: 'Retrage' }).click();
  await expect(page.getByText('Transmiterea a fost retrasă')).toBeVisible();
  await expect(page.getByRole('listitem').filter({ hasText: 'trimis' }).first()).toContainText('Retras');
});
