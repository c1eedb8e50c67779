// The bell in the shell's header: the unread counter and the panel of the newest notifications.
import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { formatDateTime } from '../format/dates';
import { Button } from '../toolkit';
import { FALLBACK_LINK, unreadLabel, type DisplayRecord } from './notifications.logic';
import { useBell } from './notifier';
import { markAllRead, markRead, openNotificationLink, reloadBell } from './runtime';
import './notifications.css';

function BellIcon() {
  return (
    <svg width="18" height="18" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
      <path d="M6 8a6 6 0 0 1 12 0c0 7 3 9 3 9H3s3-2 3-9" />
      <path d="M10.3 21a1.94 1.94 0 0 0 3.4 0" />
    </svg>
  );
}

export function NotificationBell({ collapsed = false }: { collapsed?: boolean }) {
  const { items, unread } = useBell();
  const [open, setOpen] = useState(false);
  const [loading, setLoading] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const navigate = useNavigate();

  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPress);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPress);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const toggle = () => {
    const next = !open;
    setOpen(next);
    if (next) {
      setLoading(true);
      void reloadBell()
        .catch(() => undefined)
        .finally(() => setLoading(false));
    }
  };

  const pick = (n: DisplayRecord) => {
    setOpen(false);
    if (!n.read) markRead(n.id);
    openNotificationLink(n.link, n.association);
  };

  return (
    <div className="dv-bell" ref={root}>
      <button
        type="button"
        className="dv-bell__button"
        aria-label={unread > 0 ? `Notificări (${unread} necitite)` : 'Notificări'}
        title="Notificări"
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={toggle}
      >
        <BellIcon />
        {unread > 0 &&
          (collapsed ? (
            <span className="dv-bell__dot" aria-hidden="true" />
          ) : (
            <span className="dv-bell__count" data-testid="bell-count">
              {unreadLabel(unread)}
            </span>
          ))}
      </button>
      {open && (
        <div className="dv-bell__panel" role="dialog" aria-label="Notificări">
          <div className="dv-bell__head">
            <span className="dv-bell__title">Notificări</span>
            <Button size="sm" variant="ghost" disabled={unread === 0 && !items.some((n) => !n.read)} onClick={markAllRead}>
              Marchează tot ca citit
            </Button>
          </div>
          <ul className="dv-bell__list" aria-busy={loading}>
            {items.length === 0 && <li className="dv-bell__empty">{loading ? 'Se încarcă…' : 'Nicio notificare.'}</li>}
            {items.map((n) => (
              <li key={n.id}>
                <button type="button" className={`dv-bell__item${n.read ? '' : ' is-unread'}`} onClick={() => pick(n)}>
                  <span className="dv-bell__mark" aria-label={n.read ? undefined : 'necitită'} />
                  <span className="dv-bell__text">
                    <span className="dv-bell__item-title">{n.title}</span>
                    {n.body && <span className="dv-bell__body">{n.body}</span>}
                    <span className="dv-bell__time">{formatDateTime(n.createdAt)}</span>
                  </span>
                </button>
              </li>
            ))}
          </ul>
          <div className="dv-bell__foot">
            <Button
              size="sm"
              variant="ghost"
              onClick={() => {
                setOpen(false);
                navigate(FALLBACK_LINK);
              }}
            >
              Setări notificări
            </Button>
          </div>
        </div>
      )}
    </div>
  );
}
