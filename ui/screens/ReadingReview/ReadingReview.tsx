// "Verificare citiri": residents' submitted indexes verified, corrected or rejected one by one
// with the keyboard or in bulk; apartments that have not submitted; convention proposals; and
// the submission window.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import {
  Badge, Button, ConfirmDialog, Dialog, EmptyState, Field, Input, Page, PageHeader, Select, StatCard, Switch, Tabs, toast,
} from '../../core/toolkit';
import {
  approveProposal, bulkReject, bulkVerify, errorCode, fetchMissing, fetchProposals, fetchSubmissions, fetchSummary, fetchWindow,
  rejectProposal, rejectSubmission, remind, saveWindow, verifySubmission,
} from './readingReview.data';
import {
  DECISION_CODES, STALE_CODES, apartmentsCount, batches, correctionBody, cursorAfterVerify, formatIndex, isPending,
  monthChoices, ocrDiffers, readingsCount, rejectedToast, runCleanRounds, verifiedToast, windowBody,
  windowRowsValid, type WindowForm,
} from './readingReview.logic';
import './readingReview.css';

type Row = Record<string, unknown>;
type SectionKey = 'queue' | 'missing' | 'proposals' | 'window';
const MONTHS = ['ianuarie', 'februarie', 'martie', 'aprilie', 'mai', 'iunie', 'iulie', 'august', 'septembrie', 'octombrie', 'noiembrie', 'decembrie'];
const n = (v: unknown) => (typeof v === 'number' ? v : Number(v) || 0);
const s = (v: unknown) => (v === null || v === undefined ? '' : String(v));
const place = (r: Row) => [s(r.building), s(r.staircase)].filter(Boolean).join(' · ') || '—';
const STATUS_LABEL: Record<string, string> = { submitted: 'transmisă', in_review: 'în verificare', verified: 'verificată', corrected: 'corectată', rejected: 'respinsă', withdrawn: 'retrasă' };
const STATUS_TONE: Record<string, 'warn' | 'ok' | 'danger' | 'neutral'> = { submitted: 'warn', in_review: 'warn', verified: 'ok', corrected: 'ok', rejected: 'danger' };

