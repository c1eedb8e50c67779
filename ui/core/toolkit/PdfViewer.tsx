// PdfViewer: the document's pages stacked and fitted to the width, with zoom, a page counter and keys.
// Only pages near the view are drawn and each drawing stays within a pixel budget, so long documents
// scroll without exhausting memory. The renderer and its worker load on the first document.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { PDFDocumentProxy, RenderTask } from 'pdfjs-dist';
import { Button, IconButton } from './button';
import { ErrorState } from './feedback/states';
import { Spinner } from './feedback/loading';
import {
  FAR_WINDOW,
  NEAR_WINDOW,
  currentPage,
  drawRatio,
  fitFactor,
  keptScroll,
  placePages,
  wheelZoom,
  withinWindow,
  zoomIn,
  zoomOut,
  zoomText,
  type PagePlace,
  type PageSize,
} from './PdfViewer.logic';
import './PdfViewer.css';

type Renderer = typeof import('pdfjs-dist');

let rendererLoad: Promise<Renderer> | null = null;

/** The PDF renderer with its worker, loaded once for the whole interface; a failed load is forgotten. */
export function loadPdfRenderer(): Promise<Renderer> {
  if (!rendererLoad) {
    rendererLoad = Promise.all([import('pdfjs-dist'), import('pdfjs-dist/build/pdf.worker.min.mjs?url')])
      .then(([pdfjs, worker]) => {
        pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
        return pdfjs;
      })
      .catch((error: unknown) => {
        rendererLoad = null;
        throw error;
      });
  }
  return rendererLoad;
}

export interface PdfViewerProps {
  bytes: Uint8Array | null | undefined;
  loading?: boolean;
  error?: unknown;
  errorDescription?: string;
  onRetry?: () => void;
  filename?: string;
  className?: string;
}

interface Shown {
  doc: PDFDocumentProxy;
  sizes: PageSize[];
}

const OWN_ERROR_TEXT = 'Documentul nu a putut fi desenat pe ecran. Încearcă din nou.';

function isCancel(error: unknown): boolean {
  return error !== null && typeof error === 'object' && (error as { name?: unknown }).name === 'RenderingCancelledException';
}

