// Romanian number formatting in the real browser engine: grouping of
// four-digit amounts must not depend on the engine's ro-RO locale data.
import { expect, test } from '@playwright/test';
import { rolldown } from 'rolldown';
import { fileURLToPath } from 'node:url';

const root = fileURLToPath(new URL('../..', import.meta.url));
let bundle = '';

test.use({
  launchOptions: {
    executablePath: '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  },
});

test.beforeAll(async () => {
  const build = await rolldown({
    input: `${root}ui/core/format/index.ts`,
    cwd: root,
    logLevel: 'silent',
    // Only the pure formatters are exercised; the host bridge and React stay out.
    external: ['react'],
    treeshake: true,
  });
  const { output } = await build.generate({ format: 'iife', name: 'DvFormat', globals: { react: 'React' } });
  bundle = output[0].code;
});

test('formats and parses amounts by Romanian rules in Chromium', async ({ page }) => {
  await page.setContent('<!doctype html><html lang="ro"><body></body></html>');
  await page.addScriptTag({ content: 'window.React = {};' });
  await page.addScriptTag({ content: bundle });
  const results = await page.evaluate(() => {
    const f = (window as unknown as { DvFormat: typeof import('../../ui/core/format') }).DvFormat;
    return {
      fourDigits: f.formatMoney(9999.99),
      fiveDigits: f.formatMoney(99999.99),
      lei: f.formatLei(12500),
      rounded: f.formatLeiRounded(12500.4),
      integer: f.formatInteger(1234),
      quantity: f.formatQuantity(1234.5),
      round2: f.round2(50.005),
      parsed: [f.parseAmount('9.999,99'), f.parseAmount('1 234,56'), f.parseAmount('1.234')],
      dateLong: f.formatDateLong('2025-03-05'),
      folded: f.foldText('Ștefănescu'),
      order: ['10B', '2', '10A', '10'].sort(f.compareApartmentNumbers),
    };
  });
  expect(results).toEqual({
    fourDigits: '9.999,99',
    fiveDigits: '99.999,99',
    lei: '12.500,00 lei',
    rounded: '12.500 lei',
    integer: '1.234',
    quantity: '1.234,5',
    round2: 50.01,
    parsed: [9999.99, 1234.56, 1.234],
    dateLong: '5 martie 2025',
    folded: 'stefanescu',
    order: ['2', '10', '10A', '10B'],
  });
});
