// A link to one of the service's policy pages: the system browser inside the window, a new tab elsewhere.
import type { ReactNode } from 'react';
import { isDesktopHost, openExternal } from '../host';

export function PolicyLink({ href, children }: { href: string; children: ReactNode }) {
  return (
    <a
      className="dv-auth-link"
      href={href}
      target="_blank"
      rel="noopener noreferrer"
      onClick={(e) => {
        if (!isDesktopHost()) return;
        e.preventDefault();
        void openExternal(href);
      }}
    >
      {children}
    </a>
  );
}
