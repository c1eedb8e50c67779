// The detail sheet of an announcement: read from the service when opened (which marks it read),
// with its thread, its attachment and the way to the previous and next message of the list.
import { useEffect, useState } from 'react';
import { formatDate, formatDateLong } from '../../core/format';
import { openExternal } from '../../core/host';
import { Badge, Button, ErrorState, Icon, SkeletonForm, Sheet, StatusPill, toast } from '../../core/toolkit';
import { downloadAttachment, fetchMessage } from './messages.data';
import { attachmentTarget, priorityLabel, priorityTone, typeLabel, type MessageRow, type RawMessage } from './messages.logic';

export interface MessageDetailProps {
  row: MessageRow;
  position: number;
  count: number;
  onClose: () => void;
  onNavigate: (delta: -1 | 1) => void;
  onLoaded: (detail: RawMessage) => void;
}

export function MessageDetail({ row, position, count, onClose, onNavigate, onLoaded }: MessageDetailProps) {
  const [state, setState] = useState<'loading' | 'ready' | 'error'>('loading');
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    // Opening marks the message read in the service, so its answer reaches the list even when the
    // sheet was closed or moved on before it came; only the sheet's own state follows the current one.
    let current = true;
    setState('loading');
    fetchMessage(row.id).then(
      (detail) => {
        onLoaded(detail);
        if (current) setState('ready');
      },
      (err) => {
        if (!current) return;
        setError(err);
        setState('error');
      },
    );
    return () => {
      current = false;
    };
    // The detail is read again for another message or a retry, not when the list changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [row.id, attempt]);

  const openAttachment = async () => {
    const target = attachmentTarget(row.attachmentUrl);
    if (!target) {
      toast.error('Adresa atașamentului nu poate fi deschisă.', 'Nu am putut deschide atașamentul');
      return;
    }
    try {
      if (target.kind === 'service') await downloadAttachment(target.path, target.fileName);
      else await openExternal(target.url);
    } catch (err) {
      toast.error(err, 'Nu am putut deschide atașamentul');
    }
  };

  const type = typeLabel(row.type);
  const tone = priorityTone(row.priority);
  let content;
  if (state === 'loading') {
    content = <SkeletonForm fields={5} />;
  } else if (state === 'error') {
    content = <ErrorState title="Nu am putut încărca mesajul" error={error} onRetry={() => setAttempt((n) => n + 1)} />;
  } else {
    content = (
      <div className="msg-detail">
        <div className="msg-detail__badges">
          <Badge tone={type.tone}>{type.label}</Badge>
          {tone && <Badge tone={tone}>{priorityLabel(row.priority)}</Badge>}
          <StatusPill label={row.isRead ? 'Citit' : 'Necitit'} tone={row.isRead ? 'neutral' : 'brand'} />
        </div>
        <dl className="msg-detail__facts">
          <dt>Expeditor</dt>
          <dd>{row.sender}</dd>
          <dt>Destinatar</dt>
          <dd>Destinatarii mesajului</dd>
          <dt>Dată</dt>
          <dd>{row.date ? formatDateLong(row.date) : '—'}</dd>
          <dt>Atașament</dt>
          <dd>{row.attachmentUrl ? 'Disponibil' : '—'}</dd>
        </dl>
        <h3 className="msg-detail__subject">{row.hasSubject ? row.subject : '(fără subiect)'}</h3>
        <p className="msg-detail__body">{row.body.trim() ? row.body : 'Mesajul nu are conținut.'}</p>
        {row.attachmentUrl && (
          <Button icon={<Icon name="download" />} onClick={() => void openAttachment()}>Deschide atașamentul</Button>
        )}
        {row.thread.length > 1 && (
          <section className="msg-thread" aria-label="Firul conversației">
            <h4 className="msg-thread__title">Firul conversației</h4>
            {row.thread.map((m, i) => (
              <div key={i} className="msg-thread__item">
                <div className="msg-thread__meta">
                  <span className="msg-sender">{m.sender}</span>
                  <span className="msg-dim">{m.date ? formatDate(m.date) : '—'}</span>
                </div>
                <p className="msg-thread__body">{m.body.trim() ? m.body : 'Mesaj fără conținut.'}</p>
              </div>
            ))}
          </section>
        )}
      </div>
    );
  }

  return (
    <Sheet
      open
      width={580}
      title={row.hasSubject ? row.subject : 'Mesaj'}
      subtitle={`${row.sender} · ${row.dateText}`}
      onClose={onClose}
      footer={
        <div className="msg-detail__nav">
          <span className="msg-dim">{position >= 0 ? `${position + 1} din ${count}` : ''}</span>
          <span className="msg-detail__nav-buttons">
            <Button icon={<Icon name="chevronLeft" />} disabled={position <= 0} onClick={() => onNavigate(-1)}>Anteriorul</Button>
            <Button disabled={position < 0 || position >= count - 1} onClick={() => onNavigate(1)}>
              Următorul <Icon name="chevronRight" />
            </Button>
          </span>
        </div>
      }
    >
      {content}
    </Sheet>
  );
}