export default function ReadingReview() {
  const [month, setMonth] = useState('');
  const [summary, setSummary] = useState<Row | null>(null);
  const [section, setSection] = useState<SectionKey>('queue');
  const [status, setStatus] = useState('pending');
  const [anomaly, setAnomaly] = useState('');
  const [search, setSearch] = useState('');
  const [q, setQ] = useState('');
  const [rows, setRows] = useState<Row[]>([]);
  const [total, setTotal] = useState(0);
  const [cursor, setCursor] = useState<string | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<string | null>(null);
  const [correcting, setCorrecting] = useState<{ row: Row; code: string | null; message: string } | null>(null);
  const [rejecting, setRejecting] = useState<Row[] | null>(null);
  const [bulkAsk, setBulkAsk] = useState<'selection' | 'clean' | null>(null);
  const [failures, setFailures] = useState<{ id: string; message: string }[]>([]);
  const seq = useRef(0);

  const monthQuery = useMemo<Record<string, number>>(() => {
    const [y, m] = month.split('-').map(Number);
    return month ? { year: y, month: m } : ({} as Record<string, number>);
  }, [month]);

  const loadSummary = useCallback(() => {
    fetchSummary(monthQuery).then((answer) => {
      setSummary(answer);
      if (!month && answer?.year) setMonth(`${answer.year}-${String(answer.month).padStart(2, '0')}`);
    }, (e) => toast.error(e, 'Nu am putut încărca sumarul'));
  }, [monthQuery, month]);
  useEffect(loadSummary, [loadSummary]);

  useEffect(() => { const t = setTimeout(() => setQ(search.trim()), 300); return () => clearTimeout(t); }, [search]);

  const loadQueue = useCallback(() => {
    if (!month) return;
    const mine = ++seq.current;
    const controller = new AbortController();
    fetchSubmissions({ ...monthQuery, status: status || undefined, anomaly: anomaly || undefined, q: q || undefined, sort: 'anomaly', page: 1 }, controller.signal)
      .then((page) => {
        if (mine !== seq.current) return;
        setRows(page.rows);
        setTotal(page.total);
        setCursor((c) => (c && page.rows.some((r) => s(r.id) === c) ? c : s(page.rows[0]?.id) || null));
      }, (e) => { if (mine === seq.current && !controller.signal.aborted) toast.error(e, 'Nu am putut încărca citirile'); });
    return () => controller.abort();
  }, [month, monthQuery, status, anomaly, q]);
  useEffect(() => { setTicked(new Set()); return loadQueue(); }, [loadQueue]);

  const afterChange = () => { loadSummary(); };

  const applyDecided = (id: string, next: Row) => {
    const nextCursor = cursorAfterVerify(rows.map((r) => ({ id: s(r.id), status: s(r.status) })), id);
    if (status === 'pending') {
      setRows((list) => list.filter((r) => s(r.id) !== id));
      setTotal((t) => Math.max(0, t - 1));
    } else {
      setRows((list) => list.map((r) => (s(r.id) === id ? { ...r, ...next } : r)));
    }
    setCursor(nextCursor);
    afterChange();
  };

  const verify = async (row: Row) => {
    const id = s(row.id);
    if (busy || !isPending(s(row.status))) return;
    setBusy(id);
    try {
      await verifySubmission(id);
      applyDecided(id, { status: 'verified', final_index: row.index_value });
      toast.ok('Citirea a fost verificată');
    } catch (e) {
      const code = errorCode(e);
      if (code && DECISION_CODES.has(code)) {
        toast.warn('Citirea cere o decizie', errorMessage(e));
        setCorrecting({ row, code, message: errorMessage(e) });
      } else {
        toast.error(e, 'Nu am putut verifica citirea');
        if (code && STALE_CODES.has(code)) loadQueue();
      }
    } finally {
      setBusy(null);
    }
  };

  const current = rows.find((r) => s(r.id) === cursor) ?? null;
  const dialogOpen = !!(correcting || rejecting || bulkAsk || failures.length);

  useEffect(() => {
    if (section !== 'queue') return;
    const onKey = (event: KeyboardEvent) => {
      if (dialogOpen || event.ctrlKey || event.altKey || event.metaKey) return;
      const target = event.target as HTMLElement | null;
      if (target && (target.closest('input, textarea, select, [contenteditable="true"]'))) return;
      const at = rows.findIndex((r) => s(r.id) === cursor);
      const key = event.key.toLowerCase();
      if (key === 'j') setCursor(s(rows[Math.min(rows.length - 1, at + 1)]?.id) || null);
      else if (key === 'k') setCursor(s(rows[Math.max(0, at - 1)]?.id) || null);
      else if (!current) return;
      else if (event.key === 'Enter') void verify(current);
      else if (key === 'e' && isPending(s(current.status))) setCorrecting({ row: current, code: null, message: '' });
      else if (key === 'r' && isPending(s(current.status))) setRejecting([current]);
      else if (key === 'x') setTicked((t) => { const next = new Set(t); if (next.has(s(current.id))) next.delete(s(current.id)); else next.add(s(current.id)); return next; });
      else return;
      event.preventDefault();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  });

  useEffect(() => {
    if (cursor) document.querySelector(`[data-row-id="${CSS.escape(cursor)}"]`)?.scrollIntoView({ block: 'nearest' });
  }, [cursor]);

  const runBulk = async (kind: 'selection' | 'clean') => {
    setBulkAsk(null);
    setBusy('bulk');
    const filters = { ...monthQuery, q: q || undefined };
    try {
      let outcome: { verified: number; failed: { id: string; message: string }[] };
      if (kind === 'clean') {
        outcome = await runCleanRounds(() => bulkVerify({ ...filters, only_clean: true }));
      } else {
        outcome = { verified: 0, failed: [] };
        for (const ids of batches([...ticked])) {
          const answer = await bulkVerify({ ...filters, ids });
          outcome.verified += answer.verified;
          outcome.failed.push(...answer.failed);
        }
      }
      toast.ok(verifiedToast(outcome.verified), outcome.failed.length ? `${outcome.failed.length} nu au putut fi verificate.` : 'Sunt acum citiri finale.');
      setFailures(outcome.failed);
    } catch (e) {
      toast.error(e, 'Verificarea în masă s-a oprit');
    } finally {
      setBusy(null);
      setTicked(new Set());
      loadQueue();
      afterChange();
    }
  };

  const monthOptions = monthChoices(new Date()).map((m) => ({ value: `${m.year}-${String(m.month).padStart(2, '0')}`, label: `${MONTHS[m.month - 1]} ${m.year}` }));
  const sum = summary ?? {};
  const tickedPending = rows.filter((r) => ticked.has(s(r.id)) && isPending(s(r.status)));

  return (
    <Page className="rr-page">
      <PageHeader
        title="Verificare citiri"
        subtitle="Indexurile transmise de locatari: verifici, corectezi sau respingi. Citirea verificată devine citire finală."
        actions={<Field label="Luna" inline><Select aria-label="Luna" options={monthOptions} value={month} onChange={setMonth} /></Field>}
      />
      <div className="rr-cards">
        <StatCard label="De verificat" value={n(sum.pending)} hint={`${n(sum.submitted)} transmise · ${n(sum.in_review)} în verificare`} onClick={() => { setSection('queue'); setStatus('pending'); setAnomaly(''); }}
          delta={n(sum.pending) > 0 ? { label: 'în așteptare', tone: 'warn' } : undefined} />
        <StatCard label="Cu anomalii" value={n(sum.anomalies)} hint="cer o privire" onClick={() => { setSection('queue'); setStatus('pending'); setAnomaly('1'); }}
          delta={n(sum.anomalies) > 0 ? { label: 'atenție', tone: 'danger' } : undefined} />
        <StatCard label="Verificate" value={n(sum.verified) + n(sum.corrected)} hint={`${n(sum.corrected)} corectate`} onClick={() => { setSection('queue'); setStatus('verified'); setAnomaly(''); }} />
        <StatCard label="Respinse" value={n(sum.rejected)} onClick={() => { setSection('queue'); setStatus('rejected'); setAnomaly(''); }} />
        <StatCard label="Nu au transmis" value={n(sum.missing_apartments)} hint={`din ${n(sum.apartments_with_meters)} apartamente cu contoare`} onClick={() => setSection('missing')} />
        <StatCard label="Convenții propuse" value={n(sum.proposals_pending)} hint="de decis" onClick={() => setSection('proposals')} />
      </div>
      <Tabs<SectionKey>
        ariaLabel="Secțiuni"
        value={section}
        onChange={setSection}
        tabs={[
          { value: 'queue', label: 'Transmise', count: n(sum.pending) },
          { value: 'missing', label: 'Nu au transmis', count: n(sum.missing_apartments) },
          { value: 'proposals', label: 'Propuneri convenții', count: n(sum.proposals_pending) },
          { value: 'window', label: 'Fereastră și reguli' },
        ]}
      />
      {section === 'queue' && (
        <div className="rr-section">
          <div className="rr-filters">
            <Select aria-label="Stare" value={status} onChange={(v) => { setStatus(v); setCursor(null); }} options={[
              { value: 'pending', label: 'În așteptare' }, { value: '', label: 'Toate stările' }, { value: 'verified', label: 'Verificate' },
              { value: 'corrected', label: 'Corectate' }, { value: 'rejected', label: 'Respinse' }]} />
            <Select aria-label="Anomalii" value={anomaly} onChange={(v) => { setAnomaly(v); setCursor(null); }} options={[
              { value: '', label: 'Cu și fără anomalii' }, { value: '1', label: 'Doar cu anomalii' }, { value: '0', label: 'Fără anomalii' }]} />
            <Input aria-label="Caută" placeholder="Caută apartament, contor…" value={search} onChange={(e) => setSearch(e.target.value)} />
            <span className="rr-grow" />
            {tickedPending.length > 0 && <Button disabled={!!busy} onClick={() => setBulkAsk('selection')}>{`Verifică selecția (${tickedPending.length})`}</Button>}
            {tickedPending.length > 0 && <Button variant="ghost" disabled={!!busy} onClick={() => setRejecting(tickedPending)}>Respinge cu motiv…</Button>}
            <Button disabled={!!busy || n(sum.clean_pending) === 0} onClick={() => setBulkAsk('clean')}>
              {`Verifică rândurile fără anomalii${!q && !anomaly ? ` (${n(sum.clean_pending)})` : ''}`}
            </Button>
          </div>
          <p className="rr-hint">J, K rând · Enter verifică · E corectează · R respinge · X bifează · {readingsCount(total)}</p>
          {rows.length === 0 ? (
            status === 'pending'
              ? <EmptyState title="Nimic de verificat" description="Nu sunt citiri în așteptare pentru luna aleasă și filtrele curente." />
              : <EmptyState title="Niciun rezultat" description="Schimbă filtrele sau luna." />
          ) : (
            <div className="rr-table-wrap">
              <table className="rr-table">
                <thead><tr><th /><th>Apartament</th><th>Contor</th><th>Index propus</th><th>Anterior</th><th>Consum</th><th>Stare</th><th>Semnale</th><th>Trimis</th><th /></tr></thead>
                <tbody>
                  {rows.map((r) => {
                    const id = s(r.id);
                    const flags = Array.isArray(r.flags) ? (r.flags as Row[]).map((f) => s(f?.message)) : [];
                    const pending = isPending(s(r.status));
                    return (
                      <tr key={id} data-row-id={id} className={id === cursor ? 'rr-current' : undefined} onClick={() => setCursor(id)}>
                        <td><input type="checkbox" aria-label={`Bifează Ap. ${s(r.apartment_number)}`} checked={ticked.has(id)} onChange={() => setTicked((t) => { const x = new Set(t); if (x.has(id)) x.delete(id); else x.add(id); return x; })} /></td>
                        <td><strong>Ap. {s(r.apartment_number)}</strong><div className="rr-dim">{place(r)}</div></td>
                        <td>{s(r.utility) || '—'}<div className="rr-dim">{s((r.meter as Row)?.serial_number) || s((r.meter as Row)?.name)}</div></td>
                        <td className="rr-num">{formatIndex(n(r.index_value))}{r.ocr_value != null && <div className={ocrDiffers(n(r.index_value), n(r.ocr_value)) ? 'rr-warn' : 'rr-dim'}>OCR {formatIndex(n(r.ocr_value))}</div>}{!r.image_url && <div className="rr-dim">fără poză</div>}</td>
                        <td className="rr-num">{formatIndex(r.previous_index as number | null)}</td>
                        <td className="rr-num">{formatIndex(r.consumption as number | null)} {s(r.unit)}</td>
                        <td><Badge tone={STATUS_TONE[s(r.status)] ?? 'neutral'}>{STATUS_LABEL[s(r.status)] ?? s(r.status)}</Badge>{r.auto_accepted ? <div className="rr-dim">acceptat automat</div> : null}</td>
                        <td title={[...flags, ...(r.rejection_reason ? [`Respins: ${s(r.rejection_reason)}`] : [])].join('\n')}>
                          {r.status === 'rejected' ? <><Badge tone="danger">respins</Badge><div className="rr-dim">{s(r.rejection_reason)}</div></>
                            : flags.length ? <><Badge tone="warn">{flags.length === 1 ? '1 semnal' : `${flags.length} semnale`}</Badge><div className="rr-dim">{flags[0]}</div></> : '—'}
                        </td>
                        <td>{s(r.created_at).slice(0, 10).split('-').reverse().join('.')}<div className="rr-dim">{s(r.submitter)}</div></td>
                        <td className="rr-actions">{pending && <>
                          <Button size="sm" disabled={busy === id} onClick={() => void verify(r)}>Verifică</Button>
                          <Button size="sm" variant="ghost" onClick={() => setCorrecting({ row: r, code: null, message: '' })}>Corectează</Button>
                          <Button size="sm" variant="ghost" onClick={() => setRejecting([r])}>Respinge</Button>
                        </>}</td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
      {section === 'missing' && <MissingSection monthQuery={monthQuery} month={month} onChange={afterChange} />}
      {section === 'proposals' && <ProposalsSection onChange={afterChange} />}
      {section === 'window' && <WindowSection />}

      {correcting && (
        <CorrectionDialog state={correcting} onClose={() => setCorrecting(null)} onDone={(row, changed, finalIndex) => {
          setCorrecting(null);
          applyDecided(s(row.id), { status: changed ? 'corrected' : 'verified', final_index: finalIndex });
          toast.ok(changed ? 'Citirea a fost corectată și înregistrată' : 'Citirea a fost verificată');
        }} />
      )}
      {rejecting && (
        <RejectDialog rows={rejecting} onClose={() => setRejecting(null)} onDone={(ids, reason) => {
          setRejecting(null);
          setTicked(new Set());
          if (status === 'pending') { setRows((l) => l.filter((r) => !ids.includes(s(r.id)))); setTotal((t) => Math.max(0, t - ids.length)); }
          else setRows((l) => l.map((r) => (ids.includes(s(r.id)) ? { ...r, status: 'rejected', rejection_reason: reason } : r)));
          toast.ok(ids.length === 1 ? 'Citirea a fost respinsă' : rejectedToast(ids.length), 'Locatarul vede motivul și poate retransmite.');
          afterChange();
        }} />
      )}
      <ConfirmDialog
        open={bulkAsk !== null}
        title={bulkAsk === 'selection' ? `Verifici ${readingsCount(tickedPending.length)}?` : 'Verifici toate rândurile fără anomalii?'}
        message={bulkAsk === 'selection'
          ? 'Citirile bifate devin citiri finale, prin aceleași reguli ca la introducerea manuală. Cele care nu trec regulile rămân în coadă.'
          : `${summary ? readingsCount(n(sum.clean_pending)) : 'Toate'} fără semnale și fără cerere de resetare devin citiri finale (valabile la facturare). Lunile închise sunt refuzate.`}
        confirmLabel="Verifică"
        busy={busy === 'bulk'}
        onConfirm={() => bulkAsk && void runBulk(bulkAsk)}
        onClose={() => setBulkAsk(null)}
      />
      <Dialog open={failures.length > 0} onClose={() => setFailures([])} title="Unele citiri au rămas în coadă" footer={<Button onClick={() => setFailures([])}>Am înțeles</Button>}>
        <ul className="rr-failures">{failures.map((f) => <li key={f.id}>• {f.message}</li>)}</ul>
      </Dialog>
    </Page>
  );
}

function CorrectionDialog({ state, onClose, onDone }: { state: { row: Row; code: string | null; message: string }; onClose: () => void; onDone: (row: Row, changed: boolean, finalIndex: number) => void }) {
  const { row } = state;
  const written = n(row.index_value);
  const [finalIndex, setFinalIndex] = useState(formatIndex(written));
  const [reason, setReason] = useState('');
  const [reset, setReset] = useState(!!row.is_reset);
  const [confirmJump, setConfirmJump] = useState(false);
  const [code, setCode] = useState(state.code);
  const [error, setError] = useState(state.message);
  const [fieldError, setFieldError] = useState<{ field: string; message: string } | null>(null);
  const [busy, setBusy] = useState(false);
  const check = correctionBody(written, { finalIndex, reason, reset, confirmJump });
  const changed = check.ok && check.changed;
  const submit = async () => {
    if (busy) return;
    if (!check.ok) { setFieldError({ field: check.field, message: check.message }); return; }
    setFieldError(null);
    setBusy(true);
    try {
      await verifySubmission(s(row.id), check.body);
      onDone(row, check.changed, check.changed ? Number(check.body.index_value) : written);
    } catch (e) {
      setCode(errorCode(e));
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onClose={onClose} title="Verifică și corectează" subtitle={`Ap. ${s(row.apartment_number)} · ${s(row.utility) || 'Contor'} · index anterior ${formatIndex(row.previous_index as number | null)}`} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" disabled={busy} onClick={() => void submit()}>{changed ? 'Corectează și înregistrează' : 'Verifică și înregistrează'}</Button></>}>
      <p>Locatarul a scris {formatIndex(written)}{row.ocr_value != null ? `; din poză s-a citit ${formatIndex(n(row.ocr_value))}` : ''}.</p>
      <Field label={`Index final (${s(row.unit)})`} error={fieldError?.field === 'finalIndex' ? fieldError.message : undefined}>
        <Input numeric value={finalIndex} onChange={(e) => setFinalIndex(e.target.value)} />
      </Field>
      {changed && (
        <Field label="Motivul corecției *" error={fieldError?.field === 'reason' ? fieldError.message : undefined}>
          <Input placeholder="ex. cifră citită greșit din poză" value={reason} onChange={(e) => setReason(e.target.value)} />
        </Field>
      )}
      <Switch checked={reset} onChange={setReset} label="Contor resetat / înlocuit" />
      {code === 'jump_large' && <Switch checked={confirmJump} onChange={setConfirmJump} label="Confirm consumul neobișnuit de mare" />}
      {error && <p className="rr-error" role="alert">{error}</p>}
    </Dialog>
  );
}

function RejectDialog({ rows, onClose, onDone }: { rows: Row[]; onClose: () => void; onDone: (ids: string[], reason: string) => void }) {
  const [reason, setReason] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy) return;
    const text = reason.trim();
    if (text.length < 3) { setError('Scrie motivul (cel puțin 3 caractere).'); return; }
    setBusy(true);
    try {
      const ids = rows.map((r) => s(r.id));
      if (ids.length === 1) await rejectSubmission(ids[0], text);
      else await bulkReject(ids, text);
      onDone(ids, text);
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onClose={onClose} tone="danger" title={rows.length === 1 ? 'Respinge citirea' : `Respinge ${readingsCount(rows.length)}`} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" variant="danger" disabled={busy} onClick={() => void submit()}>Respinge</Button></>}>
      <Field label="Motiv" error={error || undefined}>
        <Input placeholder="Motivul (ex. poza nu arată contorul)" value={reason} onChange={(e) => setReason(e.target.value)} />
      </Field>
    </Dialog>
  );
}

function MissingSection({ monthQuery, month, onChange }: { monthQuery: Record<string, number>; month: string; onChange: () => void }) {
  const [rows, setRows] = useState<Row[]>([]);
  const [total, setTotal] = useState(0);
  const [ask, setAsk] = useState(false);
  const [busy, setBusy] = useState(false);
  useEffect(() => {
    if (!month) return;
    const c = new AbortController();
    fetchMissing({ ...monthQuery, page: 1 }, c.signal).then((p) => { setRows(p.rows); setTotal(p.total); }, (e) => { if (!c.signal.aborted) toast.error(e, 'Nu am putut încărca apartamentele'); });
    return () => c.abort();
  }, [month, monthQuery]);
  const send = async () => {
    setBusy(true);
    try {
      const queued = await remind({ all_missing: true, ...monthQuery });
      toast.ok('Mementoul e în coadă', `${apartmentsCount(queued)}; locatarii cu cont primesc notificare în aplicație și e-mail.`);
      setAsk(false);
      onChange();
    } catch (e) {
      toast.error(e, 'Nu am putut pune mementoul în coadă');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="rr-section">
      <div className="rr-filters"><span className="rr-grow" /><Button disabled={total === 0} onClick={() => setAsk(true)}>{`Trimite memento tuturor (${total})`}</Button></div>
      <p className="rr-hint">Mementourile se trimit în coadă (în aplicație și e-mail).</p>
      {rows.length === 0 ? <EmptyState title="Toate apartamentele au transmis" description="Nu lipsește niciun index pentru luna aleasă și filtrele curente." /> : (
        <div className="rr-table-wrap"><table className="rr-table">
          <thead><tr><th>Apartament</th><th>Bloc · Scară</th><th>Locatar</th><th>Lipsesc</th><th>Cont</th></tr></thead>
          <tbody>{rows.map((r, i) => (
            <tr key={s(r.id) || i}>
              <td>Ap. {s(r.number)}</td><td>{place(r)}</td><td>{s(r.owner) || '—'}</td>
              <td>{(Array.isArray(r.missing_utilities) ? r.missing_utilities : []).map((u) => <Badge key={s(u)} tone="warn">{s(u)}</Badge>)}</td>
              <td>{r.has_account ? <Badge tone="ok">poate primi memento</Badge> : <span className="rr-dim">fără cont</span>}</td>
            </tr>))}</tbody>
        </table></div>
      )}
      <ConfirmDialog open={ask} title={`Trimiți memento tuturor (${total})?`} busy={busy} confirmLabel="Pune în coadă" onConfirm={() => void send()} onClose={() => setAsk(false)}
        message="Locatarii cu cont primesc o notificare în aplicație și un e-mail care îi trimite la „Transmite indexul”. Mementoul se pune în coadă și nu blochează ecranul." />
    </div>
  );
}

const RULES: Record<string, string> = { fixed: 'cantitate fixă', per_person: 'pe persoană', average: 'media lunilor anterioare', avg_6m: 'media lunilor anterioare', copy_previous: 'ca luna trecută' };

function ProposalsSection({ onChange }: { onChange: () => void }) {
  const [filter, setFilter] = useState('pending');
  const [rows, setRows] = useState<Row[]>([]);
  const [deciding, setDeciding] = useState<{ row: Row; approve: boolean } | null>(null);
  const [reload, setReload] = useState(0);
  useEffect(() => {
    const c = new AbortController();
    fetchProposals({ status: filter, page: 1 }, c.signal).then((p) => setRows(p.rows), (e) => { if (!c.signal.aborted) toast.error(e, 'Nu am putut încărca propunerile'); });
    return () => c.abort();
  }, [filter, reload]);
  return (
    <div className="rr-section">
      <div className="rr-filters">
        <Button variant={filter === 'pending' ? 'primary' : 'ghost'} onClick={() => setFilter('pending')}>În așteptare</Button>
        <Button variant={filter === 'all' ? 'primary' : 'ghost'} onClick={() => setFilter('all')}>Toate</Button>
      </div>
      <p className="rr-hint">Convențiile de consum trebuie hotărâte de adunarea generală (AGA) sau prevăzute în regulamentul intern. Aprobarea consemnează baza deciziei (hotărârea AGA / articolul din regulament) și pe cine a aprobat.</p>
      {rows.length === 0 ? <EmptyState title="Nicio propunere" description="Când un locatar propune o convenție de consum, apare aici." /> : rows.map((r) => (
        <div key={s(r.id)} className="rr-proposal">
          <div>
            <strong>Ap. {s(r.apartment_number)}</strong> <span className="rr-dim">{place(r)}</span>
            <div>{s(r.utility)} · {RULES[s(r.rule_type)] ?? s(r.rule_type)}{r.monthly_value != null ? ` ${formatIndex(n(r.monthly_value))} ${s(r.unit)}` : ''}{r.per_person_value != null ? ` ${formatIndex(n(r.per_person_value))} ${s(r.unit)}` : ''}</div>
            <div className="rr-dim">din {s(r.valid_from)} {r.valid_until ? `până la ${s(r.valid_until)}` : 'fără dată de sfârșit'} · cerută de {s(r.requester) || 'locatar'} pe {s(r.created_at).slice(0, 10).split('-').reverse().join('.')}</div>
            {r.reason ? <div>Motiv: {s(r.reason)}</div> : null}
            {r.decision_note ? <div>Decizie: {s(r.decision_note)}</div> : null}
          </div>
          <div className="rr-proposal-actions">
            <Badge tone={r.status === 'pending' ? 'info' : r.status === 'approved' ? 'ok' : 'neutral'}>{s(r.status)}</Badge>
            {r.status === 'pending' && <><Button size="sm" onClick={() => setDeciding({ row: r, approve: true })}>Aprobă</Button><Button size="sm" variant="ghost" onClick={() => setDeciding({ row: r, approve: false })}>Respinge</Button></>}
          </div>
        </div>
      ))}
      {deciding && <DecisionDialog {...deciding} onClose={() => setDeciding(null)} onDone={() => { setDeciding(null); setReload((x) => x + 1); onChange(); }} />}
    </div>
  );
}

function DecisionDialog({ row, approve, onClose, onDone }: { row: Row; approve: boolean; onClose: () => void; onDone: () => void }) {
  const [text, setText] = useState('');
  const [note, setNote] = useState('');
  const [error, setError] = useState('');
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    if (busy) return;
    if (text.trim().length < 3) { setError(approve ? 'Scrie baza deciziei (cel puțin 3 caractere).' : 'Scrie motivul (cel puțin 3 caractere).'); return; }
    setBusy(true);
    try {
      if (approve) { await approveProposal(s(row.id), text.trim(), note); toast.ok('Propunerea a fost aprobată', 'Convenția a fost creată; locatarul vede decizia.'); }
      else { await rejectProposal(s(row.id), text.trim()); toast.ok('Propunerea a fost respinsă'); }
      onDone();
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setBusy(false);
    }
  };
  return (
    <Dialog open onClose={onClose} tone={approve ? 'neutral' : 'danger'} title={approve ? 'Aprobă convenția' : 'Respinge propunerea'} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" variant={approve ? 'primary' : 'danger'} disabled={busy} onClick={() => void submit()}>{approve ? 'Aprobă și creează' : 'Respinge'}</Button></>}>
      <Field label={approve ? 'Baza deciziei *' : 'Motiv'} error={error || undefined}>
        <Input placeholder={approve ? 'Hotărârea AGA nr. … / Regulament intern art. …' : 'Motivul respingerii'} value={text} onChange={(e) => setText(e.target.value)} />
      </Field>
      {approve && <Field label="Observație (opțional)"><Input value={note} onChange={(e) => setNote(e.target.value)} /></Field>}
      {approve && <p className="rr-hint">Convenția intră în vigoare din luna propusă; cere verificarea AGA / regulamentului.</p>}
    </Dialog>
  );
}

function WindowSection() {
  const [data, setData] = useState<Row | null>(null);
  const [form, setForm] = useState<WindowForm | null>(null);
  const [errors, setErrors] = useState<Record<string, string>>({});
  const [busy, setBusy] = useState(false);
  const utilities = useMemo(() => (Array.isArray(data?.utilities) ? (data!.utilities as Row[]) : []), [data]);
  const rowsFor = useCallback((mode: string, periods: Row, d: Row) => {
    const day = (p: unknown, k: string, dflt: unknown) => s((p as Row | undefined)?.[k] ?? dflt);
    if (mode === 'per_type') return utilities.map((u) => ({ key: s(u.slug), label: s(u.name), start: day(periods[s(u.slug)] ?? periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods[s(u.slug)] ?? periods.all, 'end_day', d.default_end_day ?? 31) }));
    return [{ key: 'all', label: 'Toate contoarele', start: day(periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods.all, 'end_day', d.default_end_day ?? 31) }];
  }, [utilities]);
  const fill = (d: Row) => {
    setData(d);
    const portal = (d.portal ?? {}) as Row;
    const periods = (d.periods ?? {}) as Row;
    const mode = d.mode === 'per_type' ? 'per_type' : 'all';
    const us = Array.isArray(d.utilities) ? (d.utilities as Row[]) : [];
    const day = (p: unknown, k: string, dflt: unknown) => s((p as Row | undefined)?.[k] ?? dflt);
    const rows = mode === 'per_type'
      ? us.map((u) => ({ key: s(u.slug), label: s(u.name), start: day(periods[s(u.slug)] ?? periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods[s(u.slug)] ?? periods.all, 'end_day', d.default_end_day ?? 31) }))
      : [{ key: 'all', label: 'Toate contoarele', start: day(periods.all, 'start_day', d.default_start_day ?? 1), end: day(periods.all, 'end_day', d.default_end_day ?? 31) }];
    setForm({ mode, rows, autoAccept: !!portal.auto_accept_within_tolerance, tolerance: s(portal.auto_accept_tolerance ?? 0).replace('.', ','), reminders: !!portal.reminders_enabled, reminderDays: s(portal.reminder_days_before_close ?? 2) });
  };
  useEffect(() => {
    const c = new AbortController();
    fetchWindow(c.signal).then(fill, (e) => { if (!c.signal.aborted) toast.error(e, 'Nu am putut încărca fereastra'); });
    return () => c.abort();
  }, []);
  if (!form || !data) return <div className="rr-section"><p className="rr-hint">Se încarcă…</p></div>;
  const win = (data.window ?? {}) as Row;
  const setRow = (key: string, field: 'start' | 'end', value: string) => setForm({ ...form, rows: form.rows.map((r) => (r.key === key ? { ...r, [field]: value } : r)) });
  const setMode = (mode: 'all' | 'per_type') => setForm({ ...form, mode, rows: rowsFor(mode, (data.periods ?? {}) as Row, data) });
  const save = async () => {
    const check = windowBody(form);
    if (!check.ok) { setErrors(check.errors); return; }
    setErrors({});
    setBusy(true);
    try {
      const answer = await saveWindow(check.body);
      toast.ok('Fereastra de transmitere a fost salvată');
      if (answer && typeof answer === 'object') fill(answer);
    } catch (e) {
      toast.error(e, errorMessage(e) || 'Nu am putut salva.');
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="rr-section rr-window">
      <h3>Când pot transmite locatarii indexul</h3>
      <p className="rr-hint">{data.configured ? s(win.message) : 'Fără fereastră, locatarii pot transmite oricând. De obicei se alege o săptămână pe lună (de exemplu 1–7); în afara ferestrei locatarii văd istoricul și data următoarei deschideri. Administratorul poate introduce oricând citiri.'}</p>
      <div className="rr-filters">
        <Button variant={form.mode === 'all' ? 'primary' : 'ghost'} onClick={() => setMode('all')}>Aceeași pentru toate</Button>
        <Button variant={form.mode === 'per_type' ? 'primary' : 'ghost'} onClick={() => setMode('per_type')}>Pe utilitate</Button>
        <span className="rr-grow" />
        <Button variant="ghost" onClick={() => setForm({ ...form, mode: 'all', rows: [{ key: 'all', label: 'Toate contoarele', start: '1', end: '7' }] })}>O săptămână (1–7)</Button>
        <Button variant="ghost" onClick={() => setForm({ ...form, mode: 'all', rows: [{ key: 'all', label: 'Toate contoarele', start: '25', end: '31' }] })}>Sfârșit de lună (25–31)</Button>
      </div>
      {form.rows.map((r) => (
        <div key={r.key} className="rr-window-row">
          <span className="rr-window-label">{r.label}</span>
          <Input aria-label={`${r.label}: ziua de început`} numeric width={64} value={r.start} invalid={!!errors[`${r.key}.start`] || (r.start !== '' && !windowRowsValid([{ ...r, end: '1' }]))} onChange={(e) => setRow(r.key, 'start', e.target.value)} />
          <span>→</span>
          <Input aria-label={`${r.label}: ziua de sfârșit`} numeric width={64} value={r.end} invalid={!!errors[`${r.key}.end`] || (r.end !== '' && !windowRowsValid([{ ...r, start: '1' }]))} onChange={(e) => setRow(r.key, 'end', e.target.value)} />
          <span>ale lunii</span>
        </div>
      ))}
      <p className="rr-hint">Fereastra de acum: {win.open ? `deschisă până pe ${s(win.closes_on).split('-').reverse().join('.')}` : `închisă; se deschide pe ${s(win.next_open_date).split('-').reverse().join('.')}`}.</p>
      <h3>Acceptare automată</h3>
      <Switch checked={form.autoAccept} onChange={(v) => setForm({ ...form, autoAccept: v })} label="Acceptă automat citirile care trec toate regulile" />
      {form.autoAccept && <Field label="Toleranța dintre index și poză (unități)" hint="0 = trebuie să fie identice." error={errors.tolerance}><Input numeric width={120} value={form.tolerance} onChange={(e) => setForm({ ...form, tolerance: e.target.value })} /></Field>}
      <h3>Mementouri</h3>
      <Switch checked={form.reminders} onChange={(v) => setForm({ ...form, reminders: v })} label="Trimite automat mementouri" />
      {form.reminders && <Field label="Zile înainte de închidere" error={errors.reminderDays}><Input numeric width={120} value={form.reminderDays} onChange={(e) => setForm({ ...form, reminderDays: e.target.value })} /></Field>}
      <div><Button disabled={busy || !windowRowsValid(form.rows)} onClick={() => void save()}>Salvează</Button></div>
    </div>
  );
}
