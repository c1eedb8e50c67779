// "/" focuses a screen's search field (outside text fields and dialogs), the list screens' shortcut.
import { useEffect, type RefObject } from 'react';
import { shortcutAllowed } from '../../core/format';

export function useSlashFocus(box: RefObject<HTMLElement | null>, enabled = true): void {
  useEffect(() => {
    if (!enabled) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== '/' || !shortcutAllowed(event)) return;
      const input = box.current?.querySelector('input');
      if (!input) return;
      event.preventDefault();
      input.focus();
      input.select();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [box, enabled]);
}
