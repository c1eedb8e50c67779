// The live preview of a month's split: asked 450 ms after the last change, each request numbered so
// that only the newest answer is shown; nothing is stored.
import { useEffect, useMemo, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import { Skeleton } from '../../core/toolkit';
import { HeatResult } from './HeatResult';
import { previewSplit } from './heatDistribution.data';
import { previewFailure } from './heatDistribution.logic';

type Raw = Record<string, unknown>;

export const PREVIEW_DELAY_MS = 450;

export interface PreviewState {
  result: Raw | null;
  error: string | null;
  missingRoute: boolean;
  pending: boolean;
}

/** Previews `body` (null: nothing to ask; any pending request then counts for nothing). */
export function useLivePreview(body: Raw | null): PreviewState {
  const [state, setState] = useState<PreviewState>({ result: null, error: null, missingRoute: false, pending: false });
  const sequence = useRef(0);
  const key = useMemo(() => (body ? JSON.stringify(body) : null), [body]);
  useEffect(() => {
    const mine = ++sequence.current;
    if (key === null) {
      setState((s) => (s.pending ? { ...s, pending: false } : s));
      return;
    }
    setState((s) => (s.pending ? s : { ...s, pending: true }));
    const timer = window.setTimeout(() => {
      previewSplit(JSON.parse(key) as Raw).then(
        (result) => {
          if (mine === sequence.current) setState({ result, error: null, missingRoute: false, pending: false });
        },
        (error: unknown) => {
          if (mine !== sequence.current) return;
          const status = error instanceof ApiError ? error.status : 0;
          const failure = previewFailure(status, error instanceof Error ? error.message : '');
          setState((s) => ({ ...s, error: failure.text, missingRoute: failure.missingRoute, pending: false }));
        },
      );
    }, PREVIEW_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [key]);
  // A closed dialog's answers are dropped too.
  useEffect(() => () => { sequence.current += 1; }, []);
  return state;
}

export function HeatPreview({ state, waiting, ready, labels, unit, readsConsumption }: {
  state: PreviewState;
  waiting: string;
  ready: boolean;
  labels: Map<string, string>;
  unit: string;
  readsConsumption: boolean;
}) {
  if (!ready) return <p className="heat-muted heat-preview__waiting">{waiting}</p>;
  if (state.error) return <p className={state.missingRoute ? 'heat-note heat-note--info' : 'heat-note heat-note--danger'} role="alert">{state.error}</p>;
  if (!state.result) {
    if (state.pending) return <div className="heat-preview__placeholder" aria-busy="true"><Skeleton height={18} width="70%" /><Skeleton height={120} /></div>;
    return (
      <div className="heat-muted">
        <strong>Nicio previzualizare încă</strong> — Modifică o valoare și cifrele apar aici.
      </div>
    );
  }
  return (
    <HeatResult
      data={state.result}
      labels={labels}
      unit={unit}
      readsConsumption={readsConsumption}
      gridTitle="Previzualizare pe apartamente"
      dimmed={state.pending}
    />
  );
}
