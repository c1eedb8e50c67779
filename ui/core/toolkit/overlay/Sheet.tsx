// The side sheet: a detail panel from the right (from the bottom on narrow windows).
import { useRef } from 'react';
import type { ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { useNarrowScreen } from '../../format';
import { IconButton } from '../button';
import { Icon } from '../icons';
import { useFocusTrap, useOverlayLayer } from './stack';

export interface SheetProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  footer?: ReactNode;
  width?: number;
  children?: ReactNode;
}

export function Sheet({ open, onClose, title, subtitle, actions, footer, width = 480, children }: SheetProps) {
  const panel = useRef<HTMLDivElement>(null);
  const narrow = useNarrowScreen();
  useOverlayLayer(open, onClose);
  useFocusTrap(panel, open);
  if (!open) return null;
  return createPortal(
    <div
      className="dv-backdrop dv-sheet-backdrop"
      onClick={(e) => { if (e.target === e.currentTarget) onClose(); }}
    >
      <div
        ref={panel}
        className={['dv-sheet', narrow && 'dv-sheet--bottom'].filter(Boolean).join(' ')}
        role="dialog"
        aria-modal="true"
        aria-label={typeof title === 'string' ? title : 'Detalii'}
        tabIndex={-1}
        style={{ width }}
        onKeyDown={(e) => {
          // An Enter typed in a text area is a new line, not a command for the screen.
          if (e.key === 'Enter' && e.target instanceof HTMLTextAreaElement) e.stopPropagation();
        }}
      >
        <div className="dv-sheet__head">
          <div className="dv-sheet__titles">
            <h2 className="dv-sheet__title">{title}</h2>
            {subtitle != null && <p className="dv-sheet__subtitle">{subtitle}</p>}
          </div>
          <div className="dv-sheet__actions">
            {actions}
            <IconButton label="Închide" icon={<Icon name="close" />} onClick={onClose} data-autofocus-skip="" />
          </div>
        </div>
        <div className="dv-sheet__body">{children}</div>
        {footer != null && <div className="dv-sheet__foot">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
