// The service calls of the account screens, the token adoption and the sign-out.
import { api, request, session } from '../api';

export interface UserRecord {
  id?: number | string;
  name?: string;
  email?: string;
  is_platform_admin?: boolean;
  privacy_accepted?: boolean;
  [key: string]: unknown;
}

export interface SignInAnswer {
  token?: string;
  user?: UserRecord;
  requires_2fa?: boolean;
  temp_token?: string;
}

function rememberSignIn(answer: SignInAnswer): SignInAnswer {
  if (answer && typeof answer.token === 'string' && answer.token) {
    session.token = answer.token;
    session.user = answer.user ?? null;
  }
  return answer;
}

export async function login(email: string, password: string): Promise<SignInAnswer> {
  const answer = await request<SignInAnswer>('/auth/login', {
    method: 'POST',
    body: { email, password, device_name: 'desktop' },
    anonymous: true,
  });
  return rememberSignIn(answer ?? {});
}

export async function verifySecondStep(tempToken: string, code: string): Promise<SignInAnswer> {
  const answer = await request<SignInAnswer>('/auth/verify-2fa', {
    method: 'POST',
    body: { temp_token: tempToken, code },
    anonymous: true,
  });
  return rememberSignIn(answer ?? {});
}

export async function requestPasswordReset(email: string): Promise<void> {
  await request('/auth/forgot-password', { method: 'POST', body: { email }, anonymous: true });
}

export async function resetPassword(token: string, email: string, password: string, confirmation: string): Promise<void> {
  await request('/auth/reset-password', {
    method: 'POST',
    body: { token, email, password, password_confirmation: confirmation },
    anonymous: true,
  });
}

export async function register(name: string, email: string, password: string, confirmation: string): Promise<SignInAnswer> {
  const answer = await request<SignInAnswer>('/auth/register', {
    method: 'POST',
    body: { name, email, password, password_confirmation: confirmation, privacy_accepted: true },
    anonymous: true,
  });
  return answer ?? {};
}

export async function readInvitation(token: string, signal?: AbortSignal): Promise<unknown> {
  return request(`/invitations/${encodeURIComponent(token)}`, { anonymous: true, signal });
}

export interface AcceptBody {
  password?: string;
  password_confirmation?: string;
  name?: string;
}

/** Signed in: an empty body with credentials; creating an account (or no token stored): anonymous. */
export async function acceptInvitation(token: string, account?: AcceptBody): Promise<unknown> {
  return request(`/invitations/${encodeURIComponent(token)}/accept`, {
    method: 'POST',
    body: account ?? {},
    envelope: true,
    anonymous: !!account || !session.token,
  });
}

export async function acceptPrivacy(): Promise<void> {
  await api.post('/me/accept-privacy');
}

/** Stores the token, then reads the user it belongs to and stores that too. */
export async function adoptToken(token: string): Promise<UserRecord> {
  session.token = token;
  const answer = (await api.get('/me')) as unknown;
  const nested = answer && typeof answer === 'object' ? (answer as { user?: unknown }).user : undefined;
  const user = (
    nested && typeof nested === 'object' && Object.keys(nested).length > 0 ? nested : answer
  ) as UserRecord;
  session.user = user;
  return user;
}

// ---- sign-out

/** Callbacks run at every sign-out (push registration, notification poller). Errors are ignored. */
export const signOutListeners = new Set<() => void>();

const DEVICE_ID_KEY = 'domusvera.push.deviceId';

function storedDeviceId(): string | null {
  try {
    return window.localStorage.getItem(DEVICE_ID_KEY);
  } catch {
    return null;
  }
}

/**
 * Ends the session here at once, then tells the service without waiting: the
 * user is signed out even when the service cannot be reached.
 */
export function logout(): void {
  const token = session.token;
  const deviceId = storedDeviceId();
  const base = session.base;
  session.clear();
  for (const listener of [...signOutListeners]) {
    try {
      listener();
    } catch {
      /* one failing listener must not keep the others from running */
    }
  }
  if (!token) return;
  const headers: Record<string, string> = { Authorization: `Bearer ${token}`, Accept: 'application/json' };
  if (deviceId) headers['X-Device-Id'] = deviceId;
  try {
    void fetch(`${base.replace(/\/$/, '')}/logout`, { method: 'POST', headers }).catch(() => undefined);
  } catch {
    /* an unusable base or header value: the local sign-out already happened */
  }
}
