// "Fluturași": the month's slips built here from the payment-list dataset, in the classic cut-apart
// layout or as one statement per apartment, previewed in the dialog and saved through the host.
import { useEffect, useMemo, useRef, useState } from 'react';
import { countWithDe, formatPeriod } from '../../core/format';
import { saveBytes } from '../../core/host';
import { appContext } from '../../core/shell/stores';
import { Button, Checkbox, EmptyState, ErrorState, Field, Hint, InlineNote, PdfViewer, Segmented, Select, SkeletonForm, toast } from '../../core/toolkit';
import type { AssociationHeader, BillsDataset } from './billsDataset';
import { loadDataset, loadHeader, loadLogo } from './billsPrint.data';
import { fetchPayLinks } from './slips.data';
import {
  NO_SLIPS_WARNING,
  SIZE_CHOICES,
  SORT_CHOICES,
  paperlessExcluded,
  paperlessText,
  payLinkIds,
  previewLine,
  selectSlips,
  slipsFileName,
  type SlipLayout,
  type SlipOptions,
  type SlipSort,
} from './slips.logic';
import type { SlipsLogo, SlipsOutput } from './slipsPdf';
import './slips.css';

export interface SlipsTabProps {
  year: number;
  month: number;
  /** Held by the dialog, so they stay while it is open and another tab is looked at. */
  options: SlipOptions;
  onOptionsChange: (options: SlipOptions) => void;
}

interface Loaded {
  dataset: BillsDataset;
  header: AssociationHeader;
  logo: SlipsLogo | null;
}

const NOT_LOADED = 'Datele nu sunt încărcate încă.';
const BUILD_FAILED = 'Nu am putut genera fluturașele.';
const NOTE = 'Fiecare fluturaș arată totalul de achitat, scadența și IBAN-ul. Se taie pe linia punctată și se distribuie în cutiile poștale.';

const messageOf = (error: unknown) => (error instanceof Error && error.message ? error.message : BUILD_FAILED);

