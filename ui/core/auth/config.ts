// Addresses the account screens need: the service's web site (Google sign-in start,
// policy pages) and the demonstration accounts' domain.
import { builtInApiBase, session, siteUrl as configuredSiteUrl } from '../api';

export const builtInBase = builtInApiBase;

export function originOf(address: string): string | null {
  try {
    const u = new URL(address);
    return u.protocol === 'http:' || u.protocol === 'https:' ? u.origin : null;
  } catch {
    return null;
  }
}

/**
 * The service's web site. When the server field points the session at another
 * service, that service's own origin is its site.
 */
export function siteUrl(): string {
  const configured = configuredSiteUrl().replace(/\/+$/, '');
  const base = session.base;
  if (!base || base === builtInApiBase()) return configured;
  return originOf(base) ?? configured;
}

/** The demonstration accounts' domain (the substitute service's mail domain by default). */
export function demoDomain(): string {
  const c = (window as unknown as { __DOMUSVERA_CONFIG__?: { demoDomain?: unknown } }).__DOMUSVERA_CONFIG__;
  return typeof c?.demoDomain === 'string' && c.demoDomain ? c.demoDomain : 'domusvera.test';
}

export const googleStartUrl = (): string => `${siteUrl()}/desktop/auth/google`;
export const privacyPolicyUrl = (): string => `${siteUrl()}/politica-de-confidentialitate`;
export const dataProtectionPolicyUrl = (): string => `${siteUrl()}/politica-gdpr`;
