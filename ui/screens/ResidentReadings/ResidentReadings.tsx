// The resident's reading screen (/submit-reading): the apartment's meters with their last index and
// this month's submission, a form per meter whose value (typed or read from a photo) the service
// checks while it is typed, the history of submissions, the conventions in force and the resident's
// proposals of one. Every change reloads the whole portal.
import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError, errorMessage } from '../../core/api';
import { usePermissions } from '../../core/shell/stores';
import {
  Badge, Button, Card, Checkbox, ConfirmDialog, EmptyState, ErrorState, Field, Icon, Input, Page, PageHeader, Section, Select,
  SkeletonCards, toast, toneColor, toneTint,
} from '../../core/toolkit';
import { MeterPhoto } from './MeterPhoto';
import { ProposalDialog } from './ProposalDialog';
import { assessReading, fetchPortal, submitReading, withdrawProposal, withdrawSubmission, type ReadingBody } from './residentReadings.data';
import {
  bannerText, closedText, historyText, isPending, lastIndexText, maySend, meterHeading, meterSubline, offersReset, PROPOSAL_STATUS,
  quantityText, readAssessment, readPortal, readTypedIndex, ruleText, STATUS, submissionText, typedIndexText, validityText,
  type Assessment, type Meter, type PhotoReading, type Portal,
} from './residentReadings.logic';
import './residentReadings.css';

const ASSESS_QUIET_MS = 320;

