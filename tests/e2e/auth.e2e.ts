// The account screens in the browser build against the substitute service: every sign-in path,
// registration, password recovery, invitations, the privacy consent and the session restore.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test, expect, DEMO_PASSWORD, REPO_ROOT, SECOND_TENANT_ID, type Service } from './fixtures';
import type { Page } from '@playwright/test';

async function fillSignIn(page: Page, email: string, password: string) {
  await page.getByLabel('Email', { exact: true }).fill(email);
  await page.getByLabel('Parolă', { exact: true }).fill(password);
  await page.getByRole('button', { name: 'Autentificare', exact: true }).click();
}

async function expectDashboard(page: Page) {
  await expect(page).toHaveURL(/\/dashboard$/);
  // No password is ever kept in storage.
  const stored = await page.evaluate(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
  expect(stored).not.toContain(DEMO_PASSWORD);
  expect(stored).not.toContain('parola-noua-1');
}

async function registerThroughApi(service: Service, email: string, password: string) {
  const r = await service.api('POST', '/auth/register', {
    body: { name: 'Test Cont', email, password, password_confirmation: password, privacy_accepted: true },
  });
  expect(r.status).toBe(201);
}

test('password sign-in goes to the dashboard and shows refusals on the form', async ({ page }) => {
  await page.goto('/login');
  await fillSignIn(page, 'demo.admin@domusvera.test', 'gresita1');
  await expect(page.getByRole('alert')).toContainText(/./);
  await expect(page.getByLabel('Email', { exact: true })).toHaveValue('demo.admin@domusvera.test');
  await page.getByLabel('Parolă', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Autentificare', exact: true }).click();
  await expectDashboard(page);
  expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeTruthy();
});

test('two-step sign-in: a wrong code is refused, the e-mailed code signs in', async ({ page, service }) => {
  await service.clearOutbox();
  await page.goto('/login');
  await fillSignIn(page, 'demo.2fa@domusvera.test', DEMO_PASSWORD);
  await expect(page.getByRole('heading', { name: 'Verificare în doi pași' })).toBeVisible();
  const mail = (await service.outbox()).find((m) => m.to === 'demo.2fa@domusvera.test' && m.code);
  expect(mail?.code).toMatch(/^\d{6}$/);
  const code = mail!.code!;
  const wrong = code === '111111' ? '222222' : '111111';

  const field = page.getByLabel('Cod de verificare');
  await field.fill(`${wrong.slice(0, 3)} -${wrong.slice(3)}99`);
  await expect(field).toHaveValue(wrong);
  await page.getByRole('button', { name: 'Verifică' }).click();
  await expect(page.getByRole('alert')).toBeVisible();
  await expect(field).toHaveValue(wrong);

  await field.fill(code);
  await page.getByRole('button', { name: 'Verifică' }).click();
  await expectDashboard(page);
});

async function fillRegistration(page: Page, email: string) {
  await page.getByLabel('Nume complet').fill('Irina Vlad');
  await page.getByLabel('E-mail').fill(email);
  await page.getByLabel('Parolă', { exact: true }).fill('parola-noua-1');
  await page.getByLabel('Confirmă parola').fill('parola-noua-1');
  await page.getByRole('checkbox').check();
  await page.getByRole('button', { name: 'Creează cont' }).click();
}

test('registration checks the form, then creates the account', async ({ page }) => {
  await page.goto('/register');
  await page.getByRole('button', { name: 'Creează cont' }).click();
  await expect(page.getByText('Introdu numele complet.')).toBeVisible();
  await expect(page.getByText('Trebuie să accepți Politica de confidențialitate și Politica GDPR pentru a crea un cont.')).toBeVisible();
  await fillRegistration(page, 'irina.vlad@exemplu.ro');
  await expectDashboard(page);
});

test('registration with a taken address offers sign-in and recovery, keeping the form', async ({ page }) => {
  await page.goto('/register');
  await fillRegistration(page, 'demo.admin@domusvera.test');
  const error = page.locator('.dv-auth-error');
  await expect(error).toContainText('înregistrat');
  await expect(error.getByRole('link', { name: 'Autentifică-te' })).toHaveAttribute('href', '/login');
  await expect(error.getByRole('link', { name: 'Am uitat parola' })).toHaveAttribute('href', '/forgot-password');
  await expect(page.getByLabel('Nume complet')).toHaveValue('Irina Vlad');
  await expect(page.getByLabel('Parolă', { exact: true })).toHaveValue('parola-noua-1');
});

test('forgotten password: e-mailed link, new password, note on sign-in, sign-in with it', async ({ page, service }) => {
  const email = 'uitat.parola@exemplu.ro';
  await registerThroughApi(service, email, 'parola-veche-1');
  await service.clearOutbox();

  await page.goto('/forgot-password');
  await page.getByLabel('E-mail').fill(email);
  await page.getByRole('button', { name: 'Trimite linkul de resetare' }).click();
  await expect(page.getByRole('heading', { name: 'Verifică-ți e-mailul' })).toBeVisible();
  const link = (await service.outbox()).find((m) => m.to === email)?.link;
  expect(link).toContain('/reset-password/');

  await page.goto(link!);
  await expect(page.getByRole('heading', { name: 'Setează parola' })).toBeVisible();
  await expect(page).toHaveURL(/\/reset-password$/);
  await expect(page.getByLabel('E-mail')).toHaveValue(email);
  await page.getByLabel('Parola nouă').fill('parola-noua-1');
  await page.getByLabel('Confirmă parola').fill('parola-noua-2');
  await page.getByRole('button', { name: 'Salvează parola' }).click();
  await expect(page.getByText('Parolele nu coincid.')).toBeVisible();
  await page.getByLabel('Confirmă parola').fill('parola-noua-1');
  await page.getByRole('button', { name: 'Salvează parola' }).click();

  await expect(page.getByText('Parola a fost schimbată. Autentifică-te cu parola nouă.')).toBeVisible();
  await expect(page).toHaveURL(/\/login$/);
  await fillSignIn(page, email, 'parola-noua-1');
  await expectDashboard(page);
});

test('a reset link with a 15-character token is incomplete; a used link gives the advice', async ({ page }) => {
  await page.goto('/reset-password?token=abcdefghij01234&email=a@b.ro');
  await expect(page.getByRole('heading', { name: 'Link incomplet' })).toBeVisible();
  await expect(page).toHaveURL(/\/reset-password$/);

  await page.goto('/reset-password/abcdefghij0123456789?email=a@b.ro');
  await page.getByLabel('Parola nouă').fill('parola-noua-1');
  await page.getByLabel('Confirmă parola').fill('parola-noua-1');
  await page.getByRole('button', { name: 'Salvează parola' }).click();
  const error = page.locator('.dv-auth-error');
  await expect(error).toContainText('Linkurile de resetare sunt valabile 60 de minute');
  await expect(error.getByRole('link', { name: 'cere un link nou' })).toHaveAttribute('href', '/forgot-password');
});

test('invitation accepted at once when signed in', async ({ page, service, signIn }) => {
  const inv = await service.createInvitation({ email: 'demo.locatar@domusvera.test', role: 'resident', tenantId: Number(SECOND_TENANT_ID) });
  await signIn(page, 'resident', `/invitations/${inv.token}`);
  await expect(page.getByText('Invitația a fost acceptată')).toBeVisible();
  await expect(page).toHaveURL(/\/dashboard$/);
  expect(await page.evaluate(() => localStorage.getItem('domusvera.tenantId'))).toBe(SECOND_TENANT_ID);
});

test('invitation accepted by an existing account through sign-in', async ({ page, service }) => {
  const inv = await service.createInvitation({ email: 'demo.secretar@domusvera.test', role: 'secretary', tenantId: Number(SECOND_TENANT_ID) });
  await page.goto(`/invitations/${inv.token}/accept`);
  await expect(page.getByText('Adresa la care a fost trimisă invitația are deja cont DomusVera. Autentifică-te ca să o accepți.')).toBeVisible();
  await page.getByLabel('E-mail').fill('demo.secretar@domusvera.test');
  await page.getByRole('button', { name: 'Autentificare' }).click();
  await expect(page.getByText('Parola este obligatorie.')).toBeVisible();
  await page.getByLabel('Parolă', { exact: true }).fill(DEMO_PASSWORD);
  await page.getByRole('button', { name: 'Autentificare' }).click();
  await expect(page.getByText('Invitația a fost acceptată')).toBeVisible();
  await expectDashboard(page);
});

test('invitation accepted by a new account', async ({ page, service }) => {
  const inv = await service.createInvitation({ email: 'vecin.nou@exemplu.ro', role: 'resident' });
  await page.goto(`/invitations/${inv.token}`);
  await expect(page.getByText(/Ai fost invitat în/)).toBeVisible();
  await page.getByLabel('Nume complet (opțional)').fill('Vecin Nou');
  await page.getByLabel('Parolă', { exact: true }).fill('parola-noua-1');
  await page.getByLabel('Confirmă parola').fill('parola-noua-1');
  await page.getByRole('button', { name: 'Creează contul și acceptă' }).click();
  await expect(page.getByText('Invitația a fost acceptată')).toBeVisible();
  // The account was made without a policy box, so the service asks for the consent first.
  await expect(page).toHaveURL(/\/privacy-consent$/);
  const stored = await page.evaluate(() => ({ user: JSON.parse(localStorage.getItem('domusvera.user') ?? '{}'), tenant: localStorage.getItem('domusvera.tenantId') }));
  expect(stored.user.name).toBe('Vecin Nou');
  expect(stored.tenant).toBe(String(inv.tenant_id));
});

test('invitation awaiting confirmation: the account is created, access comes later', async ({ page, service }) => {
  const inv = await service.createInvitation({ email: 'in.asteptare@exemplu.ro', role: 'treasurer', state: 'awaiting' });
  await page.goto(`/invitations/${inv.token}`);
  await expect(page.getByText(/Rolul propus trebuie confirmat de un administrator/)).toBeVisible();
  await page.getByLabel('Parolă', { exact: true }).fill('parola-noua-1');
  await page.getByLabel('Confirmă parola').fill('parola-noua-1');
  await page.getByRole('button', { name: 'Creează contul și acceptă' }).click();
  await expect(page.getByRole('heading', { name: 'Contul tău a fost creat' })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeTruthy();
  await page.getByRole('button', { name: 'Continuă' }).click();
  await expect(page).toHaveURL(/\/(dashboard|privacy-consent)$/);
});

test('expired invitation shows its state without an extra error block', async ({ page, service }) => {
  const inv = await service.createInvitation({ email: 'expirat@exemplu.ro', state: 'expired' });
  await page.goto(`/invitations/${inv.token}`);
  await expect(page.getByRole('heading', { name: 'Invitația a expirat' })).toBeVisible();
  await expect(page.getByRole('alert')).toHaveCount(0);
  await page.getByRole('link', { name: 'Mergi la autentificare' }).click();
  await expect(page).toHaveURL(/\/login$/);
});

test('unknown or malformed invitation is gone', async ({ page }) => {
  for (const token of ['necunoscut_0123456789abcdef', 'scurt']) {
    await page.goto(`/invitations/${token}`);
    await expect(page.getByRole('heading', { name: 'Invitația nu mai este valabilă' })).toBeVisible();
    await expect(page.getByRole('alert')).toHaveCount(0);
  }
});

test('privacy consent: refusing signs out, accepting opens the dashboard', async ({ page, signIn }) => {
  await signIn(page, 'new_resident', '/privacy-consent');
  await expect(page.getByRole('heading', { name: 'Politica de confidențialitate' })).toBeVisible();
  await page.getByRole('button', { name: 'Nu accept — ieși din cont' }).click();
  await expect(page).toHaveURL(/\/login$/);
  expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeNull();

  // Signed in again, the shell sends the account back to the consent screen.
  await fillSignIn(page, 'demo.nou@domusvera.test', DEMO_PASSWORD);
  await expect(page).toHaveURL(/\/privacy-consent$/);
  await page.getByRole('button', { name: 'Accept politicile' }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
  expect(await page.evaluate(() => JSON.parse(localStorage.getItem('domusvera.user') ?? '{}').privacy_accepted)).toBe(true);
});

test('a stored session is restored after a reload', async ({ page, signIn }) => {
  await signIn(page, 'admin');
  await expect(page).toHaveURL(/\/dashboard$/);
  await page.reload();
  await expect(page).toHaveURL(/\/dashboard$/);
  await expect(page.getByRole('heading', { name: 'Autentificare' })).toHaveCount(0);
  expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeTruthy();
});

test('Google sign-in in the browser through the stand-in page', async ({ page }) => {
  await page.goto('/login');
  await page.getByRole('button', { name: 'Continuă cu Google' }).click();
  await expect(page).toHaveURL(/\/desktop\/auth\/google\?return=web$/);
  await page.getByRole('button', { name: /demo\.admin@domusvera\.test/ }).click();
  await expect(page).toHaveURL(/\/dashboard$/);
  expect(page.url()).not.toContain('token');
  expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeTruthy();
});

// ---- a second service that the test stops and starts again, keeping its database file

function startOwnService(binary: string, db: string, listen: string): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(binary, ['--db', db, '--seed', 'demo', '--listen', listen], { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout!.on('data', (chunk) => {
      out += String(chunk);
      const m = /listening on (http:\/\/\S+)/.exec(out);
      if (m) resolve({ child, url: m[1]! });
    });
    child.on('exit', (code) => reject(new Error(`devservice exited with ${code}`)));
  });
}

test('service stopped with a stored session: retry screen, then "Reîncearcă" once it is back', async ({ page, service }) => {
  const binary = path.join(path.resolve(REPO_ROOT, process.env.DOMUSVERA_BUILD ?? 'build'), 'bin', 'domusvera-devservice');
  const dir = mkdtempSync(path.join(tmpdir(), 'dv-auth-e2e-'));
  const db = path.join(dir, 'service.sqlite');
  let own = await startOwnService(binary, db, '127.0.0.1:0');
  try {
    const login = await fetch(`${own.url}/api/v1/auth/login`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', Accept: 'application/json' },
      body: JSON.stringify({ email: 'demo.admin@domusvera.test', password: DEMO_PASSWORD }),
    }).then((r) => r.json() as Promise<{ token: string; user: unknown }>);
    const port = new URL(own.url).port;
    await new Promise<void>((resolve) => {
      own.child.once('exit', () => resolve());
      own.child.kill('SIGTERM');
    });

    // The interface comes from the test's service; its API base is the stopped one.
    await page.goto(`${service.url}/runtime-config.js`);
    await page.evaluate(
      ({ base, token, user }) => {
        localStorage.setItem('domusvera.storageVersion', '3');
        localStorage.setItem('domusvera.apiBase', base);
        localStorage.setItem('domusvera.token', token);
        localStorage.setItem('domusvera.user', JSON.stringify(user));
      },
      { base: `${own.url}/api/v1`, token: login.token, user: login.user },
    );
    await page.goto('/dashboard');
    await expect(page.getByRole('heading', { name: 'Nu ne putem conecta la server' })).toBeVisible();
    await expect(page.getByText('Sesiunea ta este păstrată; reîncearcă imediat ce conexiunea revine.')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBe(login.token);

    own = await startOwnService(binary, db, `127.0.0.1:${port}`);
    await page.getByRole('button', { name: 'Reîncearcă' }).click();
    await expect(page.getByRole('heading', { name: 'Nu ne putem conecta la server' })).toHaveCount(0);
    await expect(page).toHaveURL(/\/dashboard$/);
  } finally {
    own.child.kill('SIGTERM');
    rmSync(dir, { recursive: true, force: true });
  }
});

test('in the window, the forwarded sign-in token completes the Google sign-in, twice alike', async ({ browser, service }) => {
  const context = await browser.newContext({ baseURL: service.url, userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 DomusVeraDesktop/1.0.8' });
  const page = await context.newPage();
  try {
    const { token } = await service.session('treasurer');
    await page.goto('/login');
    await expect(page.getByText('Se deschide în browser și te aduce înapoi în aplicație.')).toBeVisible();
    const forward = (value: string) =>
      page.evaluate((t) => {
        window.dispatchEvent(new CustomEvent('domusvera-host-event', { detail: { event: 'domusvera://auth', payload: t } }));
      }, value);
    await forward(token);
    await expect(page).toHaveURL(/\/dashboard$/);
    await forward(token);
    await expect(page).toHaveURL(/\/dashboard$/);
    const stored = await page.evaluate(() => [localStorage.getItem('domusvera.token'), JSON.parse(localStorage.getItem('domusvera.user') ?? '{}').email]);
    expect(stored).toEqual([token, 'demo.trezorier@domusvera.test']);

    // A token the service refuses ends the session and says so.
    await forward('refuzat_0123456789abcdef');
    await expect(page.getByText('Conectarea cu Google a fost respinsă de server. Încearcă din nou.')).toBeVisible();
    expect(await page.evaluate(() => localStorage.getItem('domusvera.token'))).toBeNull();
  } finally {
    await context.close();
  }
});

test('a demonstration link signs in at once and leaves a clean address', async ({ page }) => {
  await page.goto(`/login?demo=true&email=demo.contabil%40domusvera.test&password=${DEMO_PASSWORD}`);
  await expectDashboard(page);
  expect(page.url()).not.toContain('password');
});

test('Ctrl+S shows the server field; its button brings back the built-in service', async ({ page, service }) => {
  await page.goto('/login');
  await expect(page.getByRole('heading', { name: 'Autentificare' })).toBeVisible();
  await expect(page.getByLabel('Adresa API')).toHaveCount(0);
  await page.keyboard.press('Control+s');
  const field = page.getByLabel('Adresa API');
  await expect(field).toHaveValue(service.apiBase);
  await field.fill('http://127.0.0.1:9/api/v1');
  const back = page.getByRole('button', { name: 'Aplicația e setată pe http://127.0.0.1:9 — revino la serverul DomusVera' });
  await fillSignIn(page, 'demo.admin@domusvera.test', DEMO_PASSWORD);
  await expect(page.getByRole('alert')).toContainText('Serverul nu răspunde (http://127.0.0.1:9)');
  await back.click();
  await expect(field).toHaveValue(service.apiBase);
  await expect(page.getByRole('alert')).toHaveCount(0);
  await page.getByRole('button', { name: 'Autentificare', exact: true }).click();
  await expectDashboard(page);
});
