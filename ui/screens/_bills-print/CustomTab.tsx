// "PDF personalizat": the month's payment list laid out here with the options of this association,
// previewed a moment after each change, and saved or opened through the host.
import { useCallback, useEffect, useRef, useState } from 'react';
import { countWithDe, formatPeriod } from '../../core/format';
import { openBytes, saveBytes } from '../../core/host';
import { appContext } from '../../core/shell/stores';
import { Button, EmptyState, ErrorState, Field, InlineError, PdfViewer, Segmented, SkeletonForm, toast } from '../../core/toolkit';
import type { AssociationHeader, BillsDataset } from './billsDataset';
import type { BuildBillsPdfResult } from './billsPdf';
import { mergeOptions, type BillsPdfOptions, type SignRole } from './billsPdf.options';
import { loadDataset, loadHeader, loadLogo } from './billsPrint.data';
import {
  customFileName,
  deleteTemplate,
  loadSignatures,
  readStoredOptions,
  readTemplates,
  resetStoredOptions,
  saveSignature,
  saveTemplate,
  templateNames,
  writeStoredOptions,
  type Signatures,
} from './customPdf.storage';
import { CustomOptionsForm } from './CustomOptionsForm';
import { applyFormat, findFormat, type PdfFormat } from './formats';

export interface CustomTabProps {
  year: number;
  month: number;
  /** A format picked in the official tab, applied once the month and the stored options are loaded. */
  pendingFormat: string | null;
  onFormatApplied: () => void;
}

interface Loaded {
  association: string;
  dataset: BillsDataset;
  header: AssociationHeader;
  logo: Uint8Array | null;
}

const PREVIEW_DELAY_MS = 350;
const BUILD_FAILED = 'Nu am putut genera PDF-ul.';
const SIGNATURE_SIDE = 480;

/** The builder with the PDF writer, loaded on the first document. */
const builder = () => import('./billsPdf').then((m) => m.buildBillsPdf);

/** A scanned signature as a data URL, its longer side at most 480 px, in its own format (PNG or JPEG). */
async function scaledSignature(file: File): Promise<string> {
  const type = file.type === 'image/jpeg' ? 'image/jpeg' : file.type === 'image/png' ? 'image/png' : '';
  if (!type) throw new Error('Alege o imagine PNG sau JPG.');
  const url = URL.createObjectURL(file);
  try {
    const image = new Image();
    image.src = url;
    await image.decode();
    const scale = Math.min(1, SIGNATURE_SIDE / Math.max(image.naturalWidth, image.naturalHeight));
    const canvas = document.createElement('canvas');
    canvas.width = Math.max(1, Math.round(image.naturalWidth * scale));
    canvas.height = Math.max(1, Math.round(image.naturalHeight * scale));
    const context = canvas.getContext('2d');
    if (!context) throw new Error('Imaginea nu a putut fi citită.');
    if (type === 'image/jpeg') {
      context.fillStyle = '#fff';
      context.fillRect(0, 0, canvas.width, canvas.height);
    }
    context.drawImage(image, 0, 0, canvas.width, canvas.height);
    return canvas.toDataURL(type, 0.9);
  } finally {
    URL.revokeObjectURL(url);
  }
}

