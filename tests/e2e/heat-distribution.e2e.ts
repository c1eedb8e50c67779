// Heat distribution end to end: a configuration created in four steps (a refused save keeps the
// dialog and what was typed), a month calculated with the live preview at zero difference, the
// same month recalculated, and the calculation sheet.
import { test, expect } from './fixtures';

test.use({ viewport: { width: 1440, height: 900 } });

const MONTHS = ['ianuarie', 'februarie', 'martie', 'aprilie', 'mai', 'iunie', 'iulie', 'august', 'septembrie', 'octombrie', 'noiembrie', 'decembrie'];

test('an administrator configures, calculates a month, recalculates it and reads the sheet', async ({ page, signIn, consoleErrors }, testInfo) => {
  // One long path through three dialogs and a sheet.
  test.slow();
  await signIn(page, 'admin', '/finance/heat-distribution');
  await expect(page.getByRole('heading', { name: 'Repartizare căldură', level: 1 })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'SET bloc — Ordin 483/2008 #1' })).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Probă repartitoare #2 · inactivă' })).toBeVisible();
  await expect(page.getByText('3 calcule salvate · deschide un rând pentru repartizarea pe apartamente')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('heat-main.png'), fullPage: true });

  // Four steps; the method names the configuration, a save without a name goes back to step 1.
  await page.getByRole('button', { name: 'Configurare nouă' }).click();
  const dialog = page.getByRole('dialog', { name: 'Configurare nouă de căldură' });
  await dialog.getByRole('radio', { name: /^Pe suprafață utilă/ }).click();
  await expect(dialog.getByLabel('Denumire')).toHaveValue('Pe suprafață utilă');
  await dialog.getByLabel('Denumire').fill('Suprafață test');
  await page.screenshot({ path: testInfo.outputPath('heat-step1.png') });
  await dialog.getByRole('button', { name: 'Continuă' }).click();
  await dialog.getByLabel('Consum comun').fill('20');
  await dialog.getByLabel('Pierdere la punctul termic').fill('150');
  await dialog.getByRole('button', { name: 'Continuă' }).click();
  await expect(dialog.getByRole('button', { name: '3 · Apartamente (41)' })).toBeVisible();
  await dialog.getByLabel('Stare Ap. 1 · sc. A').selectOption({ label: 'Debranșat' });
  await page.screenshot({ path: testInfo.outputPath('heat-step3.png') });
  await dialog.getByRole('button', { name: 'Continuă' }).click();
  await expect(dialog.getByText('Metodă liberă, decisă de AGA', { exact: false })).toBeVisible();
  await dialog.getByRole('button', { name: 'Creează configurarea' }).click();
  // Refused before sending: the dialog goes back to the building step with everything typed.
  await expect(dialog.getByText('Pierderea la punctul termic e un procent între 0 și 100.')).toBeVisible();
  await expect(dialog.getByLabel('Consum comun')).toHaveValue('20');
  await dialog.getByLabel('Pierdere la punctul termic').fill('2');
  await dialog.getByRole('button', { name: /^4 · Verificare/ }).click();
  await dialog.getByLabel('Energie de probă').fill('10,5');
  await dialog.getByLabel('Cost de probă').fill('5.250,00');
  await expect(dialog.getByText('Suma apartamentelor = totalul facturii (5.250,00 lei), la ban.')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('heat-step4.png') });
  await dialog.getByRole('button', { name: 'Creează configurarea' }).click();
  await expect(page.getByText('Configurarea a fost creată')).toBeVisible();
  await expect(page.getByRole('tab', { name: 'Suprafață test #4' })).toHaveAttribute('aria-selected', 'true');
  await expect(page.getByText('Nu s-a calculat nicio lună')).toBeVisible();

  // A month calculated after the preview adds up, then the same month recalculated.
  const today = new Date();
  const previous = new Date(today.getFullYear(), today.getMonth() - 1, 1);
  const title = `Repartizare ${MONTHS[previous.getMonth()]} ${previous.getFullYear()}`;
  await page.getByRole('button', { name: 'Calculează luna' }).first().click();
  const calc = page.getByRole('dialog', { name: 'Calculează repartizarea lunii' });
  await calc.getByLabel('Energie totală').fill('10,5');
  await calc.getByLabel('Cost total').fill('5.250,00');
  await expect(calc.getByText('Preț rezultat: 500,00 lei pe Gcal')).toBeVisible();
  await expect(calc.getByText('Suma apartamentelor = totalul facturii (5.250,00 lei), la ban.')).toBeVisible();
  // Ctrl+Enter calculates (the creation toast may still cover the button).
  await page.keyboard.press('Control+Enter');
  await expect(page.getByText('Repartizarea a fost calculată')).toBeVisible();
  const sheet = page.getByRole('dialog', { name: title });
  await expect(sheet.getByText('Suma apartamentelor = totalul facturii (5.250,00 lei), la ban.')).toBeVisible();
  await sheet.getByRole('row', { name: /Ap\. 2 · sc\. A/ }).click();
  await expect(sheet.getByText('Ap. 2 · sc. A · cum s-a calculat')).toBeVisible();
  await page.screenshot({ path: testInfo.outputPath('heat-sheet.png') });
  await page.keyboard.press('Escape');

  await page.getByRole('button', { name: 'Calculează luna' }).first().click();
  await expect(calc.getByText('Luna aleasă are deja un calcul: se va înlocui cu cel nou.')).toBeVisible();
  await calc.getByLabel('Energie totală').fill('12');
  await calc.getByLabel('Cost total').fill('6.000,01');
  await calc.getByRole('button', { name: 'Recalculează luna' }).click();
  await expect(sheet.getByText('Suma apartamentelor = totalul facturii (6.000,01 lei), la ban.')).toBeVisible();
  await page.keyboard.press('Escape');
  await expect(page.getByText('1 calcul salvat · deschide un rând pentru repartizarea pe apartamente')).toBeVisible();
  expect(consoleErrors).toEqual([]);
});
