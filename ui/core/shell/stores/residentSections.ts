// Navigation items the association hides from residents, from GET /resident/sections, kept per association.
import { api } from './service';
import { createStore, readStorage, useStore, writeStorage } from './store';

export const RESIDENT_SECTION_ITEMS = ['mesaje', 'interventii', 'urgente', 'documente', 'sondaje'] as const;

const MEMBER_TO_ITEM: Record<string, string> = {
  messages: 'mesaje',
  interventions: 'interventii',
  emergencies: 'urgente',
  documents: 'documente',
  polls: 'sondaje',
};

const keyFor = (tenantId: string | null) => `domusvera.residentHidden.${tenantId ?? ''}`;

/** Items hidden by an answer: a missing or false member hides its item. */
export function hiddenFromAnswer(answer: unknown): string[] {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  return Object.entries(MEMBER_TO_ITEM)
    .filter(([member]) => !a[member])
    .map(([, item]) => item);
}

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
