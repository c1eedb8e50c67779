// Keyboard shortcuts: one-letter shortcuts ("n" for a new record) must never steal a letter the user is
// typing, nor act behind an open dialog; modifier shortcuts are labelled the way the machine's keyboard says.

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

/** Apple keyboards carry ⌘ where other machines use Ctrl. Reads the browser's platform, else its user agent. */
export function isApplePlatform(platform: string = typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent): boolean {
  return /Mac|iPhone|iPad/.test(platform);
}

/** The label of a Ctrl (⌘ on Apple machines) shortcut: modShortcut('S') is "Ctrl+S" or "⌘S";
 *  with Shift, "Ctrl+Shift+D" or "⌘⇧D". */
export function modShortcut(key: string, options: { shift?: boolean; apple?: boolean } = {}): string {
  const apple = options.apple ?? isApplePlatform();
  if (apple) return `⌘${options.shift ? '⇧' : ''}${key}`;
  return `Ctrl+${options.shift ? 'Shift+' : ''}${key}`;
}
