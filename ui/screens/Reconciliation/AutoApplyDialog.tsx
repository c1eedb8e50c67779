// "Aplicare automată": what the service does by itself when a statement is processed (only the exact
// matches, or nothing), read from the association's settings and saved only by the administrator or
// the president; the others see the choice without changing it.
import { useEffect, useState } from 'react';
import { useLoad } from '../../core/data';
import { Button, Dialog, ErrorState, failureText, InlineError, InlineNote, Skeleton, toast } from '../../core/toolkit';
import { fetchAutoApply, saveAutoApply, type AutoApply } from './reconciliation.data';

const OPTIONS: { value: AutoApply; label: string; text: string }[] = [
  {
    value: 'exact',
    label: 'Doar potrivirile exacte',
    text: 'Se aplică singure DOAR potrivirile exacte: un singur candidat clar, încredere mare, suma identică cu factura (încasare → apartament, plată → factură). Plata unei facturi o marchează ACHITATĂ, cu data valutei din extras. Potrivirile medii merg în „De verificat”, cele slabe rămân „Nepotrivite”.',
  },
  {
    value: 'off',
    label: 'Nimic singur',
    text: 'Nimic nu se aplică singur: toate potrivirile așteaptă „Confirmă potrivirile sigure” sau confirmarea pe fiecare linie.',
  },
];

export interface AutoApplyDialogProps {
  tenantId: string;
  canSave: boolean;
  onClose: () => void;
}

export function AutoApplyDialog({ tenantId, canSave, onClose }: AutoApplyDialogProps) {
  const load = useLoad((signal) => fetchAutoApply(tenantId, signal), [tenantId]);
  const [mode, setMode] = useState<AutoApply | null>(null);
  const [saving, setSaving] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);

  useEffect(() => {
    if (load.data && mode === null) setMode(load.data);
  }, [load.data, mode]);

  const save = async () => {
    if (!canSave || saving || mode === null) return;
    setSaving(true);
    setProblem(null);
    try {
      await saveAutoApply(tenantId, mode);
      toast('Setarea a fost salvată');
      onClose();
    } catch (error) {
      setProblem(failureText(error));
      toast.error(error, 'Setarea nu a fost salvată');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Dialog
      open
      onClose={() => { if (!saving) onClose(); }}
      title="Aplicare automată"
      subtitle="Ce face aplicația singură, când un administrator procesează un extras."
      width={560}
      footer={<>
        <Button onClick={onClose} disabled={saving}>Renunță</Button>
        {canSave && (
          <Button variant="primary" onClick={() => void save()} disabled={saving || mode === null || mode === load.data}>
            {saving ? 'Se salvează…' : 'Salvează'}
          </Button>
        )}
      </>}
    >
      {load.status === 'error' && !load.data ? (
        <ErrorState title="Nu am putut încărca setarea" error={load.error} onRetry={load.reload} />
      ) : mode === null ? (
        <Skeleton height={120} />
      ) : (
        <div className="rc-choices" role="radiogroup" aria-label="Aplicare automată">
          {OPTIONS.map((o) => (
            <label key={o.value} className={`rc-choice${mode === o.value ? ' rc-choice--on' : ''}`}>
              <input type="radio" name="rc-auto-apply" value={o.value} checked={mode === o.value}
                disabled={!canSave || saving} onChange={() => setMode(o.value)} />
              <span>
                <strong>{o.label}</strong>
                <span className="rc-dim">{o.text}</span>
              </span>
            </label>
          ))}
        </div>
      )}
      {!canSave && <InlineNote>Doar administratorul poate schimba această setare.</InlineNote>}
      {problem && <InlineError>{problem}</InlineError>}
    </Dialog>
  );
}
