// Modal dialogs: the general Dialog and the confirmation dialog for destructive actions.
import { useId, useRef } from 'react';
import type { FormEvent, ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { Button, IconButton } from '../button';
import { Icon } from '../icons';
import type { Tone } from '../tones';
import { toneColor, toneTint } from '../tones';
import { useFocusTrap, useOverlayLayer } from './stack';

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  subtitle?: ReactNode;
  tone?: Tone;
  width?: number;
  footer?: ReactNode;
  /** When given, the body is a form and Enter submits it. */
  onSubmit?: () => void;
  closeOnBackdrop?: boolean;
  ariaLabel?: string;
  children?: ReactNode;
}

export function Dialog({ open, onClose, title, subtitle, tone = 'neutral', width = 460, footer, onSubmit, closeOnBackdrop = true, ariaLabel, children }: DialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  const pressedOnBackdrop = useRef(false);
  const titleId = useId();
  useOverlayLayer(open, onClose);
  useFocusTrap(panel, open);
  if (!open) return null;

  const content = (
    <>
      <div className="dv-dialog__head">
        {tone !== 'neutral' && (
          <span className="dv-dialog__mark" style={{ color: toneColor(tone), background: toneTint(tone) }} aria-hidden="true">
            <Icon name={tone === 'ok' ? 'check' : 'warning'} size={18} />
          </span>
        )}
        <div className="dv-dialog__titles">
          <h2 id={titleId} className="dv-dialog__title">{title}</h2>
          {subtitle != null && <p className="dv-dialog__subtitle">{subtitle}</p>}
        </div>
        <IconButton className="dv-dialog__close" size="sm" label="Închide" icon={<Icon name="close" />} onClick={onClose} data-autofocus-skip="" />
      </div>
      <div className="dv-dialog__body">{children}</div>
      {footer != null && <div className="dv-dialog__foot">{footer}</div>}
    </>
  );

  return createPortal(
    <div
      className="dv-backdrop"
      onMouseDown={(e) => { pressedOnBackdrop.current = e.target === e.currentTarget; }}
      onClick={(e) => {
        if (closeOnBackdrop && pressedOnBackdrop.current && e.target === e.currentTarget) onClose();
        pressedOnBackdrop.current = false;
      }}
    >
      <div
        ref={panel}
        className="dv-dialog"
        role={tone === 'danger' || tone === 'warn' ? 'alertdialog' : 'dialog'}
        aria-modal="true"
        aria-labelledby={ariaLabel ? undefined : titleId}
        aria-label={ariaLabel}
        tabIndex={-1}
        style={{ width }}
      >
        {onSubmit ? (
          <form
            className="dv-dialog__form"
            noValidate
            onSubmit={(e: FormEvent) => { e.preventDefault(); onSubmit(); }}
          >
            {content}
          </form>
        ) : content}
      </div>
    </div>,
    document.body,
  );
}

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  message?: ReactNode;
  tone?: Tone;
  confirmLabel?: string;
  cancelLabel?: string;
  busy?: boolean;
  onConfirm: () => void;
  onClose: () => void;
}

export function ConfirmDialog({ open, title, message, tone = 'neutral', confirmLabel = 'Confirmă', cancelLabel = 'Renunță', busy = false, onConfirm, onClose }: ConfirmDialogProps) {
  const close = () => { if (!busy) onClose(); };
  return (
    <Dialog
      open={open}
      onClose={close}
      title={title}
      tone={tone}
      width={420}
      footer={
        <>
          <Button onClick={close} disabled={busy}>{cancelLabel}</Button>
          <Button variant={tone === 'danger' ? 'danger' : 'primary'} loading={busy} onClick={onConfirm}>{confirmLabel}</Button>
        </>
      }
    >
      {message != null && (typeof message === 'string' ? <p style={{ margin: 0 }}>{message}</p> : message)}
    </Dialog>
  );
}
