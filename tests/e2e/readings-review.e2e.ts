// The readings review end to end: residents' indexes (sent here through the portal as the
// administrator, who manages every meter) are verified from the keyboard and rejected with a reason.
import { expect, test } from './fixtures';

test('a submitted index verified with Enter and another rejected with a reason', async ({ page, service, signIn }) => {
  const session = await service.session('admin');
  const call = (method: string, path: string, body?: unknown) => service.api(method, path, { token: session.token, tenant: '1', body });
  const apartments = (await call('GET', '/apartments?per_page=999')).body.data as Array<{ id: number }>;
  let sent = 0;
  for (const apartment of apartments) {
    if (sent === 2) break;
    const portal = (await call('GET', `/reading-portal?apartment_id=${apartment.id}`)).body.data;
    const meter = portal?.meters?.[0];
    if (!meter?.last) continue;
    const answer = await call('POST', '/reading-portal/submissions', {
      meter_id: meter.id, index_value: Number(meter.last.index_value) + 2, client_request_id: `e2e-review-${sent}`, confirm_jump: false,
    });
    if (answer.status === 201) sent += 1;
  }
  expect(sent).toBe(2);

  await signIn(page, 'admin', '/admin/readings-review');
  const rows = page.locator('.rr-table tbody tr');
  await expect(rows).toHaveCount(2);
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Enter');
  await expect(page.getByText('Citirea a fost verificată')).toBeVisible();
  await expect(rows).toHaveCount(1);

  await page.keyboard.press('r');
  const dialog = page.getByRole('alertdialog', { name: 'Respinge citirea' });
  await dialog.getByRole('button', { name: 'Respinge', exact: true }).click();
  await expect(dialog.getByText('Scrie motivul (cel puțin 3 caractere).')).toBeVisible();
  await dialog.getByPlaceholder('Motivul (ex. poza nu arată contorul)').fill('poza nu arată contorul');
  await dialog.getByRole('button', { name: 'Respinge', exact: true }).click();
  await expect(page.getByText('Nimic de verificat')).toBeVisible();
  await page.getByRole('button', { name: /Respinse/ }).click();
  await expect(page.locator('.rr-table tbody tr')).toHaveCount(1);
  await expect(page.locator('.rr-table').getByText('poza nu arată contorul')).toBeVisible();
});
