// The direct messages section: the conversations on the left, the open one on the right with its
// reply box, and the dialog of a new direct message.
import { useCallback, useEffect, useRef, useState } from 'react';
import { formatDate, modShortcut } from '../../core/format';
import { Badge, Button, EmptyState, ErrorState, Icon, Kbd, SkeletonCards, toast } from '../../core/toolkit';
import { isSendShortcut } from '../_communication-shared/communication';
import { TextArea } from '../_communication-shared/TextArea';
import { NewDirectDialog } from './NewDirectDialog';
import { fetchContacts, markRead, sendReply } from './messages.data';
import {
  conversationCount,
  conversationLine,
  isOwnMessage,
  readContact,
  replyParentId,
  unreadIds,
  type Contact,
  type Conversation,
} from './messages.logic';

export interface DirectMessagesProps {
  conversations: Conversation[] | null;
  error: unknown;
  userId: unknown;
  onReload: () => void;
  onAnnouncementsChanged: () => void;
}

export function DirectMessages({ conversations, error, userId, onReload, onAnnouncementsChanged }: DirectMessagesProps) {
  const [selected, setSelected] = useState<string | null>(null);
  const [contacts, setContacts] = useState<Contact[] | null>(null);
  const [contactsError, setContactsError] = useState<unknown>(null);
  const [contactsAttempt, setContactsAttempt] = useState(0);
  const [writing, setWriting] = useState(false);
  const [reply, setReply] = useState('');
  const [sending, setSending] = useState(false);
  const busy = useRef(false);
  const thread = useRef<HTMLDivElement>(null);

  useEffect(() => {
    const ctrl = new AbortController();
    setContactsError(null);
    fetchContacts(ctrl.signal).then(
      (list) => {
        if (!ctrl.signal.aborted) setContacts(list.map(readContact));
      },
      (err) => {
        if (!ctrl.signal.aborted) setContactsError(err);
      },
    );
    return () => ctrl.abort();
  }, [contactsAttempt]);

  const reloadAll = useCallback(() => {
    onReload();
    setContactsAttempt((n) => n + 1);
  }, [onReload]);

  const open = conversations?.find((c) => c.key === selected) ?? null;

  // The newest message of the open conversation stays in view.
  useEffect(() => {
    const el = thread.current;
    if (el) el.scrollTop = el.scrollHeight;
  }, [open?.key, open?.messages.length]);

  const choose = async (c: Conversation) => {
    setSelected(c.key);
    setReply('');
    const ids = unreadIds(c);
    if (ids.length === 0) return;
    try {
      await markRead(ids);
    } catch {
      // Reading marks are a convenience: the conversation stays open, unread as before.
    }
    onReload();
  };

  const send = async () => {
    const parent = open ? replyParentId(open) : null;
    if (busy.current || !parent || reply.trim() === '') return;
    busy.current = true;
    setSending(true);
    try {
      await sendReply({ parent_id: parent, message: reply.trim() });
      setReply('');
      onReload();
      onAnnouncementsChanged();
    } catch (err) {
      toast.error(err, 'Nu am putut trimite răspunsul');
    }
    busy.current = false;
    setSending(false);
  };

  let list;
  if (error && conversations === null) {
    list = <ErrorState title="Nu am putut încărca conversațiile" error={error} onRetry={onReload} />;
  } else if (conversations === null) {
    list = <SkeletonCards count={3} min={120} />;
  } else if (conversations.length === 0) {
    list = (
      <EmptyState
        icon={<Icon name="message" size={22} />}
        title="Nicio conversație"
        description="Trimite primul mesaj direct către asociație sau către un membru."
      />
    );
  } else {
    list = (
      <ul className="dm-list" aria-label="Conversații">
        {conversations.map((c) => (
          <li key={c.key}>
            <button
              type="button"
              className={c.key === selected ? 'dm-item dm-item--active' : 'dm-item'}
              aria-current={c.key === selected || undefined}
              onClick={() => void choose(c)}
            >
              <span className="dm-item__top">
                <span className="dm-item__name">{c.peer.name}</span>
                <span className="msg-dim">{formatDate(c.lastAt)}</span>
              </span>
              <span className="dm-item__bottom">
                <span className="dm-item__preview">{c.lastPreview}</span>
                {c.unreadCount > 0 && <Badge tone="brand">{c.unreadCount}</Badge>}
              </span>
            </button>
          </li>
        ))}
      </ul>
    );
  }

  return (
    <section className="dm" aria-label="Mesaje directe">
      <div className="dm-head">
        <p className="msg-dim dm-head__text">Comunicare directă cu asociația și cu membrii ei.</p>
        <span className="dm-head__actions">
          <Button icon={<Icon name="refresh" />} onClick={reloadAll}>Reîncarcă</Button>
          <Button variant="primary" icon={<Icon name="plus" />} onClick={() => setWriting(true)}>Mesaj nou</Button>
        </span>
      </div>
      <div className="dm-body">
        <div className="dm-side">{list}</div>
        <div className="dm-main">
          {open ? (
            <>
              <header className="dm-conv-head">
                <h2 className="dm-conv-head__name">{open.peer.name}</h2>
                <p className="msg-dim dm-conv-head__line">
                  {conversationLine(open)} · {conversationCount(open.messages.length)}
                </p>
              </header>
              <div className="dm-thread" ref={thread}>
                {open.messages.map((m) => {
                  const own = isOwnMessage(m, userId);
                  return (
                    <div key={m.id} className={own ? 'dm-msg dm-msg--own' : 'dm-msg'}>
                      <div className="dm-msg__meta">
                        <span className="dm-msg__who">{own ? 'Tu' : m.sender}</span>
                        <span className="msg-dim">{formatDate(m.date)}</span>
                      </div>
                      <p className="dm-msg__body">{m.body.trim() ? m.body : 'Mesaj fără conținut.'}</p>
                    </div>
                  );
                })}
              </div>
              <div className="dm-reply">
                <TextArea
                  aria-label="Răspuns"
                  rows={3}
                  value={reply}
                  onChange={(e) => setReply(e.target.value)}
                  placeholder="Scrie un răspuns…"
                  onKeyDown={(e) => {
                    if (isSendShortcut(e)) {
                      e.preventDefault();
                      void send();
                    }
                  }}
                />
                <Button variant="primary" loading={sending} disabled={sending || reply.trim() === ''} onClick={() => void send()}>
                  Trimite <Kbd>{modShortcut('Enter')}</Kbd>
                </Button>
              </div>
            </>
          ) : (
            <EmptyState title="Alege o conversație" description="Selectează o conversație din stânga sau începe un mesaj nou." />
          )}
        </div>
      </div>
      {writing && (
        <NewDirectDialog
          contacts={contacts}
          contactsError={contactsError}
          onRetryContacts={() => setContactsAttempt((n) => n + 1)}
          onClose={() => setWriting(false)}
          onSent={() => {
            setWriting(false);
            reloadAll();
            onAnnouncementsChanged();
          }}
        />
      )}
    </section>
  );
}
