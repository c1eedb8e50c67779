// The staircase and apartment catalogue as a loadable state: loaded on demand,
// kept once loaded, never started twice at the same time.
import { useCallback, useRef, useState } from 'react';
import { ApiError } from '../../core/api';
import {
  catalogueApartments,
  catalogueStaircases,
  type CatalogueApartment,
  type CatalogueStaircase,
  type RawApartment,
  type RawStaircase,
} from './catalogue';

export type CatalogueState =
  | { status: 'idle' }
  | { status: 'loading' }
  | { status: 'ready'; apartments: CatalogueApartment[]; staircases: CatalogueStaircase[] }
  | { status: 'error'; message: string };

export const CATALOGUE_ERROR = 'Nu am putut încărca scările și apartamentele.';

export function useCatalogue(fetch: () => Promise<{ apartments: RawApartment[]; staircases: RawStaircase[] }>) {
  const [state, setState] = useState<CatalogueState>({ status: 'idle' });
  const busy = useRef(false);
  const done = useRef(false);
  const load = useCallback(() => {
    if (busy.current || done.current) return;
    busy.current = true;
    setState({ status: 'loading' });
    fetch().then(
      (answer) => {
        busy.current = false;
        done.current = true;
        setState({ status: 'ready', apartments: catalogueApartments(answer.apartments), staircases: catalogueStaircases(answer.staircases) });
      },
      (error) => {
        busy.current = false;
        setState({ status: 'error', message: error instanceof ApiError ? error.message : CATALOGUE_ERROR });
      },
    );
  }, [fetch]);
  return { state, load };
}
