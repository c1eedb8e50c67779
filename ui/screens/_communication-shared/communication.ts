// What the notice board and the messages share: who writes for the association, and text cut to a
// one-line excerpt.

/** The roles that publish notices and compose announcements (platform administrators too). */
const WRITERS = new Set(['admin', 'president', 'vice_president', 'secretary', 'committee_member']);

export function canWriteCommunication(role: string | null | undefined, isPlatformAdmin: boolean): boolean {
  return isPlatformAdmin || (!!role && WRITERS.has(role));
}

/** Runs of white space become one space and the ends are trimmed. */
export function collapseSpaces(text: string | null | undefined): string {
  return String(text ?? '').replace(/\s+/g, ' ').trim();
}

/** Key events that send a form from a text area: Ctrl+Enter, or ⌘+Enter on Apple keyboards. */
export function isSendShortcut(event: { key: string; ctrlKey: boolean; metaKey: boolean }): boolean {
  return event.key === 'Enter' && (event.ctrlKey || event.metaKey);
}
