// One-letter keyboard shortcuts ("n" for a new record) must never steal a
// letter the user is typing, nor act behind an open dialog.

const TYPING_TAGS = new Set(['INPUT', 'TEXTAREA', 'SELECT']);

function isTypingOrInDialog(element: Element | null): boolean {
  if (!element) return false;
  if (TYPING_TAGS.has(element.tagName)) return true;
  if (element instanceof HTMLElement && element.isContentEditable) return true;
  if (element.closest('[contenteditable=""], [contenteditable="true"], [contenteditable="plaintext-only"]')) return true;
  return element.closest('dialog, [role="dialog"], [role="alertdialog"], [aria-modal="true"]') !== null;
}

/** True when a plain one-letter shortcut may act on this key event. */
export function shortcutAllowed(event: KeyboardEvent): boolean {
  if (event.ctrlKey || event.altKey || event.metaKey) return false;
  const target = event.target instanceof Element ? event.target : null;
  if (isTypingOrInDialog(target)) return false;
  const active = typeof document !== 'undefined' ? document.activeElement : null;
  return !isTypingOrInDialog(active);
}

/** True when the event is the one-letter shortcut `letter` and it may act. */
export function isLetterShortcut(event: KeyboardEvent, letter: string): boolean {
  return event.key.toLowerCase() === letter.toLowerCase() && shortcutAllowed(event);
}
