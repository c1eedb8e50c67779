// "Verifică sursa": the page of the document a row was read from, beside what was read on it, so the
// value can be confirmed or corrected against the paper.
import { useEffect, useRef, useState } from 'react';
import { Button, Dialog, Field, Input, loadPdfRenderer } from '../../core/toolkit';
import { apartmentLabel, type CountRow } from './personImport.logic';

export interface SourceCheckProps {
  row: CountRow | null;
  pdf: Uint8Array | null;
  persons: string;
  onPersons: (text: string) => void;
  onConfirm: () => void;
  onClose: () => void;
}

const PAGE_WIDTH = 560;

function PagePicture({ pdf, page }: { pdf: Uint8Array; page: number }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const [failed, setFailed] = useState(false);
  useEffect(() => {
    let live = true;
    let destroy: (() => void) | null = null;
    setFailed(false);
    (async () => {
      const pdfjs = await loadPdfRenderer();
      const doc = await pdfjs.getDocument({ data: pdf.slice(), isEvalSupported: false }).promise;
      destroy = () => void doc.destroy();
      const p = await doc.getPage(page);
      const ratio = window.devicePixelRatio || 1;
      const viewport = p.getViewport({ scale: (PAGE_WIDTH / p.getViewport({ scale: 1 }).width) * ratio });
      const c = canvas.current;
      if (!live || !c) return;
      c.width = viewport.width;
      c.height = viewport.height;
      c.style.width = `${PAGE_WIDTH}px`;
      await p.render({ canvas: c, canvasContext: c.getContext('2d')!, viewport } as Parameters<typeof p.render>[0]).promise;
    })().catch(() => live && setFailed(true));
    return () => {
      live = false;
      destroy?.();
    };
  }, [pdf, page]);
  if (failed) return <p className="mi-dim">Pagina nu poate fi afișată.</p>;
  return <canvas ref={canvas} className="pi-page" aria-label={`Pagina ${page}`} />;
}

export function SourceCheck({ row, pdf, persons, onPersons, onConfirm, onClose }: SourceCheckProps) {
  const ocr = row?.row.ocr;
  return (
    <Dialog
      open={row !== null}
      onClose={onClose}
      width={860}
      title="Verifică sursa"
      subtitle={row && `Rândul ${row.row.src}, pagina ${ocr?.page ?? 1}. Compară valoarea citită cu documentul.`}
      footer={
        <>
          <Button onClick={onClose}>Închide</Button>
          {row?.status === 'confirm' && <Button variant="primary" onClick={onConfirm}>Confirmă valoarea</Button>}
        </>
      }
    >
      {row && (
        <div className="pi-check">
          {pdf ? <PagePicture pdf={pdf} page={ocr?.page ?? 1} /> : <p className="mi-dim">Pagina nu poate fi afișată.</p>}
          <dl className="pi-facts">
            {ocr?.snippet && (<><dt>Text citit</dt><dd>{ocr.snippet}</dd></>)}
            <dt>Apartament în document</dt><dd>{[row.row.apartment, row.row.building, row.row.staircase].filter(Boolean).join(' · ') || '—'}</dd>
            <dt>Valoare citită</dt><dd>{row.row.persons || '—'}</dd>
            {ocr && (<><dt>Încredere</dt><dd>{Math.round(ocr.confidence * 100)}%</dd></>)}
            <dt>Apartament potrivit</dt><dd>{row.apartment ? apartmentLabel(row.apartment) : '—'}</dd>
            {ocr && ocr.names.length > 0 && (<><dt>Nume citite</dt><dd>{ocr.names.join(', ')}</dd></>)}
          </dl>
          <Field label="Corectează numărul de persoane">
            <Input value={persons} numeric width={120} onChange={(e) => onPersons(e.target.value)} aria-label="Corectează numărul de persoane" />
          </Field>
        </div>
      )}
    </Dialog>
  );
}
