// The shared region states (empty, error), inline boxes, status pills and badges.
import type { ReactNode } from 'react';
import { Button } from '../button';
import { Icon } from '../icons';
import type { Tone } from '../tones';
import { toneColor, toneTint } from '../tones';

export const DEFAULT_ERROR_TEXT = 'Ceva n-a mers. Încearcă din nou.';

/** The text shown for a failure: an error object's message or a text, else the default sentence. */
export function failureText(error: unknown): string {
  if (typeof error === 'string' && error.trim() !== '') return error;
  if (error && typeof error === 'object' && 'message' in error) {
    const message = (error as { message?: unknown }).message;
    if (typeof message === 'string' && message.trim() !== '') return message;
  }
  return DEFAULT_ERROR_TEXT;
}

export interface EmptyStateProps {
  icon?: ReactNode;
  title?: ReactNode;
  description?: ReactNode;
  actions?: ReactNode;
}

export function EmptyState({ icon, title = 'Niciun rând.', description, actions }: EmptyStateProps) {
  return (
    <div className="dv-state">
      <span className="dv-state__icon">{icon ?? <Icon name="inbox" size={22} />}</span>
      <p className="dv-state__title">{title}</p>
      {description != null && <p className="dv-state__desc">{description}</p>}
      {actions != null && <div className="dv-state__actions">{actions}</div>}
    </div>
  );
}

export interface ErrorStateProps {
  error?: unknown;
  title?: ReactNode;
  description?: ReactNode;
  help?: ReactNode;
  retryLabel?: string;
  onRetry?: () => void;
}

export function ErrorState({ error, title = 'Nu am putut încărca datele', description, help, retryLabel = 'Încearcă din nou', onRetry }: ErrorStateProps) {
  return (
    <div className="dv-state" role="alert">
      <span className="dv-state__icon dv-state__icon--danger"><Icon name="warning" size={22} /></span>
      <p className="dv-state__title">{title}</p>
      <p className="dv-state__desc">{description ?? failureText(error)}</p>
      {help != null && <p className="dv-state__help">{help}</p>}
      {onRetry && (
        <div className="dv-state__actions">
          <Button variant="primary" icon={<Icon name="refresh" />} onClick={onRetry}>{retryLabel}</Button>
        </div>
      )}
    </div>
  );
}

export function InlineError({ error, children }: { error?: unknown; children?: ReactNode }) {
  return (
    <div className="dv-inline dv-inline--danger" role="alert">
      <span className="dv-inline__icon"><Icon name="error" /></span>
      <div>{children ?? failureText(error)}</div>
    </div>
  );
}

export function InlineNote({ children, tone = 'info', title }: { children?: ReactNode; tone?: 'info' | 'warn'; title?: ReactNode }) {
  return (
    <div className={`dv-inline dv-inline--${tone}`} role="note">
      <span className="dv-inline__icon"><Icon name={tone === 'warn' ? 'warning' : 'info'} /></span>
      <div>
        {title != null && <div style={{ fontWeight: 600, marginBottom: 2 }}>{title}</div>}
        {children}
      </div>
    </div>
  );
}

export function StatusPill({ label, tone = 'neutral' }: { label: ReactNode; tone?: Tone }) {
  return (
    <span className="dv-pill" style={{ color: toneColor(tone), background: toneTint(tone) }}>
      <span className="dv-pill__dot" aria-hidden="true" />
      {label}
    </span>
  );
}

export function Badge({ children, tone = 'neutral' }: { children?: ReactNode; tone?: Tone }) {
  return <span className="dv-badge" style={{ color: toneColor(tone), background: toneTint(tone) }}>{children}</span>;
}
