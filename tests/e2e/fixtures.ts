// Shared fixtures of the browser end-to-end suite.
//
//   import { test, expect } from './fixtures';
//   test('…', async ({ page, service, signIn, consoleErrors }) => { … });
//
// - `service` (test-scoped view of one devservice process per worker): the first test of every test
//   file gets a freshly seeded in-memory database (POST /__test/reset); tests inside a file share it.
// - `baseURL` is the service's origin, so `page.goto('/login')` opens the served interface.
// - `signIn(page, role, path?)` signs in through the API and stores the session in local storage
//   (no sign-in screen), then opens `path` (default '/dashboard').
// - `consoleErrors` collects console errors and uncaught page errors of `page`.
import { test as base, expect, type Page } from '@playwright/test';
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export { expect };

export const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
/** The service's fixed clock (Romanian local time). */
export const SERVICE_NOW = '2026-03-16T10:00:00+02:00';
export const DEMO_PASSWORD = 'demo1234';
export const MAIL_DOMAIN = 'domusvera.test';
/** Ids of the seeded associations (stable after every reset). */
export const DEMO_TENANT_ID = '1';
export const SECOND_TENANT_ID = '2';

/** Roles of the access matrix, plus the two-step account and the platform administrator. */
export type Role =
  | 'admin'
  | 'president'
  | 'vice_president'
  | 'secretary'
  | 'treasurer'
  | 'censor'
  | 'committee_member'
  | 'accountant'
  | 'resident'
  | 'platform_admin'
  | 'new_resident';

const ACCOUNT_OF_ROLE: Record<Role, string> = {
  admin: 'demo.admin',
  president: 'demo.presedinte',
  vice_president: 'demo.vicepresedinte',
  secretary: 'demo.secretar',
  treasurer: 'demo.trezorier',
  censor: 'demo.cenzor',
  committee_member: 'demo.comitet',
  accountant: 'demo.contabil',
  resident: 'demo.locatar',
  platform_admin: 'demo.platforma',
  new_resident: 'demo.nou', // privacy policy not yet accepted
};

/** The e-mail of a role's demonstration account, or the argument itself when it is an address. */
export function accountEmail(roleOrEmail: Role | string): string {
  if (roleOrEmail.includes('@')) return roleOrEmail;
  const local = ACCOUNT_OF_ROLE[roleOrEmail as Role];
  if (!local) throw new Error(`Unknown role for signIn: ${roleOrEmail}`);
  return `${local}@${MAIL_DOMAIN}`;
}

export interface Mail {
  to: string;
  subject: string;
  body: string;
  sent_at: string;
  code: string | null;
  link: string | null;
}

export interface ApiAnswer<T = any> {
  status: number;
  body: T;
}

export interface ApiOptions {
  body?: unknown;
  token?: string;
  tenant?: string;
}

export interface Session {
  token: string;
  user: Record<string, unknown>;
  tenants: Array<{ id: number; name: string; slug: string; role: string }>;
}

export interface Service {
  /** The service's origin, e.g. http://127.0.0.1:40123 (also the site URL of mail links). */
  url: string;
  /** url + '/api/v1' */
  apiBase: string;
  /** One JSON call under /api/v1, e.g. api('GET', '/apartments?per_page=5', { token, tenant: '1' }). */
  api<T = any>(method: string, apiPath: string, options?: ApiOptions): Promise<ApiAnswer<T>>;
  /** Signs in through the API (cached per role until the next reset). */
  session(roleOrEmail: Role | string, password?: string): Promise<Session>;
  outbox(): Promise<Mail[]>;
  clearOutbox(): Promise<void>;
  /** A fresh seeded database, empty outbox, clock back to SERVICE_NOW. */
  reset(): Promise<void>;
  /** Moves the fixed clock, e.g. setNow('2026-03-16T11:30:00+02:00'). */
  setNow(iso: string): Promise<void>;
  /** An invitation in a chosen state; its mail also goes to the outbox. */
  createInvitation(options: {
    email: string;
    role?: string;
    state?: 'pending' | 'awaiting' | 'confirmed' | 'expired';
    tenantId?: number;
    apartmentId?: number;
  }): Promise<{ token: string; link: string; tenant_id: number }>;
}

export type SignIn = (page: Page, roleOrEmail: Role | string, openPath?: string) => Promise<Session>;

interface WorkerService {
  url: string;
  process: ChildProcess;
  lastFile: string | null;
  sessions: Map<string, Session>;
}

function startService(): Promise<{ url: string; process: ChildProcess }> {
  const buildDir = path.resolve(REPO_ROOT, process.env.DOMUSVERA_BUILD ?? 'build');
  const binary = path.join(buildDir, 'bin', 'domusvera-devservice');
  // DOMUSVERA_UI_DIST lets a developer test an interface built elsewhere (vite build --outDir).
  const uiDir = path.resolve(REPO_ROOT, process.env.DOMUSVERA_UI_DIST ?? 'ui/dist');
  if (!existsSync(binary)) {
    throw new Error(`${binary} is missing: build it (make build) or set DOMUSVERA_BUILD to the build folder`);
  }
  if (!existsSync(path.join(uiDir, 'index.html'))) {
    throw new Error(`${uiDir}/index.html is missing: build the interface first (npx vite build)`);
  }
  const child = spawn(
    binary,
    ['--db', ':memory:', '--seed', 'demo', '--test-helpers', '--ui', uiDir, '--listen', '127.0.0.1:0', '--now', SERVICE_NOW],
    { cwd: REPO_ROOT, stdio: ['ignore', 'pipe', 'pipe'] },
  );
  return new Promise((resolve, reject) => {
    let out = '';
    let err = '';
    const timer = setTimeout(() => {
      child.kill('SIGKILL');
      reject(new Error(`domusvera-devservice did not start in 15 s\n${out}${err}`));
    }, 15_000);
    child.stderr!.on('data', (chunk) => (err += String(chunk)));
    child.stdout!.on('data', (chunk) => {
      out += String(chunk);
      const match = /listening on (http:\/\/\S+)/.exec(out);
      if (match) {
        clearTimeout(timer);
        resolve({ url: match[1], process: child });
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`domusvera-devservice exited with ${code}\n${out}${err}`));
    });
  });
}

