// The bell in the shell against the substitute service: it lists the demo notifications, marks one read
// by opening it and marks everything read.
import { expect, test } from './fixtures';

test('the bell lists the notifications and marks them read', async ({ page, signIn, service }) => {
  const session = await signIn(page, 'admin', '/dashboard');
  const bell = page.getByRole('button', { name: /^Notificări/ });
  await expect(page.getByTestId('bell-count')).toHaveText('5');

  await bell.click();
  const panel = page.getByRole('dialog', { name: 'Notificări' });
  await expect(panel.getByRole('button', { name: /Factură nouă/ })).toBeVisible();
  await expect(panel.locator('.dv-bell__item')).toHaveCount(14);
  // A notification without its own link opens its type's route; opening it marks it read at once.
  await panel.getByRole('button', { name: /Plată confirmată/ }).click();
  await expect(page).toHaveURL(/\/bills$/);
  await expect(page.getByTestId('bell-count')).toHaveText('4');
  await expect.poll(async () => (await service.api('GET', '/notifications/unread-count', { token: session.token })).body.unread_count).toBe(4);

  await bell.click();
  await panel.getByRole('button', { name: 'Marchează tot ca citit' }).click();
  await expect(page.getByTestId('bell-count')).toHaveCount(0);
  await expect(panel.getByRole('button', { name: 'Marchează tot ca citit' })).toBeDisabled();
  await expect.poll(async () => (await service.api('GET', '/notifications/unread-count', { token: session.token })).body.unread_count).toBe(0);

  // "Setări notificări" leads to the notifications tab of the settings.
  await panel.getByRole('button', { name: 'Setări notificări' }).click();
  await expect(page).toHaveURL(/\/profile\?tab=notifications$/);
  await expect(page.getByRole('heading', { name: 'Ce vrei să afli' })).toBeVisible();
});
