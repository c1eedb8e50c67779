// The end of every successful sign-in path, and the browser-sign-in start.
import { ApiError } from '../api';
import { isDesktopHost, openExternal } from '../host';
import { appContext } from '../shell/stores/appContext';
import { adoptToken, logout, type UserRecord } from './auth.data';
import { googleStartUrl } from './config';

/** Sets the user and loads the user's associations; the caller then goes to /dashboard. */
export async function finishSignIn(user: UserRecord | null | undefined): Promise<void> {
  appContext.setUser(user ?? null);
  await appContext.loadTenants();
}

export async function signInWithToken(token: string): Promise<void> {
  const user = await adoptToken(token);
  await finishSignIn(user);
}

/** Signs out here and on the service, and empties the application context. */
export function signOutEverywhere(): void {
  logout();
  appContext.clear();
}

/** In the window: the system browser; in a browser: this tab, asking the service to come back here. */
export async function startGoogleSignIn(): Promise<void> {
  const url = googleStartUrl();
  if (isDesktopHost()) {
    try {
      await openExternal(url);
    } catch {
      window.open(url, '_blank', 'noopener');
    }
    return;
  }
  window.location.assign(`${url}?return=web`);
}

export function googleFailureText(error: unknown): string {
  if (error instanceof ApiError && error.status === 401) {
    return 'Conectarea cu Google a fost respinsă de server. Încearcă din nou.';
  }
  const message = error instanceof Error && error.message ? error.message : 'eroare necunoscută';
  return `Conectarea cu Google nu s-a terminat: ${message}`;
}

/**
 * Moves a router that lives above or beside the caller: replace the entry and let
 * the router read it as a history move.
 */
export function replaceLocation(path: string): void {
  window.history.replaceState(null, '', path);
  window.dispatchEvent(new PopStateEvent('popstate', { state: null }));
}
