// "Istoric parametri": when and to what the open cell's apartment's values changed; the open column's
// entries stand out.
import { useEffect, useState } from 'react';
import { formatDecimal } from '../../core/format';
import { Skeleton } from '../../core/toolkit';
import { fetchHistory } from './apartmentParameters.data';
import { historySpan, readHistoryEntry, type HistoryEntry, type ParamKey } from './apartmentParameters.logic';

type State = { kind: 'idle' } | { kind: 'loading' } | { kind: 'error' } | { kind: 'ready'; entries: HistoryEntry[] };

export interface HistoryPanelProps {
  apartmentId: string | null;
  number: string | null;
  column: ParamKey | null;
  /** Changes after a save, so the panel reads again. */
  version: number;
}

export function HistoryPanel({ apartmentId, number, column, version }: HistoryPanelProps) {
  const [state, setState] = useState<State>({ kind: 'idle' });

  useEffect(() => {
    if (!apartmentId) {
      setState({ kind: 'idle' });
      return undefined;
    }
    const ctrl = new AbortController();
    setState({ kind: 'loading' });
    fetchHistory(apartmentId, ctrl.signal).then(
      (rows) => {
        if (!ctrl.signal.aborted) setState({ kind: 'ready', entries: rows.map(readHistoryEntry).filter((e): e is HistoryEntry => e !== null) });
      },
      () => { if (!ctrl.signal.aborted) setState({ kind: 'error' }); },
    );
    return () => ctrl.abort();
  }, [apartmentId, version]);

  let body;
  if (state.kind === 'idle') body = <p className="apg-history__note">Alege o celulă din grilă ca să vezi când și cu ce a fost schimbată valoarea.</p>;
  else if (state.kind === 'loading') body = <div className="apg-history__loading"><Skeleton height={14} /><Skeleton height={14} width="70%" /><Skeleton height={14} width="85%" /></div>;
  else if (state.kind === 'error') body = <p className="apg-history__note">Istoricul nu s-a putut încărca.</p>;
  else if (state.entries.length === 0) body = <p className="apg-history__note">Apartamentul nu are încă valori înregistrate; grila arată valorile implicite ale asociației.</p>;
  else {
    body = (
      <ul className="apg-history__list">
        {state.entries.map((e, i) => (
          <li key={i} className={e.key === column ? 'apg-history__item apg-history__item--current' : 'apg-history__item'}>
            <div className="apg-history__head">
              <span>{e.label}</span>
              <span className="apg-history__value">{formatDecimal(e.value, 4)}</span>
            </div>
            <div className="apg-history__span">{historySpan(e)}</div>
            {e.note && <div className="apg-history__text">{e.note}</div>}
          </li>
        ))}
      </ul>
    );
  }
  return (
    <aside className="apg-history" aria-label="Istoric parametri">
      <h2 className="apg-history__title">Istoric parametri{number ? ` · ap. ${number}` : ''}</h2>
      {body}
    </aside>
  );
}
