// "Fluturași" in the user's settings: the paperless switch of each of the user's apartments in the
// current association, and one for all of them when there are several.
import { useEffect } from 'react';
import { useAppContext } from '../../core/shell/stores';
import { ErrorState, Panel, Skeleton, StatusPill, Switch, toast } from '../../core/toolkit';
import { loadPaperless, setPaperless, usePaperless } from './paperless.data';
import { allRowHint, bulkToast, idsToChange } from './paperless.logic';
import './payments.css';

const INTRO =
  'Cât timp opțiunea e activă, apartamentul tău nu mai e inclus implicit în fluturașii care se tipăresc pentru asociație. Fluturașul lunar rămâne disponibil în Facturi (butonul de descărcare) și pe Acasă. Poți renunța oricând.';

export function PaperlessSection() {
  const ctx = useAppContext();
  const state = usePaperless();

  // Always read fresh when the section opens.
  useEffect(() => {
    void loadPaperless(true);
  }, [ctx.tenantId]);

  const current = state.tenantId === ctx.tenantId;
  const entries = current ? state.entries : [];

  const switchAll = async (paperless: boolean) => {
    const ids = idsToChange(entries, paperless);
    if (await setPaperless(ids, paperless)) {
      const t = bulkToast(paperless, ids.length);
      toast(t.title, t.description);
    }
  };

  const switchOne = async (id: string, number: string, paperless: boolean) => {
    if (await setPaperless([id], paperless)) {
      toast(paperless ? 'Fluturașul rămâne doar online' : 'Fluturașul tipărit e reactivat', `Apartamentul ${number}`);
    }
  };

  let body;
  if (!current || state.status === 'loading' || state.status === 'idle') {
    body = (
      <div className="pp-rows" aria-busy="true">
        <div className="pp-row"><Skeleton width="60%" height={14} /></div>
        <div className="pp-row"><Skeleton width="50%" height={14} /></div>
      </div>
    );
  } else if (state.status === 'error') {
    body = <ErrorState title="Nu am putut încărca opțiunea" error={state.error} onRetry={() => void loadPaperless(true)} />;
  } else if (entries.length === 0) {
    body = <p className="pp-intro">Nu ești asociat niciunui apartament în această asociație, deci nu ai un fluturaș de gestionat aici.</p>;
  } else {
    const allOn = entries.every((e) => e.paperless);
    const anyBusy = state.busy.size > 0;
    body = (
      <div className="pp-rows">
        {entries.length > 1 && (
          <div className="pp-row">
            <div className="pp-row__text">
              <span className="pp-row__title">Toate apartamentele mele</span>
              <span className="pp-row__hint">{allRowHint(entries)}</span>
            </div>
            <Switch checked={allOn} disabled={anyBusy} ariaLabel="Toate apartamentele mele" onChange={(on) => void switchAll(on)} />
          </div>
        )}
        {entries.map((e) => {
          const title = entries.length === 1 ? 'Nu vreau fluturași pe hârtie — îi văd în contul meu' : `Apartamentul ${e.number}`;
          return (
            <div className="pp-row" key={e.apartmentId}>
              <div className="pp-row__text">
                <span className="pp-row__title">
                  {title}
                  {e.paperless && <StatusPill label="Doar online" tone="ok" />}
                </span>
                <span className="pp-row__hint">
                  {e.paperless
                    ? 'Nu mai ești inclus în lotul de fluturași tipăriți; îl vezi și îl descarci din Facturi.'
                    : 'Îți tipărim fluturașul ca de obicei. Îl găsești oricum și în cont.'}
                </span>
              </div>
              <Switch
                checked={e.paperless}
                disabled={state.busy.has(e.apartmentId)}
                ariaLabel={title}
                onChange={(on) => void switchOne(e.apartmentId, e.number, on)}
              />
            </div>
          );
        })}
      </div>
    );
  }

  return (
    <Panel title="Fluturași">
      <p className="pp-intro">{INTRO}</p>
      {body}
    </Panel>
  );
}
