// The photo block of a meter form: take or choose a picture, show it, have the service read it, and
// say what was read (index, confidence, a serial that is not this meter's) or why nothing was.
import { useEffect, useRef, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { Badge, Button, toast, toneColor } from '../../core/toolkit';
import { readMeterPhoto } from './residentReadings.data';
import { confidenceBadge, quantityText, readPhotoReading, type PhotoReading } from './residentReadings.logic';

export interface MeterPhotoProps {
  meterId: string;
  unit: string;
  disabled: boolean;
  /** Called with the reading once the service answered, or null when the photo was dropped. */
  onRead: (reading: PhotoReading | null) => void;
  /** Changes when the form was sent: the photo is cleared with it. */
  resetKey: number;
  onBusy: (busy: boolean) => void;
}

const codeOf = (e: unknown): unknown =>
  e instanceof ApiError && e.body && typeof e.body === 'object' ? (e.body as { code?: unknown }).code : undefined;

export function MeterPhoto({ meterId, unit, disabled, onRead, resetKey, onBusy }: MeterPhotoProps) {
  const input = useRef<HTMLInputElement>(null);
  const [preview, setPreview] = useState('');
  const [reading, setReading] = useState<PhotoReading | null>(null);
  const [busy, setBusy] = useState(false);
  const [quota, setQuota] = useState('');
  const ticket = useRef(0);

  const drop = () => {
    ticket.current++;
    setPreview((old) => { if (old) URL.revokeObjectURL(old); return ''; });
    setReading(null);
    setBusy(false);
    onBusy(false);
    onRead(null);
  };

  useEffect(() => { if (resetKey > 0) drop(); }, [resetKey]); // eslint-disable-line react-hooks/exhaustive-deps
  useEffect(() => () => { if (preview) URL.revokeObjectURL(preview); }, [preview]);

  const take = async (file: File) => {
    const mine = ++ticket.current;
    setPreview((old) => { if (old) URL.revokeObjectURL(old); return URL.createObjectURL(file); });
    setReading(null);
    setQuota('');
    setBusy(true);
    onBusy(true);
    try {
      const answer = readPhotoReading(await readMeterPhoto(meterId, file));
      if (mine !== ticket.current) return;
      setReading(answer);
      onRead(answer);
      if (answer.proposedIndex === null) toast.warn('Nu am putut citi indexul din poză', 'Scrie indexul de pe contor sau fă o poză mai clară.');
    } catch (e) {
      if (mine !== ticket.current) return;
      drop();
      if (codeOf(e) === 'ocr_quota') setQuota(errorMessage(e));
      else toast.error(e, 'Poza nu a putut fi citită');
    } finally {
      if (mine === ticket.current) {
        setBusy(false);
        onBusy(false);
      }
    }
  };

  const badge = reading?.readable && reading.confidence !== null ? confidenceBadge(reading.confidence) : null;
  return (
    <div className="rr-photo">
      <input
        ref={input}
        type="file"
        accept="image/*"
        capture="environment"
        hidden
        aria-label="Poza contorului"
        onChange={(e) => {
          const file = e.target.files?.[0];
          e.target.value = '';
          if (file) void take(file);
        }}
      />
      <div className="rr-photo__row">
        <Button size="sm" disabled={disabled || busy} onClick={() => input.current?.click()}>
          {preview ? 'Fă altă poză' : 'Fotografiază contorul'}
        </Button>
        {preview && (
          <span className="rr-photo__thumb">
            <img src={preview} alt="Poza contorului" />
            <Button size="sm" variant="ghost" onClick={drop} disabled={disabled}>Șterge poza</Button>
          </span>
        )}
      </div>
      {busy && <p className="rr-dim" aria-live="polite">Citesc indexul din poză…</p>}
      {quota && <p className="rr-error" role="alert">{quota}</p>}
      {reading && (
        <div className="rr-photo__result" aria-live="polite">
          {reading.readable ? (
            <>
              <p>
                Din poză: {quantityText(reading.proposedIndex)}{unit ? ` ${unit}` : ''}{' '}
                {badge && <Badge tone={badge.tone}>{badge.text}</Badge>}
              </p>
              <p className="rr-dim">Verifică cifrele și corectează dacă e nevoie.</p>
              {reading.warning && <p style={{ color: toneColor('warn') }}>{reading.warning}</p>}
            </>
          ) : (
            <p style={{ color: toneColor('warn') }}>Nu am putut citi indexul din poză. Scrie-l tu mai jos.</p>
          )}
          {reading.serialMatches === false && (
            <p style={{ color: toneColor('warn') }}>
              Seria din poză ({reading.serial}) nu seamănă cu cea a contorului. Ai fotografiat contorul potrivit?
            </p>
          )}
        </div>
      )}
    </div>
  );
}