export function CustomTab({ year, month, pendingFormat, onFormatApplied }: CustomTabProps) {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loadError, setLoadError] = useState<unknown>(null);
  const [reload, setReload] = useState(0);
  const [options, setOptions] = useState<BillsPdfOptions | null>(null);
  const [templates, setTemplates] = useState<Record<string, unknown>>({});
  const [signatures, setSignatures] = useState<Signatures>({});
  const [draft, setDraft] = useState(true);
  const [preview, setPreview] = useState<(BuildBillsPdfResult & { draft: boolean }) | null>(null);
  const [buildError, setBuildError] = useState<string | null>(null);
  const [building, setBuilding] = useState(false);
  const [busy, setBusy] = useState<'draft' | 'final' | 'open' | null>(null);
  const sequence = useRef(0);

  useEffect(() => {
    const controller = new AbortController();
    setLoaded(null);
    setLoadError(null);
    const association = appContext.get().tenantId ?? '';
    (async () => {
      const [dataset, header] = await Promise.all([loadDataset(year, month, controller.signal), loadHeader(association || null, controller.signal)]);
      const logo = header.logoUrl ? await loadLogo(header.logoUrl) : null;
      return { association, dataset, header, logo };
    })().then(
      (next) => {
        if (controller.signal.aborted) return;
        setLoaded(next);
        setOptions(readStoredOptions(next.association, next.dataset));
        setTemplates(readTemplates(next.association));
        setSignatures(loadSignatures(next.association));
      },
      (failure: unknown) => {
        if (!controller.signal.aborted) setLoadError(failure);
      },
    );
    return () => controller.abort();
  }, [year, month, reload]);

  const store = useCallback(
    (next: BillsPdfOptions) => {
      setOptions(next);
      if (loaded) writeStoredOptions(loaded.association, next);
    },
    [loaded],
  );

  const applyPicked = useCallback(
    (format: PdfFormat, current: BillsPdfOptions | null) => {
      if (!loaded) return;
      store(applyFormat(format, current, loaded.dataset));
      toast.ok('Format aplicat', format.name);
    },
    [loaded, store],
  );

  // A format chosen in the official tab, once the month and the stored options are here.
  useEffect(() => {
    if (!pendingFormat || !loaded || !options) return;
    const format = findFormat(pendingFormat);
    onFormatApplied();
    if (format) applyPicked(format, options);
  }, [pendingFormat, loaded, options, applyPicked, onFormatApplied]);

  const build = useCallback(
    async (variant: boolean): Promise<BuildBillsPdfResult> => {
      if (!loaded || !options) throw new Error(BUILD_FAILED);
      const buildBillsPdf = await builder();
      return buildBillsPdf({ dataset: loaded.dataset, association: loaded.header, options, draft: variant, logo: loaded.logo, signatures });
    },
    [loaded, options, signatures],
  );

  // The preview follows every change 350 ms after the last one; only the newest build counts.
  useEffect(() => {
    if (!loaded || !options || loaded.dataset.records.length === 0) return;
    const seq = ++sequence.current;
    setBuilding(true);
    const timer = window.setTimeout(() => {
      build(draft).then(
        (result) => {
          if (seq !== sequence.current) return;
          setPreview({ ...result, draft });
          setBuildError(null);
          setBuilding(false);
        },
        (failure: unknown) => {
          if (seq !== sequence.current) return;
          setBuildError(failure instanceof Error && failure.message ? failure.message : BUILD_FAILED);
          setBuilding(false);
        },
      );
    }, PREVIEW_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [build, draft, loaded, options]);

  if (loadError) return <ErrorState error={loadError} onRetry={() => setReload((n) => n + 1)} />;
  if (!loaded || !options) return <SkeletonForm />;
  if (loaded.dataset.records.length === 0) {
    return (
      <div className="bp-none">
        <EmptyState
          title="Nu există liste generate"
          description={`Pentru ${formatPeriod(year, month)} nu am găsit liste de plată. Generează listele mai întâi, apoi poți tipări.`}
        />
      </div>
    );
  }

  const { association, dataset, header } = loaded;
  const fileName = customFileName(year, month, draft);
  const change = (patch: Partial<BillsPdfOptions>) => store({ ...options, ...patch });

  const download = async (variant: boolean) => {
    const name = customFileName(year, month, variant);
    setBusy(variant ? 'draft' : 'final');
    try {
      const result = await build(variant);
      const outcome = await saveBytes(result.bytes, name);
      if (outcome !== 'cancelled') toast.ok('PDF salvat', name);
    } catch (failure) {
      toast.error(failure, 'Nu am putut genera PDF-ul');
    } finally {
      setBusy(null);
    }
  };

  const open = async () => {
    setBusy('open');
    try {
      const bytes = preview && preview.draft === draft && !building ? preview.bytes : (await build(draft)).bytes;
      await openBytes(bytes, fileName);
    } catch (failure) {
      toast.error(failure, 'Nu am putut deschide fișierul');
    } finally {
      setBusy(null);
    }
  };

  const onSignatureFile = async (role: SignRole, file: File) => {
    try {
      const dataUrl = await scaledSignature(file);
      if (!saveSignature(association, role, dataUrl)) throw new Error('Imaginea nu a încăput în spațiul de pe acest calculator.');
      setSignatures(loadSignatures(association));
    } catch (failure) {
      toast.error(failure, 'Nu am putut încărca semnătura');
    }
  };

  const disabled = building || busy !== null || buildError !== null;
  const shown = preview && !buildError ? preview : null;

  return (
    <div className="bp-split bp-split--custom">
      <CustomOptionsForm
        dataset={dataset}
        header={header}
        hasLogo={loaded.logo !== null}
        options={options}
        onChange={change}
        onFormat={(f) => applyPicked(f, options)}
        templates={templateNames(templates)}
        onLoadTemplate={(name) => {
          store(mergeOptions(templates[name], dataset));
          toast.ok('Șablon încărcat', name);
        }}
        onSaveTemplate={(typed) => {
          const name = typed.trim();
          if (!name) {
            toast.error(new Error('Scrie mai întâi un nume, apoi salvează.'), 'Dă un nume șablonului');
            return;
          }
          if (!saveTemplate(association, name, options)) {
            toast.error(new Error('Spațiul de pe acest calculator este plin.'), 'Nu am putut salva șablonul');
            return;
          }
          setTemplates(readTemplates(association));
          toast.ok('Șablon salvat', name);
        }}
        onDeleteTemplate={(name) => {
          setTemplates(deleteTemplate(association, name));
          toast.ok('Șablon șters', name);
        }}
        signatures={signatures}
        onSignatureFile={(role, file) => void onSignatureFile(role, file)}
        onSignatureRemove={(role) => {
          saveSignature(association, role, null);
          setSignatures(loadSignatures(association));
        }}
        onReset={() => {
          setOptions(resetStoredOptions(association, dataset));
          toast.ok('Opțiuni resetate', 'Am revenit la valorile implicite.');
        }}
      />

      <div className="bp-preview">
        <Field label="Previzualizare">
          <Segmented
            ariaLabel="Varianta"
            value={draft ? 'draft' : 'final'}
            onChange={(v) => setDraft(v === 'draft')}
            options={[
              { value: 'draft', label: <span className="bp-variant">De verificat <small>Cu filigran</small></span> },
              { value: 'final', label: <span className="bp-variant">Final <small>Fără filigran</small></span> },
            ]}
          />
        </Field>
        <div className="bp-actions">
          <Button disabled={disabled} loading={busy === 'open'} onClick={() => void open()}>Deschide în cititorul de PDF</Button>
          <Button disabled={disabled} loading={busy === 'draft'} onClick={() => void download(true)}>Descarcă de verificat</Button>
          <Button variant="primary" disabled={disabled} loading={busy === 'final'} onClick={() => void download(false)}>Descarcă final</Button>
          <span className="bp-file">{fileName}</span>
        </div>
        {buildError && <InlineError>{buildError}</InlineError>}
        {shown?.warnings.map((w) => <p key={w} className="bp-warning" role="status">{w}</p>)}
        <PdfViewer bytes={shown?.bytes ?? null} loading={building && !shown} filename={fileName} className="bp-viewer" />
        {shown && (
          <p className="bp-info">
            {countWithDe(shown.pages, 'pagină', 'pagini')} · {countWithDe(shown.rows, 'apartament', 'apartamente')} · {Math.round(shown.bytes.byteLength / 1024)} KB · {customFileName(year, month, shown.draft)}
          </p>
        )}
      </div>
    </div>
  );
}
