// Web addresses opened outside the window (system browser, mail client) and
// the payment page that may load inside it.
import { invokeHost, isDesktopHost } from './ipc';

const EXTERNAL_SCHEMES = new Set(['http:', 'https:', 'mailto:', 'tel:']);

/** The address as an absolute URL when the system may open it (http, https, mailto, tel), else null. */
export function externalUrl(address: string | null | undefined): URL | null {
  if (typeof address !== 'string' || address.trim() === '') return null;
  let url: URL;
  try {
    url = new URL(address.trim());
  } catch {
    return null;
  }
  return EXTERNAL_SCHEMES.has(url.protocol) ? url : null;
}

/**
 * Opens an address in the system browser (inside the host) or a new window.
 * Addresses of any other scheme are refused: answers false and opens nothing.
 */
export async function openExternal(address: string): Promise<boolean> {
  const url = externalUrl(address);
  if (!url) return false;
  if (isDesktopHost()) {
    try {
      await invokeHost('opener/open_url', { url: url.href });
      return true;
    } catch {
      // The host's new-window handler hands the address to the system browser.
    }
  }
  window.open(url.href, '_blank', 'noopener');
  return true;
}

/** Lets the card processor's page load inside the window (host only); never fails. */
export async function setPaymentEmbed(active: boolean): Promise<void> {
  if (!isDesktopHost()) return;
  try {
    await invokeHost('set_payment_embed', { active });
  } catch {
    // The page then opens in the system browser instead; nothing to report.
  }
}
