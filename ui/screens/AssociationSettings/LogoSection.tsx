// "Sigla asociației": the image printed at the top of the payment lists and slips, shown here with the
// controls that replace or remove it. The service judges the image by its content; here only the size is
// checked first, so a large photo is refused before it is sent.
import { useEffect, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { Button, ConfirmDialog, Icon, toast } from '../../core/toolkit';
import { deleteLogo, fetchLogo, uploadLogo } from './associationSettings.data';

export interface LogoSectionProps {
  tenantId: string;
  readOnly: boolean;
}

const MAX_LOGO_BYTES = 2 * 1024 * 1024;
const TOO_BIG = 'Sigla are peste 2 MB; alege o imagine mai mică.';

type LogoState = { status: 'loading' } | { status: 'none' } | { status: 'shown'; url: string } | { status: 'failed' };

export function LogoSection({ tenantId, readOnly }: LogoSectionProps) {
  const [logo, setLogo] = useState<LogoState>({ status: 'loading' });
  const [version, setVersion] = useState(0);
  const [busy, setBusy] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const [confirming, setConfirming] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => {
    const controller = new AbortController();
    let url: string | null = null;
    fetchLogo(tenantId, controller.signal)
      .then((bytes) => {
        url = URL.createObjectURL(new Blob([bytes as BlobPart]));
        setLogo({ status: 'shown', url });
      })
      .catch((error: unknown) => {
        if (controller.signal.aborted) return;
        setLogo(error instanceof ApiError && error.status === 404 ? { status: 'none' } : { status: 'failed' });
      });
    return () => {
      controller.abort();
      if (url) URL.revokeObjectURL(url);
    };
  }, [tenantId, version]);

  const pick = async (file: File | undefined) => {
    if (!file || busy) return;
    if (file.size > MAX_LOGO_BYTES) {
      setProblem(TOO_BIG);
      return;
    }
    setProblem(null);
    setBusy(true);
    try {
      await uploadLogo(tenantId, file);
      toast.ok('Sigla a fost salvată.');
      setVersion((v) => v + 1);
    } catch (error) {
      setProblem(error instanceof ApiError && error.status === 422 ? error.message : null);
      if (!(error instanceof ApiError && error.status === 422)) toast.error(error, 'Nu am putut salva sigla');
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await deleteLogo(tenantId);
      toast.ok('Sigla a fost ștearsă.');
      setConfirming(false);
      setVersion((v) => v + 1);
    } catch (error) {
      toast.error(error, 'Nu am putut șterge sigla');
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="set-logo" aria-label="Sigla asociației">
      <h3 className="set-subhead">Sigla asociației</h3>
      <p className="set-muted">Apare în antetul listelor de plată și al fluturașilor. PNG, JPG sau WebP, cel mult 2 MB.</p>
      <div className="set-logo__row">
        <div className="set-logo__frame">
          {logo.status === 'shown' && <img src={logo.url} alt="Sigla asociației" className="set-logo__image" />}
          {logo.status === 'none' && <span className="set-muted">Fără siglă</span>}
          {logo.status === 'failed' && <span className="set-muted">Nu am putut afișa sigla.</span>}
        </div>
        <div className="set-logo__actions">
          <input
            ref={input}
            type="file"
            accept="image/png,image/jpeg,image/webp"
            hidden
            aria-label="Fișierul siglei"
            onChange={(e) => {
              void pick(e.target.files?.[0]);
              e.target.value = '';
            }}
          />
          <Button icon={<Icon name="upload" />} loading={busy && !confirming} disabled={readOnly || busy} onClick={() => input.current?.click()}>
            {logo.status === 'shown' ? 'Înlocuiește sigla' : 'Încarcă sigla'}
          </Button>
          {logo.status === 'shown' && (
            <Button variant="ghost" disabled={readOnly || busy} onClick={() => setConfirming(true)}>
              Șterge sigla
            </Button>
          )}
        </div>
      </div>
      {problem && <p className="set-error" role="alert">{problem}</p>}
      <ConfirmDialog
        open={confirming}
        tone="danger"
        title="Ștergi sigla?"
        message="Listele de plată și fluturașii se vor tipări fără siglă."
        confirmLabel="Șterge sigla"
        busy={busy}
        onConfirm={() => void remove()}
        onClose={() => setConfirming(false)}
      />
    </section>
  );
}
