// What the shell shows about an update: the blocking dialog for a required one, the notice region
// for an optional one.
import { useState } from 'react';
import { Button } from '../toolkit';
import { progressPercent } from './updates.logic';
import { useUpdateState, type Updater, type UpdateState } from './updater';
import './updates.css';

function Bar({ percent }: { percent: number | null }) {
  return (
    <div className="dv-update__bar" role="progressbar" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent ?? undefined}>
      <div className={`dv-update__fill${percent === null ? ' is-unknown' : ''}`} style={{ width: `${percent ?? 8}%` }} />
    </div>
  );
}

export function RequiredUpdateDialog({ state, updater }: { state: UpdateState; updater: Updater }) {
  const percent = progressPercent(state.downloaded, state.total);
  const busy = state.phase === 'downloading' || state.phase === 'installing';
  return (
    <div className="dv-update-required" role="alertdialog" aria-modal="true" aria-labelledby="dv-update-required-title">
      <div className="dv-update-required__card">
        <h2 id="dv-update-required-title">Actualizare obligatorie</h2>
        <p>
          Această versiune de DomusVera nu mai este acceptată. Instalează versiunea {state.version} ca să continui; aplicația repornește
          singură.
        </p>
        {state.phase === 'downloading' && (
          <>
            <Bar percent={percent} />
            <p className="dv-update__status">{percent === null ? 'Se descarcă…' : `Se descarcă — ${percent}%`}</p>
          </>
        )}
        {state.phase === 'installing' && <p className="dv-update__status">Se instalează… aplicația repornește singură.</p>}
        {state.phase === 'error' && (
          <p className="dv-update__error" role="alert">
            {state.error}
          </p>
        )}
        <div className="dv-update-required__actions">
          <Button variant="primary" disabled={busy} onClick={() => void updater.install()}>
            {state.phase === 'error' ? 'Încearcă din nou' : 'Instalează și repornește'}
          </Button>
        </div>
      </div>
    </div>
  );
}

export function UpdateNoticeRegion({ state, updater }: { state: UpdateState; updater: Updater }) {
  const [showNotes, setShowNotes] = useState(false);
  const percent = progressPercent(state.downloaded, state.total);
  return (
    <section className="dv-update" role="region" aria-label="Actualizare aplicație">
      {state.phase === 'available' && (
        <>
          <div className="dv-update__row">
            <strong className="dv-update__title">Versiune nouă disponibilă: {state.version}</strong>
            <div className="dv-update__actions">
              {state.notes && (
                <Button size="sm" variant="ghost" aria-expanded={showNotes} onClick={() => setShowNotes((v) => !v)}>
                  {showNotes ? 'Ascunde noutățile' : 'Ce e nou'}
                </Button>
              )}
              <Button size="sm" variant="primary" onClick={() => void updater.install()}>
                Instalează și repornește
              </Button>
              <Button size="sm" variant="secondary" onClick={() => updater.snooze()}>
                Mai târziu
              </Button>
            </div>
          </div>
          {showNotes && <pre className="dv-update__notes">{state.notes}</pre>}
        </>
      )}
      {state.phase === 'downloading' && (
        <>
          <div className="dv-update__row">
            <span>
              Se descarcă versiunea {state.version} — {percent === null ? '…' : `${percent}%`}
            </span>
          </div>
          <Bar percent={percent} />
        </>
      )}
      {state.phase === 'installing' && <div className="dv-update__row">Se instalează versiunea {state.version}… aplicația repornește singură.</div>}
      {state.phase === 'error' && (
        <div className="dv-update__row" role="alert">
          <span>
            <strong>Actualizarea nu a reușit.</strong> {state.error}
          </span>
          <Button size="sm" variant="secondary" onClick={() => updater.dismissError()}>
            Închide
          </Button>
        </div>
      )}
    </section>
  );
}

/** Mounted by the shell in its content area. */
export function UpdateNotice({ updater }: { updater: Updater }) {
  const state = useUpdateState(updater);
  if (state.phase === 'idle') return null;
  if (state.required) return <RequiredUpdateDialog state={state} updater={updater} />;
  return <UpdateNoticeRegion state={state} updater={updater} />;
}
