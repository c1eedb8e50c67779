// Which resident navigation items an association hides, read from its GET /resident/sections answer.
export const RESIDENT_SECTION_ITEMS = ['mesaje', 'interventii', 'urgente', 'documente', 'sondaje'] as const;

const MEMBER_TO_ITEM: Record<string, string> = {
  messages: 'mesaje',
  interventions: 'interventii',
  emergencies: 'urgente',
  documents: 'documente',
  polls: 'sondaje',
};

/** Items hidden by an answer: a missing or false member hides its item. */
export function hiddenFromAnswer(answer: unknown): string[] {
  const a = (answer && typeof answer === 'object' ? answer : {}) as Record<string, unknown>;
  return Object.entries(MEMBER_TO_ITEM)
    .filter(([member]) => !a[member])
    .map(([, item]) => item);
}
