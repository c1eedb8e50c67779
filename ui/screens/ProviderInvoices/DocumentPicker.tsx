// The document of an invoice being edited: the current file with "Deschide", a new file chosen or
// dropped (checked here, uploaded after the invoice is saved) and "Renunță la fișier".
import { useRef, useState } from 'react';
import { Button } from '../../core/toolkit';
import { documentName } from './providerInvoices.logic';
import { fileProblem } from './scan.logic';

export interface DocumentPickerProps {
  currentPath: string | null;
  onOpenCurrent: (() => void) | null;
  file: File | null;
  onFile: (file: File | null) => void;
  disabled?: boolean;
}

export function DocumentPicker({ currentPath, onOpenCurrent, file, onFile, disabled }: DocumentPickerProps) {
  const input = useRef<HTMLInputElement>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const take = (f: File | undefined) => {
    if (!f) return;
    const refused = fileProblem(f);
    setProblem(refused);
    if (!refused) onFile(f);
  };
  return (
    <div
      className="pi-scan"
      onDragOver={(e) => e.preventDefault()}
      onDrop={(e) => {
        e.preventDefault();
        if (!disabled) take(e.dataTransfer.files?.[0]);
      }}
    >
      <input
        ref={input}
        type="file"
        hidden
        accept=".pdf,.jpg,.jpeg,.png,.webp"
        aria-label="Documentul facturii"
        onChange={(e) => {
          take(e.target.files?.[0]);
          e.target.value = '';
        }}
      />
      <div className="pi-scan__row">
        <strong>{currentPath ? 'Înlocuiește documentul' : 'Atașează documentul facturii'}</strong>
        <Button size="sm" onClick={() => input.current?.click()} disabled={disabled}>Alege fișier</Button>
        {file ? (
          <>
            <span>{file.name}</span>
            <Button size="sm" variant="ghost" onClick={() => onFile(null)} disabled={disabled}>Renunță la fișier</Button>
          </>
        ) : (
          currentPath && (
            <>
              <span>{documentName(currentPath)}</span>
              {onOpenCurrent && <Button size="sm" variant="ghost" onClick={onOpenCurrent}>Deschide</Button>}
            </>
          )
        )}
      </div>
      <p className="pi-hint">PDF, JPG, PNG sau WebP, până la 20 MB. Se încarcă la salvare.</p>
      {problem && <p className="pi-error" role="alert">{problem}</p>}
    </div>
  );
}
