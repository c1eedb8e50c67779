// "Completează cu AI" above a new invoice: the file checks, the upload with its sequence number (a
// cancelled or superseded upload's answer counts for nothing), the states and the choice between the
// invoices found in one document.
import { useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { formatLei } from '../../core/format';
import { Button, Icon } from '../../core/toolkit';
import { uploadForReading } from './providerInvoices.data';
import { readScannedTotal } from './providerInvoices.logic';
import { fileProblem, scannedInvoices, type ScannedInvoice } from './scan.logic';

export interface ScanResult {
  fileName: string;
  filePath: string | null;
  invoices: ScannedInvoice[];
}

export type ScanState =
  | { status: 'idle' }
  | { status: 'busy'; fileName: string }
  | { status: 'done'; result: ScanResult; chosen: number }
  | { status: 'error'; message: string };

export interface ScanAreaProps {
  state: ScanState;
  onState: (state: ScanState) => void;
  /** An invoice of the document is chosen (the first one at once). */
  onChoose: (result: ScanResult, index: number) => void;
  notes: string[];
}

export function ScanArea({ state, onState, onChoose, notes }: ScanAreaProps) {
  const input = useRef<HTMLInputElement>(null);
  const sequence = useRef(0);
  const [problem, setProblem] = useState<string | null>(null);

  const pick = async (file: File | undefined) => {
    if (!file) return;
    const refused = fileProblem(file);
    setProblem(refused);
    if (refused) return;
    const seq = ++sequence.current;
    onState({ status: 'busy', fileName: file.name });
    try {
      const answer = await uploadForReading(file);
      if (seq !== sequence.current) return;
      const invoices = scannedInvoices(answer?.ocr_data);
      const filePath = answer?.file_path ?? null;
      if (invoices.length === 0) {
        const base = answer?.ocr_error || 'Nu s-au putut extrage datele din document.';
        onState({
          status: 'error',
          message: filePath ? `${base} Fișierul a fost încărcat și rămâne atașat facturii; completează câmpurile de mână.` : base,
        });
        if (filePath) onChoose({ fileName: file.name, filePath, invoices: [] }, -1);
        return;
      }
      const result = { fileName: file.name, filePath, invoices };
      onState({ status: 'done', result, chosen: 0 });
      onChoose(result, 0);
    } catch (error) {
      if (seq !== sequence.current) return;
      onState({ status: 'error', message: error instanceof ApiError ? error.message : 'Nu s-au putut extrage datele din document.' });
    }
  };

  const cancel = () => {
    sequence.current += 1;
    onState({ status: 'idle' });
  };

  return (
    <div className="pi-scan">
      <input
        ref={input}
        type="file"
        hidden
        accept=".pdf,.jpg,.jpeg,.png,.webp"
        aria-label="Fișierul facturii"
        onChange={(e) => {
          void pick(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      {state.status === 'busy' ? (
        <div className="pi-scan__row">
          <span>Analizez {state.fileName}…</span>
          <Button size="sm" onClick={cancel}>Anulează</Button>
          <p className="pi-hint">Citirea unei facturi durează de obicei sub un minut. Poți anula și completa de mână.</p>
        </div>
      ) : state.status === 'done' ? (
        <div className="pi-scan__done">
          <p>
            Completat de AI din {state.result.fileName}. Câmpurile marcate „Completat de AI” pot conține greșeli: verifică-le înainte de a
            salva. Fișierul se atașează facturii.
          </p>
          {(() => {
            const s = state.result.invoices[state.chosen];
            return (
              <p className="pi-hint">
                {s?.provider_cif ? `CIF ${s.provider_cif}` : ''}
                {s?.provider_cif && s?.provider_iban ? ' · ' : ''}
                {s?.provider_iban ? `${s.provider_iban}${s.provider_bank ? ` (${s.provider_bank})` : ''}` : ''}
              </p>
            );
          })()}
          {state.result.invoices.length > 1 && (
            <div className="pi-scan__choices">
              <p>Am găsit {state.result.invoices.length} facturi în document. Le salvezi pe rând: alege pe care o completezi acum.</p>
              {state.result.invoices.map((s, i) => (
                <Button
                  key={i}
                  size="sm"
                  variant={i === state.chosen ? 'primary' : 'secondary'}
                  onClick={() => {
                    onState({ ...state, chosen: i });
                    onChoose(state.result, i);
                  }}
                >
                  {(s.invoice_number || `Factura ${i + 1}`) + (readScannedTotal(s.amount_total) !== null ? ` · ${formatLei(readScannedTotal(s.amount_total))}` : '')}
                </Button>
              ))}
            </div>
          )}
          <Button size="sm" variant="ghost" onClick={() => input.current?.click()}>Alt fișier</Button>
        </div>
      ) : (
        <div className="pi-scan__row">
          <Button icon={<Icon name="upload" />} onClick={() => input.current?.click()}>Completează cu AI</Button>
          <span className="pi-hint">PDF, JPG, PNG sau WebP, până la 20 MB: citim factura și completăm câmpurile.</span>
        </div>
      )}
      {state.status === 'error' && <p className="pi-error" role="alert">{state.message}</p>}
      {problem && <p className="pi-error" role="alert">{problem}</p>}
      {notes.map((n) => <p key={n} className="pi-note pi-note--warn">{n}</p>)}
    </div>
  );
}