function newRequestId(): string {
  if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  return `${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

function StatusBadge({ status }: { status: string }) {
  const s = STATUS[status];
  return s ? <Badge tone={s.tone}>{s.label}</Badge> : null;
}

interface MeterFormProps {
  meter: Meter;
  open: boolean;
  onSent: () => void;
  onWindowClosed: () => void;
}

function MeterForm({ meter, open, onSent, onWindowClosed }: MeterFormProps) {
  const [typed, setTyped] = useState('');
  const [reset, setReset] = useState(false);
  const [reason, setReason] = useState('');
  const [confirmJump, setConfirmJump] = useState(false);
  const [assessment, setAssessment] = useState<Assessment | null>(null);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState('');
  const [photo, setPhoto] = useState<PhotoReading | null>(null);
  const [reading, setReading] = useState(false);
  const [sentCount, setSentCount] = useState(0);
  const requestId = useRef(newRequestId());
  const latest = useRef(0);
  const value = readTypedIndex(typed);

  const body = useCallback(
    (index: number): ReadingBody => ({
      meter_id: meter.id, index_value: index, reset, ...(reset ? { reset_reason: reason.trim() } : {}), confirm_jump: confirmJump,
    }),
    [meter.id, reset, reason, confirmJump],
  );

  // The service checks the value after a short quiet; only the latest question's answer counts.
  useEffect(() => {
    const ticket = ++latest.current;
    if (!open || value === null) {
      setAssessment(null);
      return;
    }
    const controller = new AbortController();
    const timer = window.setTimeout(() => {
      assessReading(body(value), controller.signal)
        .then((answer) => { if (ticket === latest.current) setAssessment(readAssessment(answer)); })
        .catch(() => { if (ticket === latest.current) setAssessment(null); });
    }, ASSESS_QUIET_MS);
    return () => { window.clearTimeout(timer); controller.abort(); };
  }, [open, value, body]);

  const pending = isPending(meter.submission);
  const canSend = maySend(open, sending || reading, typed, assessment);

  const photoRead = (r: PhotoReading | null) => {
    setPhoto(r);
    if (r?.proposedIndex != null) setTyped(typedIndexText(r.proposedIndex));
  };

  const send = async () => {
    if (!canSend || value === null) return;
    setSending(true);
    setError('');
    try {
      const answer = await submitReading({
        ...body(value), client_request_id: requestId.current, ...(photo?.photoId ? { photo_id: photo.photoId } : {}),
      });
      if (answer?.status === 'verified') toast('Indexul a fost înregistrat');
      else toast('Indexul a fost transmis', 'Administratorul îl va verifica.');
      requestId.current = newRequestId();
      setTyped('');
      setReset(false);
      setReason('');
      setConfirmJump(false);
      setAssessment(null);
      setPhoto(null);
      setSentCount((n) => n + 1);
      onSent();
    } catch (e) {
      setError(errorMessage(e));
      const code = e instanceof ApiError && e.body && typeof e.body === 'object' ? (e.body as { code?: unknown }).code : undefined;
      if (code === 'window_closed') onWindowClosed();
    } finally {
      setSending(false);
    }
  };

  const unit = meter.unit ? ` (${meter.unit})` : '';
  const inputId = `rr-index-${meter.id}`;
  return (
    <div className="rr-form">
      <MeterPhoto meterId={meter.id} unit={meter.unit} disabled={sending} onRead={photoRead} resetKey={sentCount} onBusy={setReading} />
      <Field label={`Indexul de pe contor${unit}`} htmlFor={inputId}>
        <Input
          id={inputId}
          numeric
          value={typed}
          invalid={assessment?.blocking === true}
          placeholder={meter.last.index !== null ? `mai mare de ${quantityText(meter.last.index)}` : 'ex. 1234,567'}
          onChange={(e) => setTyped(e.target.value)}
          onKeyDown={(e) => { if (e.key === 'Enter') { e.preventDefault(); void send(); } }}
        />
      </Field>
      {assessment && (
        <div className="rr-assessment" aria-live="polite">
          {!assessment.blocking && assessment.consumption !== null && (
            <p>Consum față de ultima citire: {quantityText(assessment.consumption)}{meter.unit ? ` ${meter.unit}` : ''}</p>
          )}
          {assessment.problems.map((p, i) => (
            <p key={i} style={{ color: toneColor(p.blocking ? 'danger' : 'warn') }}>{p.message}</p>
          ))}
        </div>
      )}
      {offersReset(assessment, reset) && (
        <div className="rr-choice">
          <Checkbox checked={reset} onChange={setReset} label="Contorul a fost resetat sau înlocuit" />
          <span className="rr-hint">Administratorul va verifica.</span>
          {reset && (
            <Input value={reason} maxLength={255} placeholder="Motivul (ex. contor înlocuit de instalator)" aria-label="Motivul resetării" onChange={(e) => setReason(e.target.value)} />
          )}
        </div>
      )}
      {assessment?.needsJumpConfirmation && (
        <div className="rr-choice">
          <Checkbox checked={confirmJump} onChange={setConfirmJump} label="Am verificat: indexul este corect" />
          <span className="rr-hint">Consumul e mult peste cel obișnuit (scurgere, robinet lăsat deschis?).</span>
        </div>
      )}
      {error && <p className="rr-error" role="alert">{error}</p>}
      <div>
        <Button variant="primary" disabled={!canSend} onClick={() => void send()}>
          {sending ? 'Se transmite…' : pending ? 'Retransmite indexul' : 'Transmite indexul'}
        </Button>
      </div>
    </div>
  );
}

function MeterCard({ meter, portal, manager, onChanged, onWithdraw }: {
  meter: Meter; portal: Portal; manager: boolean; onChanged: () => void; onWithdraw: (id: string) => void;
}) {
  const s = meter.submission;
  const closed = closedText(meter, portal.submitEnabled, manager);
  const said = s ? submissionText(s, meter.unit) : null;
  return (
    <Card className="rr-card">
      <div className="rr-card__head">
        <div>
          <h3 className="rr-card__title">{meterHeading(meter)}</h3>
          <p className="rr-dim">{meterSubline(meter)}</p>
        </div>
        {s && <StatusBadge status={s.status} />}
      </div>
      <p><span className="rr-dim">Ultimul index: </span>{lastIndexText(meter)}</p>
      {said && s && (
        <div className={`rr-submission${said.tone === 'danger' ? ' rr-submission--danger' : ''}`}>
          {said.lines.map((l) => <p key={l}>{l}</p>)}
          {isPending(s) && <Button size="sm" onClick={() => onWithdraw(s.id)}>Retrage</Button>}
        </div>
      )}
      {s?.status === 'verified' ? null : closed ? (
        <p className="rr-dim">{closed}</p>
      ) : (
        <MeterForm meter={meter} open onSent={onChanged} onWindowClosed={onChanged} />
      )}
    </Card>
  );
}

export default function ResidentReadings() {
  const { gate } = usePermissions();
  const manager = gate.can('meters.manage');
  const [apartment, setApartment] = useState('');
  const [portal, setPortal] = useState<Portal | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [loading, setLoading] = useState(true);
  const [generation, setGeneration] = useState(0);
  const [withdrawing, setWithdrawing] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [proposing, setProposing] = useState(false);
  const [withdrawingProposal, setWithdrawingProposal] = useState<string | null>(null);
  const reload = useCallback(() => setGeneration((g) => g + 1), []);

  useEffect(() => {
    const controller = new AbortController();
    setLoading(true);
    setError(null);
    fetchPortal(apartment, controller.signal)
      .then((answer) => { setPortal(readPortal(answer)); setLoading(false); })
      .catch((e) => { if (!controller.signal.aborted) { setError(e); setLoading(false); } });
    return () => controller.abort();
  }, [apartment, generation]);

  const withdraw = async () => {
    if (!withdrawing) return;
    setBusy(true);
    try {
      await withdrawSubmission(withdrawing);
      toast('Transmiterea a fost retrasă');
      setWithdrawing(null);
      reload();
    } catch (e) {
      toast.error(e);
    } finally {
      setBusy(false);
    }
  };

  const withdrawOwnProposal = async (id: string) => {
    setWithdrawingProposal(id);
    try {
      await withdrawProposal(id);
      toast('Propunerea a fost retrasă');
      reload();
    } catch (e) {
      toast.error(e);
    } finally {
      setWithdrawingProposal(null);
    }
  };

  const now = new Date();
  const period = portal?.period ?? { year: now.getFullYear(), month: now.getMonth() + 1 };
  const pendingProposals = portal?.proposals.filter((p) => p.status === 'pending').length ?? 0;

  const subtitle = portal?.apartmentNumber
    ? `Apartamentul ${portal.apartmentNumber}${portal.building ? ` · ${portal.building}` : ''}`
    : 'Contoarele apartamentului tău';
  const pendingCount = portal?.meters.filter((m) => isPending(m.submission)).length ?? 0;
  const banner = portal ? bannerText(portal.window, manager) : null;

  let body;
  if (error && !portal) {
    body = <ErrorState title="Nu am putut încărca contoarele" error={error} onRetry={reload} />;
  } else if (!portal) {
    body = <SkeletonCards count={2} />;
  } else {
    body = (
      <>
        {banner && (
          <div className="rr-banner" role="status" style={{ color: toneColor(banner.tone), background: toneTint(banner.tone) }}>
            <Icon name={banner.tone === 'ok' ? 'success' : 'warning'} /> <span>{banner.text}</span>
          </div>
        )}
        <Section title={`Contoare${pendingCount > 0 ? ` (${pendingCount})` : ''}`}>
          {portal.meters.length === 0 ? (
            <EmptyState
              title="Nu ai contoare înregistrate"
              description="Apartamentul nu are contoare active în asociație. Dacă ar trebui să aibă, cere administratorului să le adauge."
            />
          ) : (
            <div className="rr-cards">
              {portal.meters.map((m) => (
                <MeterCard key={m.id} meter={m} portal={portal} manager={manager} onChanged={reload} onWithdraw={setWithdrawing} />
              ))}
            </div>
          )}
        </Section>
        <Section title="Istoric">
          {portal.submissions.length === 0 ? (
            <EmptyState title="Nicio transmitere încă" description="Indexurile pe care le transmiți apar aici, cu starea lor." />
          ) : (
            <ul className="rr-history">
              {portal.submissions.map((s) => (
                <li key={s.id}>
                  <div>
                    <p>{historyText(s)}</p>
                    {s.status === 'rejected' && s.rejectionReason && <p className="rr-dim">Motiv: {s.rejectionReason}</p>}
                  </div>
                  <StatusBadge status={s.status} />
                </li>
              ))}
            </ul>
          )}
        </Section>
        <Section title={`Convenții${pendingProposals > 0 ? ` (${pendingProposals})` : ''}`}>
          <p className="rr-dim rr-explain">
            O convenție de consum stabilește cantitatea facturată în lunile fără index transmis (o cantitate fixă, o normă pe persoană
            sau media lunilor trecute). Tu poți doar să propui una; intră în vigoare după aprobarea administratorului. Convențiile se
            hotărăsc de adunarea generală sau sunt prevăzute în regulamentul intern.
          </p>
          <div>
            <Button onClick={() => setProposing(true)} disabled={!portal.apartmentId || portal.utilityTypes.length === 0}>
              Propune o convenție
            </Button>
          </div>
          <h3 className="rr-subtitle">Propunerile tale</h3>
          {portal.proposals.length === 0 ? (
            <p className="rr-dim">Nu ai trimis nicio propunere.</p>
          ) : (
            <ul className="rr-history">
              {portal.proposals.map((p) => (
                <li key={p.id}>
                  <div>
                    <p>{p.utility || 'Contor'} · {ruleText(p)}</p>
                    <p className="rr-dim">{validityText(p.validFrom, p.validUntil)}</p>
                    {p.reason && <p className="rr-dim">Motiv: {p.reason}</p>}
                    {p.decisionNote && <p className="rr-dim">Decizie: {p.decisionNote}</p>}
                  </div>
                  <div className="rr-actions">
                    {PROPOSAL_STATUS[p.status] && <Badge tone={PROPOSAL_STATUS[p.status].tone}>{PROPOSAL_STATUS[p.status].label}</Badge>}
                    {p.status === 'pending' && (
                      <Button size="sm" disabled={withdrawingProposal !== null} onClick={() => void withdrawOwnProposal(p.id)}>Retrage</Button>
                    )}
                  </div>
                </li>
              ))}
            </ul>
          )}
          <h3 className="rr-subtitle">Convenții în vigoare</h3>
          {portal.conventions.length === 0 ? (
            <p className="rr-dim">Apartamentul nu are nicio convenție activă.</p>
          ) : (
            <ul className="rr-history">
              {portal.conventions.map((c) => (
                <li key={c.id}>
                  <div>
                    <p>{c.utility || 'Contor'} · {ruleText(c)}</p>
                    <p className="rr-dim">{validityText(c.validFrom, c.validUntil)}{c.isAuto ? ' · calculată automat' : ''}</p>
                  </div>
                </li>
              ))}
            </ul>
          )}
        </Section>
      </>
    );
  }

  return (
    <Page>
      <PageHeader
        title="Transmite indexul"
        subtitle={subtitle}
        actions={portal && portal.apartments.length > 1 ? (
          <Select
            aria-label="Apartamentul"
            value={portal.apartmentId}
            options={portal.apartments.map((a) => ({ value: a.id, label: `Ap. ${a.number}` }))}
            onChange={setApartment}
            disabled={loading}
          />
        ) : undefined}
      />
      {body}
      <ConfirmDialog
        open={withdrawing !== null}
        title="Retragi transmiterea?"
        message="Indexul transmis nu va mai fi verificat. Poți transmite altul cât fereastra e deschisă."
        confirmLabel="Retrage"
        tone="danger"
        busy={busy}
        onConfirm={() => void withdraw()}
        onClose={() => setWithdrawing(null)}
      />
      {portal && (
        <ProposalDialog
          open={proposing}
          apartmentId={portal.apartmentId}
          utilityTypes={portal.utilityTypes}
          period={period}
          onClose={() => setProposing(false)}
          onSent={() => {
            setProposing(false);
            toast('Propunerea a fost trimisă', 'Intră în vigoare doar după aprobarea administratorului.');
            reload();
          }}
        />
      )}
    </Page>
  );
}