export function PdfViewer({ bytes, loading = false, error, errorDescription, onRetry, filename, className }: PdfViewerProps) {
  const [shown, setShown] = useState<Shown | null>(null);
  const [busy, setBusy] = useState(false);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [reopen, setReopen] = useState(0);
  const [zoom, setZoom] = useState(1);
  const [width, setWidth] = useState(0);
  const [view, setView] = useState({ top: 0, height: 0 });
  const generation = useRef(0);
  const shownRef = useRef<Shown | null>(null);
  const areaRef = useRef<HTMLDivElement | null>(null);

  // Opening: newer bytes win; the old document goes 500 ms after the new one shows.
  useEffect(() => {
    const gen = ++generation.current;
    if (!bytes) {
      if (!loading && shownRef.current) {
        void shownRef.current.doc.destroy();
        shownRef.current = null;
        setShown(null);
      }
      setBusy(false);
      return;
    }
    setBusy(true);
    setLoadError(null);
    let task: { destroy(): Promise<void> } | null = null;
    void (async () => {
      try {
        const pdfjs = await loadPdfRenderer();
        if (gen !== generation.current) return;
        const loadingTask = pdfjs.getDocument({ data: bytes.slice(), isEvalSupported: false, enableXfa: false });
        task = loadingTask;
        const doc = await loadingTask.promise;
        const sizes: PageSize[] = [];
        for (let i = 1; i <= doc.numPages; i += 1) {
          const page = await doc.getPage(i);
          const vp = page.getViewport({ scale: 1 });
          sizes.push({ width: vp.width, height: vp.height });
        }
        if (gen !== generation.current) {
          void doc.destroy();
          return;
        }
        const previous = shownRef.current;
        shownRef.current = { doc, sizes };
        setShown(shownRef.current);
        setBusy(false);
        if (previous) setTimeout(() => void previous.doc.destroy(), 500);
      } catch (failure) {
        if (gen !== generation.current) return;
        setBusy(false);
        setLoadError(failure ?? new Error(OWN_ERROR_TEXT));
      }
    })();
    return () => {
      if (gen === generation.current) generation.current += 1;
      if (task && !shownRef.current) void task.destroy();
    };
  }, [bytes, loading, reopen]);

  // Released when the viewer goes away.
  useEffect(
    () => () => {
      generation.current += 1;
      const last = shownRef.current;
      shownRef.current = null;
      if (last) void last.doc.destroy();
    },
    [],
  );

  // The width is followed continuously; scroll updates are coalesced to one per frame.
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const measure = () => {
      setWidth(area.clientWidth);
      setView({ top: area.scrollTop, height: area.clientHeight });
    };
    measure();
    const observer = typeof ResizeObserver === 'function' ? new ResizeObserver(measure) : null;
    observer?.observe(area);
    let frame = 0;
    const onScroll = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        setView({ top: area.scrollTop, height: area.clientHeight });
      });
    };
    area.addEventListener('scroll', onScroll, { passive: true });
    return () => {
      observer?.disconnect();
      area.removeEventListener('scroll', onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, []);

  const sizes = shown?.sizes ?? [];
  const scale = fitFactor(width, sizes) * zoom;
  const { pages, contentHeight } = useMemo(() => placePages(sizes, scale), [sizes, scale]);
  const hasPages = pages.length > 0;

  // The same relative position when the content grows or shrinks.
  const lastHeight = useRef(0);
  useLayoutEffect(() => {
    const area = areaRef.current;
    if (area && lastHeight.current > 0 && contentHeight > 0 && lastHeight.current !== contentHeight)
      area.scrollTop = keptScroll(area.scrollTop, lastHeight.current, contentHeight);
    lastHeight.current = contentHeight;
  }, [contentHeight]);

  const zoomBy = useCallback((next: (z: number) => number) => setZoom((z) => next(z)), []);
  const fit = useCallback(() => setZoom(1), []);

  // Ctrl + wheel zooms; attached by hand so the page's own zoom can be prevented.
  useEffect(() => {
    const area = areaRef.current;
    if (!area) return;
    const onWheel = (event: WheelEvent) => {
      if (!(event.ctrlKey || event.metaKey) || !shownRef.current) return;
      event.preventDefault();
      setZoom((z) => wheelZoom(z, event.deltaY));
    };
    area.addEventListener('wheel', onWheel, { passive: false });
    return () => area.removeEventListener('wheel', onWheel);
  }, []);

  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const area = areaRef.current;
    if (!area) return;
    if (event.ctrlKey || event.metaKey) {
      if (event.key === '+' || event.key === '=') zoomBy(zoomIn);
      else if (event.key === '-' || event.key === '_') zoomBy(zoomOut);
      else if (event.key === '0') fit();
      else return;
      event.preventDefault();
      return;
    }
    if (event.altKey || event.shiftKey) return;
    if (event.key === 'PageDown') area.scrollTop += area.clientHeight * 0.9;
    else if (event.key === 'PageUp') area.scrollTop -= area.clientHeight * 0.9;
    else if (event.key === 'Home') area.scrollTop = 0;
    else if (event.key === 'End') area.scrollTop = area.scrollHeight;
    else return;
    event.preventDefault();
  };

  const shownError = error ?? loadError;
  const ownError = error == null && loadError != null;
  const current = currentPage(pages, view.top, view.height);
  const working = loading || busy;
  const label = filename ? `Previzualizare ${filename}` : 'Previzualizare PDF';

  return (
    <div className={`dv-pdf${className ? ` ${className}` : ''}`}>
      <div className="dv-pdf__bar">
        <span className="dv-pdf__count" aria-live="polite">
          {hasPages ? `Pagina ${current} din ${pages.length}` : 'Pagina —'}
        </span>
        <div className="dv-pdf__zoom">
          <IconButton size="sm" label="Micșorează (Ctrl −)" icon={<span aria-hidden>−</span>} disabled={!hasPages} onClick={() => zoomBy(zoomOut)} />
          <button type="button" className="dv-pdf__percent" title="Potrivește la lățime (Ctrl 0)" disabled={!hasPages} onClick={fit}>
            {zoomText(scale, hasPages)}
          </button>
          <IconButton size="sm" label="Mărește (Ctrl +)" icon={<span aria-hidden>+</span>} disabled={!hasPages} onClick={() => zoomBy(zoomIn)} />
          <Button size="sm" variant="ghost" disabled={!hasPages} onClick={fit}>Potrivit lățimii</Button>
        </div>
      </div>
      <div
        ref={areaRef}
        className="dv-pdf__area"
        role="document"
        aria-label={label}
        tabIndex={0}
        onKeyDown={onKeyDown}
        onPointerDown={() => areaRef.current?.focus({ preventScroll: true })}
      >
        {shownError != null ? (
          <div className="dv-pdf__error">
            <ErrorState
              title="Nu am putut afișa PDF-ul"
              error={ownError ? undefined : shownError}
              description={ownError ? OWN_ERROR_TEXT : errorDescription}
              onRetry={ownError ? () => setReopen((n) => n + 1) : onRetry}
            />
          </div>
        ) : shown ? (
          <div className="dv-pdf__content" style={{ height: contentHeight }}>
            {pages.map((place, i) => (
              <PdfPageView key={i} doc={shown.doc} index={i} place={place} view={view} onFailure={setLoadError} />
            ))}
            {working && (
              <div className="dv-pdf__working" role="status">
                <Spinner size={14} /> Se generează…
              </div>
            )}
          </div>
        ) : working || bytes ? (
          <div className="dv-pdf__placeholder" aria-hidden>
            <div className="dv-pdf__placeholder-title" />
            {Array.from({ length: 14 }, (_, i) => <div key={i} className="dv-pdf__placeholder-line" style={{ width: `${92 - ((i * 17) % 35)}%` }} />)}
          </div>
        ) : null}
      </div>
    </div>
  );
}

