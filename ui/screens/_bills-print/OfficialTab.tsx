// "Documente oficiale": the three documents the service renders, as a draft or final, previewed here
// and saved or opened through the host.
import { useEffect, useState } from 'react';
import { ApiError } from '../../core/api';
import { openBytes, saveBytes } from '../../core/host';
import { Button, EmptyState, Field, Hint, PdfViewer, Segmented, toast } from '../../core/toolkit';
import { OFFICIAL_DOCUMENTS, officialFileName, type OfficialKind } from './billsDataset';
import { fetchOfficialPdf } from './billsPrint.data';
import { FORMAT_COUNT, OFFICIAL_TAB_FORMATS } from './formats';

export interface OfficialTabProps {
  year: number;
  month: number;
  /** Opens "PDF personalizat", with a format to apply once its data is loaded (or none). */
  onCustom: (formatId: string | null) => void;
}

const DRAFT_TEXT = 'Are filigran „PENTRU VERIFICARE”. Îl folosești ca să controlezi cifrele înainte să afișezi sau să trimiți ceva.';
const FINAL_TEXT = 'Fără filigran, gata de afișat la avizier, împărțit sau arhivat.';

/** What the preview shows for a failed request: 404 has its own state; 403 and others a retry. */
export function officialErrorText(error: unknown): { title?: string; text: string; retry: boolean } {
  if (error instanceof ApiError && error.status === 404)
    return { title: 'Nu există liste generate', text: 'Nu există liste de plată generate pentru această perioadă. Generează listele mai întâi.', retry: false };
  if (error instanceof ApiError && error.status === 403)
    return { text: 'Nu ai dreptul să tipărești listele de plată ale acestei asociații.', retry: true };
  if (error instanceof ApiError) return { text: error.message, retry: true };
  const message = error instanceof Error && error.message ? error.message : 'Nu s-a putut genera PDF-ul. Încearcă din nou.';
  return { text: message, retry: true };
}

export function OfficialTab({ year, month, onCustom }: OfficialTabProps) {
  const [kind, setKind] = useState<OfficialKind>('cheltuieli');
  const [draft, setDraft] = useState(true);
  const [reload, setReload] = useState(0);
  const [bytes, setBytes] = useState<Uint8Array | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<unknown>(null);
  const [saving, setSaving] = useState(false);
  const [opening, setOpening] = useState(false);
  const fileName = officialFileName(kind, year, month, draft);

  useEffect(() => {
    const controller = new AbortController();
    setLoading(true);
    setError(null);
    setBytes(null);
    fetchOfficialPdf(kind, year, month, draft, controller.signal).then(
      (answer) => {
        if (controller.signal.aborted) return;
        setBytes(answer);
        setLoading(false);
      },
      (failure: unknown) => {
        if (controller.signal.aborted) return;
        setError(failure);
        setLoading(false);
      },
    );
    return () => controller.abort();
  }, [kind, draft, year, month, reload]);

  const save = async () => {
    if (!bytes) return;
    setSaving(true);
    try {
      const outcome = await saveBytes(bytes, fileName);
      if (outcome !== 'cancelled') toast.ok('PDF salvat', fileName);
    } catch (failure) {
      toast.error(failure, 'Nu am putut salva fișierul');
    } finally {
      setSaving(false);
    }
  };

  const open = async () => {
    if (!bytes) return;
    setOpening(true);
    try {
      await openBytes(bytes, fileName);
    } catch (failure) {
      toast.error(failure, 'Nu am putut deschide fișierul');
    } finally {
      setOpening(false);
    }
  };

  const failure = error != null ? officialErrorText(error) : null;
  const idle = loading || !bytes;

  return (
    <div className="bp-split">
      <div className="bp-controls">
        <Field label="Document">
          <div className="bp-choices" role="radiogroup" aria-label="Document">
            {OFFICIAL_DOCUMENTS.map((d) => (
              <button
                key={d.value}
                type="button"
                role="radio"
                aria-checked={kind === d.value}
                className={`bp-choice${kind === d.value ? ' is-on' : ''}`}
                onClick={() => setKind(d.value)}
              >
                <span className="bp-choice__head">
                  <strong>{d.label}</strong>
                  <span className="bp-choice__tag">{d.layout}</span>
                </span>
                <span className="bp-choice__text">{d.description}</span>
              </button>
            ))}
          </div>
        </Field>
        <Field label="Varianta">
          <Segmented
            ariaLabel="Varianta"
            value={draft ? 'draft' : 'final'}
            onChange={(v) => setDraft(v === 'draft')}
            options={[{ value: 'draft', label: 'De verificat' }, { value: 'final', label: 'Final' }]}
          />
        </Field>
        <Hint>{draft ? DRAFT_TEXT : FINAL_TEXT}</Hint>

        <div className="bp-formats">
          <div className="bp-formats__title">Formate gata făcute</div>
          <ul className="bp-formats__list">
            {OFFICIAL_TAB_FORMATS.map((f) => (
              <li key={f.id}>
                <button type="button" className="bp-format" onClick={() => onCustom(f.id)}>
                  <span className="bp-choice__head">
                    <strong>{f.name}</strong>
                    <span className="bp-choice__tag">{f.tag}</span>
                  </span>
                  <span className="bp-choice__text">{f.description}</span>
                </button>
              </li>
            ))}
          </ul>
          <Button size="sm" variant="ghost" onClick={() => onCustom(null)}>Vezi toate cele {FORMAT_COUNT} formate</Button>
          <Hint>Se deschide „PDF personalizat” cu formatul ales, gata de previzualizat, ajustat și tipărit.</Hint>
        </div>
        <p className="bp-note">
          Documentele oficiale vin de la server și nu au opțiuni. Pentru font, coloane sau semnături, ori pentru alt format (ca la Velisa, formular clasic, avizier), folosește fila „PDF personalizat”.
        </p>
      </div>

      <div className="bp-preview">
        <div className="bp-actions">
          <Button variant="primary" disabled={idle} loading={saving} onClick={() => void save()}>
            {draft ? 'Descarcă de verificat' : 'Descarcă final'}
          </Button>
          <Button disabled={idle} loading={opening} onClick={() => void open()}>Deschide în cititorul de PDF</Button>
          <Button variant="ghost" onClick={() => setReload((n) => n + 1)}>Reîncarcă</Button>
          <span className="bp-file">{fileName}</span>
        </div>
        {failure && !failure.retry ? (
          <div className="bp-empty">
            <EmptyState title={failure.title} description={failure.text} />
          </div>
        ) : (
          <PdfViewer
            bytes={bytes}
            loading={loading}
            error={failure ? new Error(failure.text) : undefined}
            errorDescription={failure?.text}
            onRetry={() => setReload((n) => n + 1)}
            filename={fileName}
            className="bp-viewer"
          />
        )}
      </div>
    </div>
  );
}
