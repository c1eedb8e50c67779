// The resident's reading screen in the browser: a value under the last index offers the reset, a
// good one shows its consumption and is sent, then withdrawn; a photo without a readable index says
// so and one that carries its index fills the field; a convention is proposed and withdrawn.
import { test, expect } from './fixtures';

// CRC-32 of PNG chunks, so the test photos are images a browser shows.
function crc32(bytes: Buffer): number {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = c & 1 ? (c >>> 1) ^ 0xedb88320 : c >>> 1;
  }
  return ~c >>> 0;
}

function chunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([head, body, crc]);
}

// A 1×1 grey PNG, with the meter-reading annotation when one is given.
const ONE_PIXEL = Buffer.from('iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAAAAAA6fptVAAAACklEQVR4nGNoAAAAggCBd81ytgAAAABJRU5ErkJggg==', 'base64');
function photo(annotation?: string): Buffer {
  if (!annotation) return ONE_PIXEL;
  const text = chunk('tEXt', Buffer.concat([Buffer.from('meter-reading\0', 'latin1'), Buffer.from(annotation, 'latin1')]));
  return Buffer.concat([ONE_PIXEL.subarray(0, 33), text, ONE_PIXEL.subarray(33)]);
}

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

test('a photo without a readable index says so; one that carries it fills the field', async ({ page, signIn }) => {
  await signIn(page, 'resident', '/submit-reading');
  const card = page.locator('.rr-card').first();
  const field = card.getByLabel(/^Indexul de pe contor/);
  await expect(field).toBeVisible();
  const last = Number(((await field.getAttribute('placeholder')) ?? '').replace('mai mare de ', '').replace(/\./g, '').replace(',', '.'));

  await card.getByLabel('Poza contorului').setInputFiles({ name: 'contor.png', mimeType: 'image/png', buffer: photo() });
  await expect(page.getByText('Scrie indexul de pe contor sau fă o poză mai clară.')).toBeVisible();
  await expect(card.getByText('Nu am putut citi indexul din poză. Scrie-l tu mai jos.')).toBeVisible();
  await expect(field).toHaveValue('');
  await expect(card.getByRole('img', { name: 'Poza contorului' })).toBeVisible();

  const read = (last + 2).toFixed(3);
  await card.getByLabel('Poza contorului').setInputFiles({ name: 'contor.png', mimeType: 'image/png', buffer: photo(`index=${read};confidence=92`) });
  await expect(card.getByText('încredere 92%')).toBeVisible();
  await expect(field).toHaveValue(read.replace(/\.?0+$/, '').replace('.', ','));
  await expect(card.getByText(/Consum față de ultima citire: 2 mc/)).toBeVisible();
  await card.getByRole('button', { name: 'Transmite indexul' }).click();
  await expect(page.getByText('Indexul a fost transmis')).toBeVisible();
  await expect(page.getByRole('listitem').filter({ hasText: 'cu poză' }).first()).toBeVisible();
});

test('a resident proposes a convention and withdraws it; the one in force shows its rule', async ({ page, signIn }) => {
  await signIn(page, 'resident', '/submit-reading');
  await expect(page.getByText('Convenții în vigoare')).toBeVisible();
  await expect(page.getByText(/Apă rece · 4,5 mc \/ lună/)).toBeVisible();
  await expect(page.getByText('Nu ai trimis nicio propunere.')).toBeVisible();

  await page.getByRole('button', { name: 'Propune o convenție' }).click();
  const dialog = page.getByRole('dialog', { name: 'Propune o convenție de consum' });
  const send = dialog.getByRole('button', { name: 'Trimite propunerea' });
  await dialog.getByRole('radio', { name: 'Pe persoană' }).click();
  await dialog.getByLabel(/Normă pe persoană pe lună/).fill('1.234,5');
  await expect(dialog.getByText('Scrie o cantitate validă, mai mare de 0 (ex. 4,5).')).toBeVisible();
  await dialog.getByLabel(/Normă pe persoană pe lună/).fill('3,2');
  await dialog.getByLabel('Motivul propunerii').fill('Locuiesc singur de anul acesta.');
  await expect(send).toBeEnabled();
  await send.click();
  await expect(page.getByText('Propunerea a fost trimisă')).toBeVisible();
  const mine = page.getByRole('listitem').filter({ hasText: '3,2 mc / persoană / lună' });
  await expect(mine).toContainText('În așteptare');
  await expect(page.getByRole('heading', { name: 'Convenții (1)' })).toBeVisible();

  await mine.getByRole('button', { name: 'Retrage' }).click();
  await expect(page.getByText('Propunerea a fost retrasă')).toBeVisible();
  await expect(mine).toContainText('Retrasă');
});
