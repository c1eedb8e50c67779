// The toast stack: a module-level store of at most four messages, drawn into one element
// appended to the document body (data-domusvera-toasts) on first use.
import { useSyncExternalStore } from 'react';
import { createRoot } from 'react-dom/client';
import { Icon } from '../icons';
import type { IconName } from '../icons';
import { Button, IconButton } from '../button';
import { toneColor } from '../tones';
import { failureText } from './states';

export type ToastTone = 'ok' | 'info' | 'warn' | 'danger';

export interface ToastEntry {
  title: string;
  description?: string;
  tone?: ToastTone;
  /** Milliseconds before it disappears: 6000 for errors, 3600 otherwise. */
  duration?: number;
  action?: { label: string; handler: () => void };
}

export interface ShownToast extends Required<Pick<ToastEntry, 'title' | 'tone' | 'duration'>> {
  id: number;
  description?: string;
  action?: ToastEntry['action'];
}

export const TOAST_LIMIT = 4;
export const DEFAULT_ERROR_TITLE = 'Acțiunea nu a reușit';

let toasts: readonly ShownToast[] = [];
let nextId = 1;
const listeners = new Set<() => void>();
const timers = new Map<number, ReturnType<typeof setTimeout>>();

function publish(next: readonly ShownToast[]) {
  toasts = next;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void) {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** The toasts currently shown, oldest first. */
export function currentToasts(): readonly ShownToast[] {
  return toasts;
}

function show(entry: ToastEntry): number {
  ensureStack();
  const tone = entry.tone ?? 'ok';
  const id = nextId++;
  const shown: ShownToast = {
    id,
    title: entry.title,
    description: entry.description,
    tone,
    duration: entry.duration ?? (tone === 'danger' ? 6000 : 3600),
    action: entry.action,
  };
  const kept = toasts.slice(-(TOAST_LIMIT - 1));
  for (const dropped of toasts.slice(0, toasts.length - kept.length)) clearTimer(dropped.id);
  publish([...kept, shown]);
  timers.set(id, setTimeout(() => dismiss(id), shown.duration));
  return id;
}

function clearTimer(id: number) {
  const timer = timers.get(id);
  if (timer !== undefined) clearTimeout(timer);
  timers.delete(id);
}

function dismiss(id: number) {
  clearTimer(id);
  if (toasts.some((t) => t.id === id)) publish(toasts.filter((t) => t.id !== id));
}

type ToastFn = ((title: string, description?: string) => number) & {
  ok: (title: string, description?: string) => number;
  info: (title: string, description?: string) => number;
  warn: (title: string, description?: string) => number;
  /** An error toast: the error's message under the given title or "Acțiunea nu a reușit". */
  error: (error: unknown, title?: string) => number;
  show: (entry: ToastEntry) => number;
  dismiss: (id: number) => void;
};

export const toast: ToastFn = Object.assign(
  (title: string, description?: string) => show({ title, description, tone: 'ok' }),
  {
    ok: (title: string, description?: string) => show({ title, description, tone: 'ok' }),
    info: (title: string, description?: string) => show({ title, description, tone: 'info' }),
    warn: (title: string, description?: string) => show({ title, description, tone: 'warn' }),
    error: (error: unknown, title?: string) => show({ title: title ?? DEFAULT_ERROR_TITLE, description: failureText(error), tone: 'danger' }),
    show,
    dismiss,
  },
);

const TONE_ICON: Record<ToastTone, IconName> = { ok: 'success', info: 'info', warn: 'warning', danger: 'error' };

function ToastStack() {
  const list = useSyncExternalStore(subscribe, currentToasts, currentToasts);
  return (
    <>
      {list.map((t) => (
        <div
          key={t.id}
          className="dv-toast"
          role={t.tone === 'danger' ? 'alert' : 'status'}
          style={{ ['--toast-tone' as string]: toneColor(t.tone) }}
        >
          <span className="dv-toast__icon"><Icon name={TONE_ICON[t.tone]} size={18} /></span>
          <div className="dv-toast__text">
            <div className="dv-toast__title">{t.title}</div>
            {t.description && <div className="dv-toast__desc">{t.description}</div>}
            {t.action && (
              <div className="dv-toast__action">
                <Button size="sm" onClick={() => { t.action!.handler(); dismiss(t.id); }}>{t.action.label}</Button>
              </div>
            )}
          </div>
          <IconButton size="sm" label="Închide" icon={<Icon name="close" size={14} />} onClick={() => dismiss(t.id)} />
        </div>
      ))}
    </>
  );
}

let stackElement: HTMLElement | null = null;

function ensureStack() {
  if (typeof document === 'undefined') return;
  if (stackElement && stackElement.isConnected) return;
  stackElement = document.createElement('div');
  stackElement.setAttribute('data-domusvera-toasts', '');
  stackElement.setAttribute('aria-live', 'polite');
  document.body.appendChild(stackElement);
  createRoot(stackElement).render(<ToastStack />);
}
