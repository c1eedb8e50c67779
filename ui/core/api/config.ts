// Built-in addresses of the service. /runtime-config.js (loaded before the
// app) may set window.__DOMUSVERA_CONFIG__ to point the interface elsewhere.

export const DEFAULT_API_BASE = 'https://app.domusvera.ro/api/v1';
export const DEFAULT_SITE_URL = 'https://app.domusvera.ro';

export interface RuntimeConfig {
  apiBase?: string;
  siteUrl?: string;
}

declare global {
  interface Window {
    __DOMUSVERA_CONFIG__?: RuntimeConfig;
  }
}

function configured(name: keyof RuntimeConfig): string | null {
  if (typeof window === 'undefined') return null;
  const value = window.__DOMUSVERA_CONFIG__?.[name];
  return typeof value === 'string' && value.trim() !== '' ? value.trim() : null;
}

/** The API base used when the session stores none. */
export function builtInApiBase(): string {
  return configured('apiBase') ?? DEFAULT_API_BASE;
}

/** The service's web site (sign-in pages, policies, update manifests). */
export function siteUrl(): string {
  return configured('siteUrl') ?? DEFAULT_SITE_URL;
}
