// "Documente de plată": what a payer receives per payment kind, the confirmation series and the latest
// confirmations with their PDF; saved on its own.
import { useEffect, useState } from 'react';
import { formatDate, formatMoney } from '../../core/format';
import { Badge, Button, Field, Icon, InlineNote, Input, Panel, Select, Skeleton, toast } from '../../core/toolkit';
import { downloadConfirmation, fetchConfirmations, fetchDocumentSettings, saveAssociation } from './associationSettings.data';
import {
  PAYMENT_KINDS,
  documentsBody,
  readDocumentSettings,
  seriesProblem,
  type DocumentMode,
  type DocumentSettings,
  type PaymentKind,
} from './associationSettings.logic';

const MODES: { value: DocumentMode; label: string }[] = [
  { value: 'receipt', label: 'Chitanță' },
  { value: 'confirmation', label: 'Confirmare de plată' },
  { value: 'none', label: 'Niciun document' },
];

const MODE_HINT: Record<DocumentMode, string> = {
  receipt: 'Chitanță fiscală, cu serie și număr din seria chitanțelor asociației. Este varianta sigură: se emite ca până acum.',
  confirmation:
    'Un document informativ, fără valoare fiscală, cu serie proprie (de ex. CPL-000001): arată suma, data, apartamentul și ce a stins plata. Scrie pe el că dovada plății este extrasul de cont.',
  none: 'Plata se înregistrează, dar aplicația nu emite niciun document pentru plătitor.',
};

interface Confirmation {
  id: string;
  number: string;
  date: string;
  apartment: string;
  amount: number;
  cancelled: boolean;
}

function readConfirmation(raw: unknown): Confirmation | null {
  if (!raw || typeof raw !== 'object') return null;
  const r = raw as Record<string, unknown>;
  if (r.id == null) return null;
  return {
    id: String(r.id),
    number: String(r.confirmation_number ?? ''),
    date: String(r.payment_date ?? ''),
    apartment: String(r.apartment_number ?? '—'),
    amount: Number(r.amount) || 0,
    cancelled: r.status === 'cancelled',
  };
}

