// The viewer half of the payment-list benchmark: the list built for 1,000 apartments shown in the
// interface's PDF viewer, in a window-sized frame, so the runner can scroll it and count the pages the
// viewer keeps drawn. The page exposes window.benchViewer(format) → pages, resolved once the first page
// is drawn.
import { createRoot, type Root } from 'react-dom/client';
import { PdfViewer } from '../../ui/core/toolkit';

let root: Root | null = null;

declare global {
  interface Window {
    benchViewer: (format: string) => Promise<number>;
  }
}

export function exposeViewer(listOf: (format: string) => Promise<Uint8Array>): void {
  window.benchViewer = async (format) => {
    const bytes = await listOf(format);
    const host = document.getElementById('viewer')!;
    root?.unmount();
    root = createRoot(host);
    root.render(<PdfViewer bytes={bytes} filename="liste_plata.pdf" />);
    const started = performance.now();
    while (!host.querySelector('.dv-pdf__page canvas')) {
      if (performance.now() - started > 60_000) throw new Error('the viewer drew no page in a minute');
      await new Promise((r) => setTimeout(r, 20));
    }
    return host.querySelectorAll('.dv-pdf__page').length;
  };
}
