// Navigation items the association hides from residents, from GET /resident/sections, kept per association.
import { api } from './service';
import { RESIDENT_SECTION_ITEMS, hiddenFromAnswer } from './residentSections.logic';

export { RESIDENT_SECTION_ITEMS, hiddenFromAnswer };
import { createStore, readStorage, useStore, writeStorage } from './store';

const keyFor = (tenantId: string | null) => `domusvera.residentHidden.${tenantId ?? ''}`;

function readStored(tenantId: string | null): string[] | null {
  try {
    const raw = readStorage('session', keyFor(tenantId));
    if (raw === null) return null;
    const v = JSON.parse(raw) as unknown;
    return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : null;
  } catch {
    return null;
  }
}

const store = createStore<{ hidden: string[] }>({ hidden: [] });
let seq = 0;

export const residentSections = {
  get: () => store.get().hidden,
  subscribe: store.subscribe,

  /** Recomputes the hidden items of an association for a user with or without the administration menu. */
  async refresh(tenantId: string | null, canSeeAdminMenu: boolean): Promise<void> {
    const mine = ++seq;
    if (canSeeAdminMenu) {
      store.set({ hidden: [] });
      writeStorage('session', keyFor(tenantId), '[]');
      return;
    }
    // Until the first answer for this association everything optional stays hidden.
    store.set({ hidden: readStored(tenantId) ?? [...RESIDENT_SECTION_ITEMS] });
    let hidden: string[];
    try {
      hidden = hiddenFromAnswer(await api.get('/resident/sections'));
    } catch {
      hidden = [...RESIDENT_SECTION_ITEMS];
    }
    if (mine !== seq) return;
    store.set({ hidden });
    writeStorage('session', keyFor(tenantId), JSON.stringify(hidden));
  },
};

export function useResidentHidden(): string[] {
  return useStore(store).hidden;
}