export function DocumentsSection({ associationId, readOnly }: { associationId: string; readOnly: boolean }) {
  const [loaded, setLoaded] = useState<DocumentSettings | null>(null);
  const [failed, setFailed] = useState(false);
  const [draft, setDraft] = useState<Pick<DocumentSettings, 'modes' | 'series'> | null>(null);
  const [saving, setSaving] = useState(false);
  const [confirmations, setConfirmations] = useState<Confirmation[] | null>(null);
  const [attempt, setAttempt] = useState(0);

  useEffect(() => {
    const ctrl = new AbortController();
    fetchDocumentSettings(ctrl.signal).then(
      (raw) => {
        if (ctrl.signal.aborted) return;
        const s = readDocumentSettings(raw);
        setLoaded(s);
        setDraft({ modes: s.modes, series: s.series });
      },
      () => { if (!ctrl.signal.aborted) setFailed(true); },
    );
    return () => ctrl.abort();
  }, []);

  useEffect(() => {
    const ctrl = new AbortController();
    fetchConfirmations(ctrl.signal).then(
      (rows) => { if (!ctrl.signal.aborted) setConfirmations(rows.map(readConfirmation).filter((c): c is Confirmation => c !== null)); },
      () => { if (!ctrl.signal.aborted) setConfirmations([]); },
    );
    return () => ctrl.abort();
  }, [attempt]);

  if (failed) return <InlineNote tone="warn">Nu am putut încărca setările documentelor</InlineNote>;
  if (!loaded || !draft) return <Skeleton height={120} />;

  const dirty = JSON.stringify(draft) !== JSON.stringify({ modes: loaded.modes, series: loaded.series });
  const seriesError = seriesProblem(draft.series);
  const save = async () => {
    if (saving || seriesError) return;
    setSaving(true);
    try {
      await saveAssociation(associationId, documentsBody(draft));
      const saved = { ...loaded, modes: draft.modes, series: draft.series.trim().toUpperCase() };
      setLoaded(saved);
      setDraft({ modes: saved.modes, series: saved.series });
      toast.ok('Documentele de plată au fost salvate');
    } catch (error) {
      toast.error(error, 'Setarea nu a fost salvată');
    } finally {
      setSaving(false);
    }
  };

  return (
    <Panel
      title="Documente de plată"
      subtitle="Ce primește plătitorul după o plată, în funcție de cum a plătit. Chitanța de numerar rămâne cea obișnuită; pentru plățile prin bancă poți emite o confirmare de plată, un document informativ."
      className="set-panel"
    >
      <div className="set-docs">
        {PAYMENT_KINDS.map((k) => (
          <Field key={k.key} label={`Document pentru ${k.label.toLocaleLowerCase('ro')}`} hint={`${k.hint} ${MODE_HINT[draft.modes[k.key]]}`}>
            <Select
              value={draft.modes[k.key]}
              options={MODES}
              disabled={readOnly}
              onChange={(v) => setDraft((d) => d && { ...d, modes: { ...d.modes, [k.key as PaymentKind]: v as DocumentMode } })}
              width={240}
            />
          </Field>
        ))}
      </div>
      <div className="set-row">
        <Button size="sm" disabled={readOnly} onClick={() => setDraft((d) => d && { ...d, modes: { ...loaded.proposal } })}>Aplică propunerea recomandată</Button>
      </div>
      <p className="set-muted">Cerința legală privind chitanța pentru plățile prin bancă se confirmă cu contabilul asociației.</p>
      <Field label="Seria confirmărilor" hint="Numerotare proprie, separată de chitanțe. Ex.: CPL → CPL-000001." error={seriesError}>
        <Input value={draft.series} readOnly={readOnly} onChange={(e) => setDraft((d) => d && { ...d, series: e.target.value })} width={160} />
      </Field>
      <p className="set-muted">Documentele deja emise nu se schimbă. Setarea se aplică plăților noi. Ecranul „Chitanțe” (Încasează plată) emite mereu chitanță: e funcția lui.</p>
      <div className="set-row">
        {dirty && <Button disabled={saving} onClick={() => setDraft({ modes: loaded.modes, series: loaded.series })}>Renunță</Button>}
        <Button variant="primary" loading={saving} disabled={!dirty || readOnly || seriesError !== null} onClick={() => void save()}>
          Salvează documentele de plată
        </Button>
      </div>
      <div className="set-confirmations">
        <div className="set-confirmations__head">
          <h4>Ultimele confirmări de plată</h4>
          <Button size="sm" icon={<Icon name="refresh" />} onClick={() => setAttempt((n) => n + 1)}>Actualizează</Button>
        </div>
        {confirmations === null ? (
          <Skeleton height={60} />
        ) : confirmations.length === 0 ? (
          <p className="set-muted">Nicio confirmare de plată emisă încă.</p>
        ) : (
          <ul className="set-confirmations__list">
            {confirmations.map((c) => (
              <li key={c.id}>
                <span className="set-mono">{c.number}</span>
                <span>{formatDate(c.date)}</span>
                <span>Ap. {c.apartment}</span>
                <span className="set-mono">{formatMoney(c.amount)} lei</span>
                {c.cancelled && <Badge tone="danger">Anulată</Badge>}
                <Button
                  size="sm"
                  variant="ghost"
                  icon={<Icon name="download" />}
                  onClick={() =>
                    downloadConfirmation(c.id, c.number).then(
                      (result) => { if (result !== 'cancelled') toast.ok('PDF salvat', c.number); },
                      (error) => toast.error(error, 'Nu am putut descărca confirmarea'),
                    )
                  }
                >
                  PDF
                </Button>
              </li>
            ))}
          </ul>
        )}
      </div>
    </Panel>
  );
}
