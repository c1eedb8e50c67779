// The readings review end to end, on the demo association's month under way: the seeded resident of
// apartment 6 sent an index with an unusual jump (confirmed in the correction dialog) and one with a
// photo; more indexes are sent here through the portal as the administrator, who manages every meter,
// then verified from the keyboard and rejected with a reason; the seeded convention proposal is
// approved and the submission window saved. The tests share one database and run in order.
import { expect, test } from './fixtures';

test('a jump is confirmed in the correction dialog, and the next row shows its photo', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/readings-review');
  const rows = page.locator('.rr-table tbody tr');
  await expect(rows.first()).toContainText('Ap. 6');
  await expect(rows.first()).toContainText('1 semnal');
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Enter');
  await expect(page.getByText('Citirea cere o decizie')).toBeVisible();
  const dialog = page.getByRole('dialog', { name: 'Verifică și corectează' });
  await expect(dialog.getByText(/^Locatarul a scris /)).toBeVisible();
  await dialog.getByRole('button', { name: 'Verifică și înregistrează' }).click();
  await expect(dialog.getByRole('alert')).toBeVisible(); // the service still wants the jump confirmed
  await dialog.getByRole('switch', { name: 'Confirm consumul neobișnuit de mare' }).click();
  await dialog.getByRole('button', { name: 'Verifică și înregistrează' }).click();
  await expect(dialog).toBeHidden();
  await expect(page.getByText('Citirea a fost verificată')).toBeVisible();

  // The cursor moved on to the photo row: its typed index is one unit above what the photo reads.
  const current = page.locator('.rr-table tbody tr.rr-current');
  await expect(current).toContainText('Apă caldă');
  await expect(current.locator('.rr-warn')).toContainText('OCR');
  await current.getByRole('button', { name: 'Vezi poza contorului' }).click();
  const photo = page.getByRole('dialog', { name: /Ap\. 6 · Apă caldă/ });
  await expect(photo.getByRole('img', { name: 'Poza contorului' })).toBeVisible();
  await expect(photo.getByText(/citit din poză: .*\(încredere 87%\)/)).toBeVisible();
});

test('submitted indexes: the newest verified with Enter, the next rejected with a reason', async ({ page, service, signIn }) => {
  const session = await service.session('admin');
  const call = (method: string, path: string, body?: unknown) => service.api(method, path, { token: session.token, tenant: '1', body });
  const apartments = (await call('GET', '/apartments?per_page=999')).body.data as Array<{ id: number }>;
  let sent = 0;
  for (const apartment of apartments) {
    if (sent === 2) break;
    const portal = (await call('GET', `/reading-portal?apartment_id=${apartment.id}`)).body.data;
    const meter = portal?.meters?.[0];
    if (!meter?.last || meter.submission) continue;
    const answer = await call('POST', '/reading-portal/submissions', {
      meter_id: meter.id, index_value: Number(meter.last.index_value) + 2, client_request_id: `e2e-review-${sent}`, confirm_jump: false,
    });
    if (answer.status === 201) sent += 1;
  }
  expect(sent).toBe(2);

  await signIn(page, 'admin', '/admin/readings-review');
  const rows = page.locator('.rr-table tbody tr');
  await expect(rows).toHaveCount(3);
  await page.getByRole('combobox', { name: 'Sortare' }).selectOption({ label: 'Cele mai noi' });
  await page.locator('body').click({ position: { x: 5, y: 5 } });
  await page.keyboard.press('Enter');
  await expect(page.getByText('Citirea a fost verificată')).toBeVisible();
  await expect(rows).toHaveCount(2);

  await page.keyboard.press('r');
  const dialog = page.getByRole('alertdialog', { name: 'Respinge citirea' });
  await dialog.getByRole('button', { name: 'Respinge', exact: true }).click();
  await expect(dialog.getByText('Scrie motivul (cel puțin 3 caractere).')).toBeVisible();
  await dialog.getByPlaceholder('Motivul (ex. poza nu arată contorul)').fill('poza nu arată contorul');
  await dialog.getByRole('button', { name: 'Respinge', exact: true }).click();
  await expect(rows).toHaveCount(1);
  await page.getByRole('button', { name: /Respinse/ }).click();
  await expect(rows).toHaveCount(2); // with the seeded one refused for a blurred photo
  await expect(page.locator('.rr-table').getByText('poza nu arată contorul')).toBeVisible();
});

test('a convention proposal approved with its basis, and the submission window saved', async ({ page, signIn }) => {
  await signIn(page, 'admin', '/admin/readings-review');
  await page.getByRole('tab', { name: /Propuneri convenții/ }).click();
  const proposal = page.locator('.rr-proposal').filter({ hasText: 'Ap. 6' });
  await expect(proposal).toContainText('În așteptare');
  await proposal.getByRole('button', { name: 'Aprobă' }).click();
  const approve = page.getByRole('dialog', { name: 'Aprobă convenția' });
  await approve.getByRole('button', { name: 'Aprobă și creează' }).click();
  await expect(approve.getByText('Scrie baza deciziei (cel puțin 3 caractere).')).toBeVisible();
  await approve.getByPlaceholder('Hotărârea AGA nr. … / Regulament intern art. …').fill('Hotărârea AGA nr. 4/2026');
  await approve.getByRole('button', { name: 'Aprobă și creează' }).click();
  await expect(page.getByText('Propunerea a fost aprobată')).toBeVisible();
  await expect(page.getByText('Nicio propunere')).toBeVisible();
  await page.getByRole('button', { name: 'Toate', exact: true }).click();
  await expect(page.locator('.rr-proposal').filter({ hasText: 'Ap. 6' })).toContainText('Aprobată');

  await page.getByRole('tab', { name: 'Fereastră și reguli' }).click();
  await page.getByRole('button', { name: 'Pe utilitate' }).click();
  const end = page.getByRole('textbox', { name: 'Apă rece: ziua de sfârșit' });
  await end.fill('32');
  await expect(page.getByRole('button', { name: 'Salvează' })).toBeDisabled();
  await page.getByRole('button', { name: 'O săptămână (1–7)' }).click();
  await page.getByRole('button', { name: 'Salvează' }).click();
  await expect(page.getByText('Fereastra de transmitere a fost salvată')).toBeVisible();
  await expect(page.getByText(/Fereastra de acum: închisă; se deschide pe 01\.04\.2026\./)).toBeVisible();
});