async function call<T>(url: string, method: string, options: ApiOptions = {}): Promise<ApiAnswer<T>> {
  const headers: Record<string, string> = { Accept: 'application/json' };
  if (options.body !== undefined) headers['Content-Type'] = 'application/json';
  if (options.token) headers.Authorization = `Bearer ${options.token}`;
  if (options.tenant) headers['X-Tenant-ID'] = options.tenant;
  const response = await fetch(url, {
    method,
    headers,
    body: options.body === undefined ? undefined : JSON.stringify(options.body),
  });
  const text = await response.text();
  let body: any = text;
  try {
    body = text ? JSON.parse(text) : null;
  } catch {
    // keep the text
  }
  return { status: response.status, body };
}

function serviceView(worker: WorkerService): Service {
  const apiBase = `${worker.url}/api/v1`;
  const expectOk = (answer: ApiAnswer, what: string) => {
    if (answer.status >= 300) throw new Error(`${what} failed: ${answer.status} ${JSON.stringify(answer.body)}`);
  };
  const view: Service = {
    url: worker.url,
    apiBase,
    api: (method, apiPath, options) => call(`${apiBase}${apiPath}`, method, options),
    async session(roleOrEmail, password = DEMO_PASSWORD) {
      const email = accountEmail(roleOrEmail);
      const cached = worker.sessions.get(`${email}\n${password}`);
      if (cached) return cached;
      const login = await call<any>(`${apiBase}/auth/login`, 'POST', {
        body: { email, password, device_name: 'e2e' },
      });
      expectOk(login, `Sign-in of ${email}`);
      if (!login.body.token) throw new Error(`${email} needs the second step; sign in through the screen instead`);
      const tenants = await call<any>(`${apiBase}/tenants/mine`, 'GET', { token: login.body.token });
      expectOk(tenants, 'GET /tenants/mine');
      const session: Session = { token: login.body.token, user: login.body.user, tenants: tenants.body.data };
      worker.sessions.set(`${email}\n${password}`, session);
      return session;
    },
    async outbox() {
      const answer = await call<any>(`${worker.url}/__test/outbox`, 'GET');
      expectOk(answer, 'GET /__test/outbox');
      return answer.body.data as Mail[];
    },
    async clearOutbox() {
      expectOk(await call(`${worker.url}/__test/outbox`, 'DELETE'), 'DELETE /__test/outbox');
    },
    async reset() {
      expectOk(await call(`${worker.url}/__test/reset`, 'POST'), 'POST /__test/reset');
      worker.sessions.clear();
    },
    async setNow(iso) {
      expectOk(await call(`${worker.url}/__test/clock`, 'POST', { body: { now: iso } }), 'POST /__test/clock');
    },
    async createInvitation({ email, role, state, tenantId, apartmentId }) {
      const answer = await call<any>(`${worker.url}/__test/invitations`, 'POST', {
        body: { email, role, state, tenant_id: tenantId, apartment_id: apartmentId },
      });
      expectOk(answer, 'POST /__test/invitations');
      return answer.body;
    },
  };
  return view;
}

export const test = base.extend<
  { service: Service; signIn: SignIn; consoleErrors: string[] },
  { workerService: WorkerService }
>({
  workerService: [
    async ({}, use) => {
      const started = await startService();
      const worker: WorkerService = { ...started, lastFile: null, sessions: new Map() };
      await use(worker);
      started.process.kill('SIGTERM');
    },
    { scope: 'worker' },
  ],

  service: async ({ workerService }, use, testInfo) => {
    const view = serviceView(workerService);
    // Each test file starts from the seeded data.
    if (workerService.lastFile !== testInfo.file) {
      if (workerService.lastFile !== null) await view.reset();
      workerService.lastFile = testInfo.file;
    }
    await use(view);
  },

  baseURL: async ({ service }, use) => {
    await use(service.url);
  },

  signIn: async ({ service }, use) => {
    await use(async (page, roleOrEmail, openPath = '/dashboard') => {
      const session = await service.session(roleOrEmail);
      // Local storage belongs to the origin: open a small page of it first, then store the session.
      await page.goto(`${service.url}/runtime-config.js`);
      await page.evaluate(
        ({ apiBase, session }) => {
          localStorage.setItem('domusvera.storageVersion', '3');
          localStorage.setItem('domusvera.apiBase', apiBase);
          localStorage.setItem('domusvera.token', session.token);
          localStorage.setItem('domusvera.user', JSON.stringify(session.user));
          if (session.tenants.length > 0) localStorage.setItem('domusvera.tenantId', String(session.tenants[0].id));
          else localStorage.removeItem('domusvera.tenantId');
          localStorage.removeItem('domusvera.apartmentId');
        },
        { apiBase: service.apiBase, session },
      );
      await page.goto(`${service.url}${openPath}`);
      return session;
    });
  },

  consoleErrors: async ({ page }, use) => {
    const errors: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'error') errors.push(`${message.text()} (${message.location().url})`);
    });
    page.on('pageerror', (error) => errors.push(`uncaught: ${error.message}`));
    await use(errors);
  },
});
