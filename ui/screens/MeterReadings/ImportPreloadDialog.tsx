// "Importă citiri": reads every apartment row of the month in pages of 300 (following the cursor to
// the end), turns each meter into an import target, and hands the targets to the import panel.
import { useEffect, useState } from 'react';
import { ApiError } from '../../core/api';
import type { Period } from '../../core/shell/stores/workPeriod';
import { Button, Dialog, toast } from '../../core/toolkit';
import { fetchImportPage } from './meterReadings.data';
import type { ImportTarget } from '../_meters-import/readingsImport.logic';
import { ReadingsImportPanel } from '../_meters-import/ReadingsImportPanel';
import { IMPORT_MAX_PAGES, IMPORT_PAGE_SIZE, importTargets } from './meterReadings.logic';

export interface ImportPreloadDialogProps {
  period: Period;
  types: { id: string; name: string; unit: string }[];
  onClose: () => void;
  /** Called when the import saved readings, so the grid reloads. */
  onSaved: () => void;
}

export function ImportPreloadDialog({ period, types, onClose, onSaved }: ImportPreloadDialogProps) {
  const [progress, setProgress] = useState<{ read: number; total: number | null }>({ read: 0, total: null });
  const [targets, setTargets] = useState<ImportTarget[] | null>(null);

  useEffect(() => {
    const ctrl = new AbortController();
    (async () => {
      const raws: unknown[] = [];
      let cursor: string | null = null;
      let total: number | null = null;
      for (let page = 0; ; page++) {
        if (page >= IMPORT_MAX_PAGES) throw new ApiError('Luna are prea multe apartamente pentru import.', 0);
        const answer = await fetchImportPage(period, cursor, IMPORT_PAGE_SIZE, page === 0, ctrl.signal);
        const meta = (answer.meta ?? {}) as Record<string, unknown>;
        raws.push(...answer.data);
        if (typeof meta.total === 'number') total = meta.total;
        setProgress({ read: raws.length, total });
        cursor = typeof meta.next_cursor === 'string' ? meta.next_cursor : null;
        if (!cursor) break;
      }
      setTargets(importTargets(raws, types));
    })().catch(() => {
      if (ctrl.signal.aborted) return;
      toast.error(new ApiError('Contoarele nu s-au putut încărca', 0), 'Importă citiri');
      onClose();
    });
    return () => ctrl.abort();
  }, []); // eslint-disable-line react-hooks/exhaustive-deps

  const percent = progress.total ? Math.min(100, (progress.read / progress.total) * 100) : 0;
  if (targets !== null)
    return <ReadingsImportPanel year={period.year} month={period.month} targets={targets} onClose={onClose} onSaved={onSaved} />;
  return (
    <Dialog
      open
      onClose={onClose}
      title="Importă citiri"
      footer={<Button onClick={onClose}>Renunță</Button>}
    >
      <div className="mr-preload" aria-live="polite">
        <p>Se pregătesc contoarele pentru import…</p>
        <div className="mr-progress__bar" role="progressbar" aria-valuenow={Math.round(percent)} aria-valuemin={0} aria-valuemax={100}>
          <span style={{ width: `${percent}%` }} />
        </div>
        <p className="mr-dim">{progress.read} din {progress.total ?? '…'} apartamente</p>
      </div>
    </Dialog>
  );
}