interface PageViewProps {
  doc: PDFDocumentProxy;
  index: number;
  place: PagePlace;
  view: { top: number; height: number };
  onFailure: (error: unknown) => void;
}

function PdfPageView({ doc, index, place, view, onFailure }: PageViewProps) {
  const host = useRef<HTMLDivElement | null>(null);
  const task = useRef<RenderTask | null>(null);
  const drawn = useRef<{ doc: PDFDocumentProxy; width: number } | null>(null);
  const near = withinWindow(place, view.top, view.height, NEAR_WINDOW);
  const far = !withinWindow(place, view.top, view.height, FAR_WINDOW);

  useEffect(() => {
    const clear = () => {
      task.current?.cancel();
      task.current = null;
      drawn.current = null;
      host.current?.replaceChildren();
    };
    if (far) {
      clear();
      return;
    }
    if (!near) return;
    if (drawn.current && drawn.current.doc === doc && drawn.current.width === place.width) return;
    task.current?.cancel();
    let live = true;
    void (async () => {
      try {
        const page = await doc.getPage(index + 1);
        if (!live) return;
        const base = page.getViewport({ scale: 1 });
        const cssScale = place.width / base.width;
        const ratio = drawRatio(place.width, place.height, window.devicePixelRatio || 1);
        const viewport = page.getViewport({ scale: cssScale * ratio });
        const canvas = document.createElement('canvas');
        canvas.width = Math.floor(viewport.width);
        canvas.height = Math.floor(viewport.height);
        const context = canvas.getContext('2d');
        if (!context) return;
        context.fillStyle = '#ffffff';
        context.fillRect(0, 0, canvas.width, canvas.height);
        const render = page.render({ canvasContext: context, viewport, background: '#ffffff' });
        task.current = render;
        await render.promise;
        if (!live || task.current !== render) return;
        task.current = null;
        drawn.current = { doc, width: place.width };
        host.current?.replaceChildren(canvas);
      } catch (failure) {
        if (!live || isCancel(failure)) return;
        onFailure(failure);
      }
    })();
    return () => {
      live = false;
    };
  }, [doc, index, place.width, place.height, near, far, onFailure]);

  useEffect(() => () => task.current?.cancel(), []);

  return (
    <div
      ref={host}
      className="dv-pdf__page"
      data-page={index + 1}
      style={{ top: place.top, width: place.width, height: place.height }}
    />
  );
}
