// The queue's dialogs: the correction of one submission, the rejection of one or many, the photo
// view, and the photo itself (fetched under the API base, shown from an object URL).
import { useEffect, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Button, Dialog, Field, Input, Switch } from '../../core/toolkit';
import { bulkReject, errorCode, photoUrl, rejectSubmission, verifySubmission } from './readingReview.data';
import { correctionBody, formatIndex, photoCaption, readingsCount } from './readingReview.logic';

export type Row = Record<string, unknown>;
export const n = (v: unknown) => (typeof v === 'number' ? v : Number(v) || 0);
export const s = (v: unknown) => (v === null || v === undefined ? '' : String(v));
const optionalNumber = (v: unknown) => (v === null || v === undefined || v === '' ? null : Number.isFinite(Number(v)) ? Number(v) : null);

/** The submission's photo, or nothing while it loads; a failed load shows a short note instead. */
export function SubmissionPhoto({ row, full, className, alt }: { row: Row; full?: boolean; className?: string; alt: string }) {
  const [url, setUrl] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const address = full ? row.image_url ?? row.thumb_url : row.thumb_url ?? row.image_url;
  const id = s(row.id);
  useEffect(() => {
    if (!address) return undefined;
    const controller = new AbortController();
    let made: string | null = null;
    setFailed(false);
    photoUrl(id, address, controller.signal).then(
      (u) => { if (controller.signal.aborted) URL.revokeObjectURL(u); else { made = u; setUrl(u); } },
      () => { if (!controller.signal.aborted) setFailed(true); },
    );
    return () => { controller.abort(); if (made) URL.revokeObjectURL(made); setUrl(null); };
  }, [id, address]);
  if (!address) return null;
  if (failed) return <span className="rr-dim">poza nu s-a încărcat</span>;
  return url ? <img className={className} src={url} alt={alt} /> : <span className={`${className ?? ''} rr-photo-wait`} aria-hidden />;
}

export function PhotoDialog({ row, onClose }: { row: Row; onClose: () => void }) {
  return (
    <Dialog open onClose={onClose} width={720} title={`Ap. ${s(row.apartment_number)} · ${s(row.utility) || 'Contor'}`}>
      <div className="rr-photo-full"><SubmissionPhoto row={row} full alt="Poza contorului" /></div>
      <p>{photoCaption(optionalNumber(row.index_value), optionalNumber(row.ocr_value), optionalNumber(row.ocr_confidence))}</p>
    </Dialog>
  );
}

export interface CorrectionState {
  row: Row;
  code: string | null;
  message: string;
}

export function CorrectionDialog({ state, onClose, onDone }: { state: CorrectionState; onClose: () => void; onDone: (row: Row, changed: boolean, finalIndex: number) => void }) {
  const { row } = state;
  const written = n(row.index_value);
  const [finalIndex, setFinalIndex] = useState(() => written.toLocaleString('ro-RO', { minimumFractionDigits: 3, maximumFractionDigits: 3, useGrouping: false }));
  const [reason, setReason] = useState('');
  const [reset, setReset] = useState(!!row.is_reset);
  const [confirmJump, setConfirmJump] = useState(false);
  const [code, setCode] = useState(state.code);
  const [error, setError] = useState(state.message);
  const [fieldError, setFieldError] = useState<{ field: string; message: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const check = correctionBody(written, { finalIndex, reason, reset, confirmJump });
  const changed = check.ok && check.changed;
  const hasPhoto = !!(row.image_url || row.thumb_url);
  const submit = async () => {
    if (busy) return;
    if (!check.ok) { setFieldError({ field: check.field, message: check.message }); return; }
    setFieldError(null);
    setBusy(true);
    try {
      await verifySubmission(s(row.id), check.body);
      onDone(row, check.changed, check.changed ? Number(check.body.index_value) : written);
    } catch (e) {
      setCode(errorCode(e));
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onClose={onClose} width={560} title="Verifică și corectează" subtitle={`Ap. ${s(row.apartment_number)} · ${s(row.utility) || 'Contor'} · index anterior ${formatIndex(optionalNumber(row.previous_index))}`} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" loading={busy} disabled={busy}>{changed ? 'Corectează și înregistrează' : 'Verifică și înregistrează'}</Button></>}>
      {hasPhoto && <div className="rr-photo-full rr-photo-small"><SubmissionPhoto row={row} full alt="Poza contorului" /></div>}
      <p>Locatarul a scris {formatIndex(written)}{row.ocr_value != null ? `; din poză s-a citit ${formatIndex(n(row.ocr_value))}` : ''}.</p>
      <Field label={`Index final (${s(row.unit) || 'mc'})`} error={fieldError?.field === 'finalIndex' ? fieldError.message : undefined}>
        <Input numeric value={finalIndex} onChange={(e) => setFinalIndex(e.target.value)} />
      </Field>
      {changed && (
        <Field label="Motivul corecției *" error={fieldError?.field === 'reason' ? fieldError.message : undefined}>
          <Input placeholder="ex. cifră citită greșit din poză" value={reason} onChange={(e) => setReason(e.target.value)} />
        </Field>
      )}
      <Switch checked={reset} onChange={setReset} label="Contor resetat / înlocuit" />
      <p className="rr-hint">Consumul pornește de la indexul inițial (0).</p>
      {code === 'jump_large' && <Switch checked={confirmJump} onChange={setConfirmJump} label="Confirm consumul neobișnuit de mare" />}
      {error && <p className="rr-error" role="alert">{error}</p>}
    </Dialog>
  );
}

export function RejectDialog({ rows, onClose, onDone }: { rows: Row[]; onClose: () => void; onDone: (ids: string[], reason: string) => void }) {
  const [reason, setReason] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy) return;
    const text = reason.trim();
    if (text.length < 3) { setError('Scrie motivul (cel puțin 3 caractere).'); return; }
    setBusy(true);
    try {
      const ids = rows.map((r) => s(r.id));
      if (ids.length === 1) await rejectSubmission(ids[0], text);
      else await bulkReject(ids, text);
      onDone(ids, text);
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onClose={onClose} tone="danger" title={rows.length === 1 ? 'Respinge citirea' : `Respinge ${readingsCount(rows.length)}`} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" variant="danger" loading={busy} disabled={busy}>Respinge</Button></>}>
      <Field label="Motiv" error={error || undefined}>
        <Input placeholder="Motivul (ex. poza nu arată contorul)" value={reason} onChange={(e) => setReason(e.target.value)} />
      </Field>
    </Dialog>
  );
}
