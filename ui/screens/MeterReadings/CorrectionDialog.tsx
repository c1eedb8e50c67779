// Correcting or deleting one saved reading, or recording a reading with a reset meter; every change
// keeps its reason in the service's journal.
import { useEffect, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { formatDecimalPlain, parseAmount } from '../../core/format';
import type { Period } from '../../core/shell/stores/workPeriod';
import { Button, Checkbox, Dialog, Field, Input, InlineError, toast } from '../../core/toolkit';
import { correctReading, deleteReading, fetchMonthReading, recordReading } from './meterReadings.data';
import { correctionProblems } from './meterReadings.logic';

export interface CorrectionTarget {
  meterId: string;
  name: string; // "Ap. 12 · Apă rece (AR-1)"
  unit: string;
  existing: boolean;
}

export function CorrectionDialog({ period, target, onClose, onSaved }: { period: Period; target: CorrectionTarget; onClose: () => void; onSaved: () => void }) {
  const [readingId, setReadingId] = useState<string | null>(null);
  const [index, setIndex] = useState('');
  const [reason, setReason] = useState('');
  const [reset, setReset] = useState(!target.existing);
  const [resetReason, setResetReason] = useState('');
  const [resetStart, setResetStart] = useState('0');
  const [jumpAsked, setJumpAsked] = useState(false);
  const [jumpConfirmed, setJumpConfirmed] = useState(false);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [failure, setFailure] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    if (!target.existing) return;
    let alive = true;
    fetchMonthReading(period, target.meterId).then(
      (r) => {
        if (!alive || !r) return;
        setReadingId(r.id);
        if (r.index !== null) setIndex(formatDecimalPlain(r.index, 3));
      },
      (error) => alive && setFailure(errorMessage(error, 'Nu am putut încărca citirea.')),
    );
    return () => { alive = false; };
  }, [period, target]);

  const unit = target.unit ? ` (${target.unit})` : '';
  const submit = async () => {
    if (busy) return;
    const found = correctionProblems({ index, reason, reset, resetReason, resetStart, existing: target.existing });
    setErrors(found);
    if (Object.keys(found).length) return;
    const body: Record<string, unknown> = { index_value: parseAmount(index), reset };
    if (reset) {
      body.reset_reason = resetReason.trim();
      body.reset_initial_index = resetStart.trim() === '' ? 0 : parseAmount(resetStart);
    }
    if (jumpConfirmed) body.confirm_jump = true;
    setBusy(true);
    setFailure(null);
    try {
      const answer = target.existing && readingId
        ? await correctReading(readingId, { ...body, reason: reason.trim() })
        : await recordReading(period, target.meterId, body);
      const warnings = Array.isArray(answer?.warnings) ? answer.warnings.join(' ') : '';
      toast.ok(target.existing ? 'Citirea a fost corectată' : 'Citirea a fost salvată', warnings || undefined);
      onSaved();
    } catch (error) {
      const data = error instanceof ApiError ? (error.body as Record<string, unknown> | null) : null;
      if (data && data.code === 'jump_large') setJumpAsked(true);
      setFailure(errorMessage(error, 'Nu am putut salva.'));
    } finally {
      setBusy(false);
    }
  };

  const remove = async () => {
    if (busy || !readingId) return;
    if (reason.trim().length < 3) {
      setErrors({ reason: 'Motivul ștergerii este obligatoriu (cel puțin 3 caractere).' });
      return;
    }
    setBusy(true);
    try {
      await deleteReading(readingId, reason.trim());
      toast.ok('Citirea a fost ștearsă', 'Consumul lunii următoare s-a recalculat.');
      onSaved();
    } catch (error) {
      setFailure(errorMessage(error, 'Nu am putut salva.'));
    } finally {
      setBusy(false);
    }
  };

  return (
    <Dialog
      open
      onClose={() => { if (!busy) onClose(); }}
      title={target.existing ? 'Corectează / șterge citirea' : 'Contor resetat sau înlocuit'}
      subtitle={target.existing
        ? `${target.name}. Modificarea și ștergerea rămân în jurnalul de activitate, cu motivul.`
        : `${target.name}. Folosește asta doar când noul index e sub cel anterior (contor înlocuit sau revenit la zero).`}
      width={500}
      onSubmit={() => void submit()}
      footer={
        <>
          <Button onClick={onClose} disabled={busy}>Renunță</Button>
          {target.existing && <Button variant="danger" disabled={busy || !readingId} onClick={() => void remove()}>Șterge citirea</Button>}
          <Button variant="primary" loading={busy} disabled={busy || (target.existing && !readingId)} onClick={() => void submit()}>
            {target.existing ? 'Salvează corecția' : 'Salvează citirea'}
          </Button>
        </>
      }
    >
      <Field label={`Index ${target.existing ? 'corectat' : 'nou'}${unit}`} error={errors.index}>
        <Input value={index} onChange={(e) => setIndex(e.target.value)} inputMode="decimal" autoFocus />
      </Field>
      {target.existing && (
        <Field label="Motivul corecției / ștergerii" hint="De exemplu: greșeală de tastare, citire dublată." error={errors.reason}>
          <Input value={reason} maxLength={255} onChange={(e) => setReason(e.target.value)} />
        </Field>
      )}
      <Checkbox label="Contor resetat / înlocuit" checked={reset} onChange={setReset} />
      <p className="mr-dialog-hint">Consumul pornește de la indexul inițial, nu de la citirea anterioară.</p>
      {reset && (
        <>
          <Field label="Motivul resetării" error={errors.resetReason}>
            <Input value={resetReason} maxLength={255} placeholder="Contor înlocuit, index revenit la zero…" onChange={(e) => setResetReason(e.target.value)} />
          </Field>
          <Field label="Indexul de pornire al contorului nou" hint="Implicit 0." error={errors.resetStart}>
            <Input value={resetStart} inputMode="decimal" onChange={(e) => setResetStart(e.target.value)} />
          </Field>
        </>
      )}
      {jumpAsked && <Checkbox label="Confirm: consumul neobișnuit de mare e corect" checked={jumpConfirmed} onChange={setJumpConfirmed} />}
      {failure && <InlineError>{failure}</InlineError>}
    </Dialog>
  );
}