export function SlipsTab({ year, month, options, onOptionsChange }: SlipsTabProps) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [reload, setReload] = useState(0);
  const [preview, setPreview] = useState<{ out: SlipsOutput; line: string } | null>(null);
  const [previewing, setPreviewing] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const sequence = useRef(0);
  const fileName = slipsFileName(year, month);

  useEffect(() => {
    const controller = new AbortController();
    setLoaded(null);
    setLoadError(null);
    const tenantId = appContext.get().tenantId;
    Promise.all([loadDataset(year, month, controller.signal), loadHeader(tenantId, controller.signal)])
      .then(async ([dataset, header]) => {
        const png = header.logoUrl ? await loadLogo(header.logoUrl) : null;
        if (!controller.signal.aborted) setLoaded({ dataset, header, logo: png ? { kind: 'png', bytes: png } : null });
      })
      .catch((error: unknown) => {
        if (!controller.signal.aborted) setLoadError(error);
      });
    return () => controller.abort();
  }, [year, month, reload]);

  // A preview of other options is no longer what the options say.
  useEffect(() => {
    sequence.current += 1;
    setPreview(null);
    setPreviewing(false);
    setFailure(null);
  }, [options]);

  const set = <K extends keyof SlipOptions>(key: K, value: SlipOptions[K]) => onOptionsChange({ ...options, [key]: value });
  const records = loaded?.dataset.records ?? [];
  const selected = useMemo(() => selectSlips(records, options).length, [records, options]);
  const excluded = paperlessExcluded(records, options.includePaperless);
  const nothingSelected = loaded !== null && records.length > 0 && selected === 0;

  const build = async (): Promise<SlipsOutput> => {
    if (!loaded) throw new Error(NOT_LOADED);
    const payLinks = await fetchPayLinks(payLinkIds(loaded.dataset.records), year, month);
    const { buildSlipsPdf } = await import('./slipsPdf');
    return buildSlipsPdf({ dataset: loaded.dataset, association: loaded.header, options, logo: loaded.logo, payLinks });
  };

  const showPreview = async () => {
    const mine = ++sequence.current;
    setPreviewing(true);
    setFailure(null);
    try {
      const out = await build();
      if (mine !== sequence.current) return;
      setPreview({ out, line: previewLine(out.pages, out.slips, out.bytes.byteLength, fileName) });
    } catch (error) {
      if (mine === sequence.current) setFailure(messageOf(error));
    } finally {
      if (mine === sequence.current) setPreviewing(false);
    }
  };

  const download = async () => {
    setSaving(true);
    try {
      const out = await build();
      const outcome = await saveBytes(out.bytes, fileName);
      if (outcome !== 'cancelled') toast.ok('Fluturașe salvate', fileName);
    } catch (error) {
      toast.error(new Error(messageOf(error)), 'Nu am putut genera fluturașele');
    } finally {
      setSaving(false);
    }
  };

  if (loadError != null) {
    return (
      <div className="bp-none">
        <ErrorState error={loadError} onRetry={() => setReload((n) => n + 1)} />
      </div>
    );
  }
  if (loaded && records.length === 0) {
    return (
      <div className="bp-none">
        <EmptyState
          title="Nu există liste generate"
          description={`Pentru ${formatPeriod(year, month)} nu am găsit liste de plată. Generează listele mai întâi, apoi poți tipări fluturașele.`}
        />
      </div>
    );
  }

  const layout: SlipLayout = options.layout ?? 'classic';
  const idle = !loaded || nothingSelected;

  return (
    <div className="bp-split">
      <div className="bp-controls">
        {!loaded ? (
          <SkeletonForm />
        ) : (
          <>
            <div className="bp-slips__row">
              <Field label="Ordine">
                <Select aria-label="Ordine" value={options.sort} options={SORT_CHOICES} onChange={(v) => set('sort', v as SlipSort)} />
              </Field>
              <Checkbox label="Descrescător" checked={options.sortDesc} onChange={(v) => set('sortDesc', v)} />
            </div>
            <Field label="Format">
              <Segmented
                ariaLabel="Format"
                value={layout}
                onChange={(v) => set('layout', v)}
                options={[{ value: 'classic', label: 'Fluturaș' }, { value: 'individual', label: 'Situație individuală' }]}
              />
            </Field>
            {layout === 'individual' ? (
              <Hint>O pagină A4 pe apartament, cu servicii și facturi</Hint>
            ) : (
              <Field label="Pe pagină">
                <Segmented
                  ariaLabel="Pe pagină"
                  value={String(options.perPage)}
                  onChange={(v) => set('perPage', v === '1' ? 1 : 2)}
                  options={[{ value: '2', label: '2 pe pagină' }, { value: '1', label: '1 pe pagină' }]}
                />
              </Field>
            )}
            <div className="bp-slips__checks">
              <Checkbox label="Doar apartamentele cu rest de plată" checked={options.onlyDebt} onChange={(v) => set('onlyDebt', v)} />
              <Checkbox label="Ascunde apartamentele cu total zero" checked={options.hideZero} onChange={(v) => set('hideZero', v)} />
              <Checkbox label="Include și apartamentele fără hârtie" checked={options.includePaperless} onChange={(v) => set('includePaperless', v)} />
            </div>
            {excluded > 0 && <p className="bp-note">{paperlessText(excluded)}</p>}
            <div className="bp-slips__row">
              <Field label="Mărime text">
                <Segmented
                  ariaLabel="Mărime text"
                  value={String(options.fontSize)}
                  onChange={(v) => set('fontSize', Number(v))}
                  options={SIZE_CHOICES.map((s) => ({ value: String(s.value), label: s.label }))}
                />
              </Field>
              <Field label="Culoare de accent">
                <input
                  type="color"
                  className="bp-slips__color"
                  aria-label="Culoare de accent"
                  value={`#${options.accent}`}
                  onChange={(e) => set('accent', e.target.value.replace(/^#/, '').toUpperCase())}
                />
              </Field>
            </div>
            <div className="bp-slips__checks bp-slips__checks--inline">
              <Checkbox label="Titlu bold" checked={options.boldTitle} onChange={(v) => set('boldTitle', v)} />
              <Checkbox label="Total bold" checked={options.boldTotal} onChange={(v) => set('boldTotal', v)} />
            </div>
            <p className="bp-note">{NOTE}</p>
          </>
        )}
      </div>

      <div className="bp-preview">
        <div className="bp-actions">
          <Button disabled={idle || previewing} loading={previewing} onClick={() => void showPreview()}>Previzualizează</Button>
          <Button variant="primary" disabled={idle || failure != null || saving} loading={saving} onClick={() => void download()}>
            Descarcă fluturașele
          </Button>
          <span className="bp-file">{preview ? preview.line : fileName}</span>
        </div>
        {nothingSelected && <InlineNote tone="warn">{NO_SLIPS_WARNING}</InlineNote>}
        {preview?.out.warnings.map((w) => <InlineNote key={w} tone="warn">{w}</InlineNote>)}
        {preview || previewing || failure ? (
          <PdfViewer
            bytes={preview?.out.bytes ?? null}
            loading={previewing}
            error={failure ? new Error(failure) : undefined}
            errorDescription={failure ?? undefined}
            onRetry={() => void showPreview()}
            filename={fileName}
            className="bp-viewer"
          />
        ) : (
          <div className="bp-empty">
            <EmptyState
              title="Previzualizarea apare aici"
              description={loaded ? `${selected} din ${countWithDe(records.length, 'apartament', 'apartamente')} primesc fluturaș cu opțiunile alese. Apasă „Previzualizează”.` : 'Se încarcă listele lunii…'}
            />
          </div>
        )}
      </div>
    </div>
  );
}
