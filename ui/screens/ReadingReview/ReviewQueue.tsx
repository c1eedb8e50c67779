// "Transmise": the queue of submitted indexes with its filters, sort and search, read page by page
// as the cursor or the scroll reaches the end; verified, corrected or rejected one by one from the
// keyboard (J, K, Enter, E, R, X) or in bulk.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { Badge, Button, ConfirmDialog, Dialog, EmptyState, Input, Select, SkeletonTable, toast } from '../../core/toolkit';
import { bulkVerify, errorCode, fetchSubmissions, verifySubmission } from './readingReview.data';
import {
  DECISION_CODES, STALE_CODES, activeQueueFilters, appendPage, batches, bulkFilters, cursorAfterVerify, formatIndex, isPending,
  ocrDiffers, queueQuery, readingsCount, rejectedToast, runCleanRounds, signalsOf, stepCursor, verifiedToast, wantsNextPage,
  withFilter, DEFAULT_QUEUE_FILTERS, type QueueFilters,
} from './readingReview.logic';
import { CorrectionDialog, PhotoDialog, RejectDialog, SubmissionPhoto, n, s, type CorrectionState, type Row } from './ReviewDialogs';
import { useEndSentinel } from './useEndSentinel';

const STATUS_LABEL: Record<string, string> = { submitted: 'transmisă', in_review: 'în verificare', verified: 'verificată', corrected: 'corectată', rejected: 'respinsă', withdrawn: 'retrasă' };
const STATUS_TONE: Record<string, 'warn' | 'ok' | 'danger' | 'neutral'> = { submitted: 'warn', in_review: 'warn', verified: 'ok', corrected: 'ok', rejected: 'danger' };
const place = (r: Row) => [s(r.building), s(r.staircase)].filter(Boolean).join(' · ') || '—';
const dateOf = (v: unknown) => s(v).slice(0, 10).split('-').reverse().join('.');
const options = (list: unknown) => (Array.isArray(list) ? (list as Row[]) : []);

export interface ReviewQueueProps {
  monthQuery: Record<string, number>;
  month: string;
  summary: Row | null;
  filters: QueueFilters;
  onFilters: (f: QueueFilters) => void;
  /** Something changed in the queue: the summary is read again after a short pause. */
  onChanged: () => void;
}

export function ReviewQueue({ monthQuery, month, summary, filters, onFilters, onChanged }: ReviewQueueProps) {
  const [search, setSearch] = useState(filters.q);
  const [rows, setRows] = useState<Row[]>([]);
  const [paging, setPaging] = useState({ page: 0, lastPage: 0, total: 0 });
  const [loading, setLoading] = useState(true);
  const [loadingMore, setLoadingMore] = useState(false);
  const [cursor, setCursor] = useState<string | null>(null);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [busy, setBusy] = useState<string | null>(null);
  const [correcting, setCorrecting] = useState<CorrectionState | null>(null);
  const [rejecting, setRejecting] = useState<Row[] | null>(null);
  const [photo, setPhoto] = useState<Row | null>(null);
  const [bulkAsk, setBulkAsk] = useState<'selection' | 'clean' | null>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [failures, setFailures] = useState<{ id: string; message: string }[]>([]);
  const seq = useRef(0);
  const more = useRef<AbortController | null>(null);

  // Search is applied 300 ms after typing stops.
  useEffect(() => {
    const t = setTimeout(() => { if (search.trim() !== filters.q) onFilters({ ...filters, q: search.trim() }); }, 300);
    return () => clearTimeout(t);
  }, [search]); // eslint-disable-line react-hooks/exhaustive-deps

  // A reset or a card elsewhere may clear the search.
  useEffect(() => { if (filters.q !== search.trim()) setSearch(filters.q); }, [filters.q]); // eslint-disable-line react-hooks/exhaustive-deps

  const loadFirst = useCallback(() => {
    if (!month) return undefined;
    const mine = ++seq.current;
    more.current?.abort();
    const controller = new AbortController();
    setLoading(true);
    fetchSubmissions(queueQuery(monthQuery, filters, 1), controller.signal).then((p) => {
      if (mine !== seq.current) return;
      setRows(p.rows);
      setPaging({ page: p.page, lastPage: p.lastPage, total: p.total });
      setCursor((c) => (c && p.rows.some((r) => s(r.id) === c) ? c : s(p.rows[0]?.id) || null));
      setLoading(false);
    }, (e) => {
      if (mine !== seq.current || controller.signal.aborted) return;
      setLoading(false);
      toast.error(e, 'Nu am putut încărca citirile');
    });
    return () => controller.abort();
  }, [month, monthQuery, filters]);

  // A change of filters or month starts again from page 1, without selection or cursor.
  useEffect(() => { setTicked(new Set()); setCursor(null); return loadFirst(); }, [loadFirst]);

  const loadNext = useCallback(() => {
    if (loading || loadingMore || paging.page >= paging.lastPage) return;
    const mine = seq.current;
    const controller = new AbortController();
    more.current = controller;
    setLoadingMore(true);
    fetchSubmissions(queueQuery(monthQuery, filters, paging.page + 1), controller.signal).then((p) => {
      if (mine !== seq.current) return;
      setRows((list) => appendPage(list, p.rows));
      setPaging({ page: p.page, lastPage: p.lastPage, total: p.total });
      setLoadingMore(false);
    }, (e) => {
      if (mine !== seq.current) return;
      setLoadingMore(false);
      if (!controller.signal.aborted) toast.error(e, 'Nu am putut încărca citirile');
    });
  }, [loading, loadingMore, paging, monthQuery, filters]);

  const sentinel = useEndSentinel(loadNext, rows.length);
  const ids = useMemo(() => rows.map((r) => s(r.id)), [rows]);
  const current = rows.find((r) => s(r.id) === cursor) ?? null;

  useEffect(() => {
    const at = cursor ? ids.indexOf(cursor) : -1;
    if (at >= 0 && wantsNextPage(at, ids.length, paging.page, paging.lastPage)) loadNext();
  }, [cursor, ids, paging, loadNext]);

  const applyDecided = (decided: string[], next: Row) => {
    const nextCursor = decided.length === 1 ? cursorAfterVerify(rows.map((r) => ({ id: s(r.id), status: s(r.status) })), decided[0]) : null;
    if (filters.status === 'pending') {
      setRows((list) => list.filter((r) => !decided.includes(s(r.id))));
      setPaging((p) => ({ ...p, total: Math.max(0, p.total - decided.length) }));
    } else {
      setRows((list) => list.map((r) => (decided.includes(s(r.id)) ? { ...r, ...next } : r)));
    }
    if (decided.length === 1) setCursor(nextCursor);
    onChanged();
  };

  const verify = async (row: Row) => {
    const id = s(row.id);
    if (busy || !isPending(s(row.status))) return;
    setBusy(id);
    try {
      await verifySubmission(id);
      applyDecided([id], { status: 'verified', final_index: row.index_value, flags: [] });
      toast.ok('Citirea a fost verificată');
    } catch (e) {
      const code = errorCode(e);
      if (code && DECISION_CODES.has(code)) {
        toast.warn('Citirea cere o decizie', errorMessage(e));
        setCorrecting({ row, code, message: errorMessage(e) });
      } else {
        toast.error(e, 'Nu am putut verifica citirea');
        if (code && STALE_CODES.has(code)) { loadFirst(); onChanged(); }
      }
    } finally {
      setBusy(null);
    }
  };

  const toggle = (id: string) => setTicked((t) => { const x = new Set(t); if (x.has(id)) x.delete(id); else x.add(id); return x; });
  const dialogOpen = !!(correcting || rejecting || bulkAsk || photo || failures.length);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (dialogOpen || event.ctrlKey || event.altKey || event.metaKey || event.defaultPrevented) return;
      const target = event.target as HTMLElement | null;
      if (target?.closest('input, textarea, select, [contenteditable="true"], [role="dialog"], [role="alertdialog"]')) return;
      const key = event.key;
      // Enter on a focused button or link is that control's own.
      if (key === 'Enter' && target?.closest('button, a')) return;
      if (key === 'j' || key === 'J') setCursor((c) => stepCursor(ids, c, 1));
      else if (key === 'k' || key === 'K') setCursor((c) => stepCursor(ids, c, -1));
      else if (!current) return;
      else if (key === 'Enter') void verify(current);
      else if ((key === 'e' || key === 'E') && isPending(s(current.status))) setCorrecting({ row: current, code: null, message: '' });
      else if ((key === 'r' || key === 'R') && isPending(s(current.status))) setRejecting([current]);
      else if (key === 'x' || key === 'X') toggle(s(current.id));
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
    setProgress(0);
    const sent = bulkFilters(monthQuery, filters);
    try {
      let outcome: { verified: number; failed: { id: string; message: string }[] };
      if (kind === 'clean') {
        outcome = await runCleanRounds(() => bulkVerify({ ...sent, only_clean: true }), setProgress);
      } else {
        outcome = { verified: 0, failed: [] };
        const chosen = rows.filter((r) => ticked.has(s(r.id)) && isPending(s(r.status))).map((r) => Number(r.id));
        for (const part of batches(chosen)) {
          const answer = await bulkVerify({ ...sent, ids: part });
          outcome.verified += answer.verified;
          outcome.failed.push(...answer.failed);
          setProgress(outcome.verified);
        }
      }
      toast.ok(verifiedToast(outcome.verified), outcome.failed.length ? `${outcome.failed.length} nu au putut fi verificate.` : 'Sunt acum citiri finale.');
      setFailures(outcome.failed);
    } catch (e) {
      toast.error(e, 'Verificarea în masă s-a oprit');
    } finally {
      setBusy(null);
      setProgress(null);
      setTicked(new Set());
      loadFirst();
      onChanged();
    }
  };

  const sum = summary ?? {};
  const filterOptions = (sum.filters ?? {}) as Row;
  const buildings = options(filterOptions.buildings);
  const staircases = options(filterOptions.staircases).filter((x) => !filters.buildingId || s(x.building_id) === filters.buildingId);
  const utilities = options(filterOptions.utilities);
  const active = activeQueueFilters(filters);
  const tickedPending = rows.filter((r) => ticked.has(s(r.id)) && isPending(s(r.status)));
  const set = (key: keyof QueueFilters, value: string) => onFilters(withFilter(filters, key, value));

  return (
    <div className="rr-section">
      <div className="rr-filters">
        <Select aria-label="Stare" value={filters.status} onChange={(v) => set('status', v)} options={[
          { value: 'pending', label: 'În așteptare' }, { value: '', label: 'Toate stările' }, { value: 'verified', label: 'Verificate' },
          { value: 'corrected', label: 'Corectate' }, { value: 'rejected', label: 'Respinse' }]} />
        {buildings.length > 1 && <Select aria-label="Bloc" value={filters.buildingId} onChange={(v) => set('buildingId', v)}
          options={[{ value: '', label: 'Toate blocurile' }, ...buildings.map((b) => ({ value: s(b.id), label: s(b.name) }))]} />}
        <Select aria-label="Scară" value={filters.staircaseId} onChange={(v) => set('staircaseId', v)}
          options={[{ value: '', label: 'Toate scările' }, ...staircases.map((x) => ({ value: s(x.id), label: buildings.length > 1 ? `${s(x.name)}` : `Scara ${s(x.name)}` }))]} />
        <Select aria-label="Utilitate" value={filters.utilityId} onChange={(v) => set('utilityId', v)}
          options={[{ value: '', label: 'Toate utilitățile' }, ...utilities.map((u) => ({ value: s(u.id), label: s(u.name) }))]} />
        <Select aria-label="Anomalii" value={filters.anomaly} onChange={(v) => set('anomaly', v)} options={[
          { value: '', label: 'Cu și fără anomalii' }, { value: '1', label: 'Doar cu anomalii' }, { value: '0', label: 'Fără anomalii' }]} />
        <Select aria-label="Sortare" value={filters.sort} onChange={(v) => set('sort', v)} options={[
          { value: 'anomaly', label: 'Anomaliile întâi' }, { value: 'apartment', label: 'După apartament' }, { value: 'received', label: 'Cele mai noi' }]} />
        <Input aria-label="Caută" placeholder="Caută apartament, contor…" value={search} onChange={(e) => setSearch(e.target.value)} />
        {active > 0 && <Button variant="ghost" onClick={() => { setSearch(''); onFilters({ ...DEFAULT_QUEUE_FILTERS, sort: filters.sort }); }}>{`Șterge filtrele (${active})`}</Button>}
      </div>
      <div className="rr-filters">
        {tickedPending.length > 0 && <Button disabled={!!busy} onClick={() => setBulkAsk('selection')}>{`Verifică selecția (${tickedPending.length})`}</Button>}
        {tickedPending.length > 0 && <Button variant="ghost" disabled={!!busy} onClick={() => setRejecting(tickedPending)}>Respinge cu motiv…</Button>}
        <Button disabled={!!busy || n(sum.clean_pending) === 0} loading={busy === 'bulk'} onClick={() => setBulkAsk('clean')}>
          {`Verifică rândurile fără anomalii${active === 0 ? ` (${n(sum.clean_pending)})` : ''}`}
        </Button>
        {progress !== null && <span className="rr-dim" role="status">Se verifică… {progress} gata</span>}
        <span className="rr-grow" />
        <span className="rr-dim">{readingsCount(paging.total)}</span>
      </div>
      <p className="rr-hint rr-keys"><kbd>J</kbd>, <kbd>K</kbd> rând · <kbd>Enter</kbd> verifică · <kbd>E</kbd> corectează · <kbd>R</kbd> respinge · <kbd>X</kbd> bifează</p>
      {loading && rows.length === 0 ? <SkeletonTable rows={6} /> : rows.length === 0 ? (
        filters.status === 'pending'
          ? <EmptyState title="Nimic de verificat" description="Nu sunt citiri în așteptare pentru luna aleasă și filtrele curente." />
          : <EmptyState title="Niciun rezultat" description="Schimbă filtrele sau luna." />
      ) : (
        <div className="rr-table-wrap">
          <table className="rr-table">
            <thead><tr><th aria-label="Bifă" /><th>Apartament</th><th>Contor</th><th>Index propus</th><th className="rr-num">Anterior</th><th className="rr-num">Consum</th><th>Stare</th><th>Semnale</th><th>Trimis</th><th aria-label="Acțiuni" /></tr></thead>
            <tbody>
              {rows.map((r) => {
                const id = s(r.id);
                const flags = Array.isArray(r.flags) ? (r.flags as Row[]).map((f) => s(f?.message)) : [];
                const signal = signalsOf(s(r.status), flags, r.rejection_reason ? s(r.rejection_reason) : null);
                const pending = isPending(s(r.status));
                const hasPhoto = !!(r.thumb_url || r.image_url);
                return (
                  <tr key={id} data-row-id={id} className={id === cursor ? 'rr-current' : undefined} aria-current={id === cursor ? 'true' : undefined} onClick={() => setCursor(id)}>
                    <td><input type="checkbox" aria-label={`Bifează Ap. ${s(r.apartment_number)}`} checked={ticked.has(id)} onChange={() => toggle(id)} /></td>
                    <td><strong>Ap. {s(r.apartment_number)}</strong><div className="rr-dim">{place(r)}</div></td>
                    <td>{s(r.utility) || '—'}<div className="rr-dim">{s((r.meter as Row)?.serial_number) || s((r.meter as Row)?.name)}</div></td>
                    <td>
                      <div className="rr-index">
                        {hasPhoto
                          ? <button type="button" className="rr-thumb" title="Vezi poza contorului" aria-label="Vezi poza contorului" onClick={(e) => { e.stopPropagation(); setPhoto(r); }}><SubmissionPhoto row={r} alt="" /></button>
                          : <span className="rr-nophoto">fără poză</span>}
                        <div>
                          <div className="rr-num-text">{formatIndex(r.index_value == null ? null : n(r.index_value))}</div>
                          {r.ocr_value != null && <div className={ocrDiffers(n(r.index_value), n(r.ocr_value)) ? 'rr-warn' : 'rr-dim'}>OCR {formatIndex(n(r.ocr_value))}</div>}
                        </div>
                      </div>
                    </td>
                    <td className="rr-num">{formatIndex(r.previous_index == null ? null : n(r.previous_index))}</td>
                    <td className="rr-num">{formatIndex(r.consumption == null ? null : n(r.consumption))} {s(r.unit)}</td>
                    <td><Badge tone={STATUS_TONE[s(r.status)] ?? 'neutral'}>{STATUS_LABEL[s(r.status)] ?? s(r.status)}</Badge>{r.auto_accepted ? <div className="rr-dim">acceptat automat</div> : null}</td>
                    <td className="rr-signals" title={signal.tooltip || undefined}>
                      {signal.badge ? <Badge tone={signal.tone ?? 'warn'}>{signal.badge}</Badge> : null}
                      <div className={signal.badge ? 'rr-dim rr-clip' : undefined}>{signal.line}</div>
                    </td>
                    <td>{dateOf(r.created_at)}<div className="rr-dim">{s(r.submitter)}</div></td>
                    <td className="rr-actions">{pending && <>
                      <Button size="sm" title="Verifică (Enter)" loading={busy === id} disabled={!!busy} onClick={(e) => { e.stopPropagation(); void verify(r); }}>Verifică</Button>
                      <Button size="sm" variant="ghost" title="Corectează (E)" onClick={(e) => { e.stopPropagation(); setCorrecting({ row: r, code: null, message: '' }); }}>Corectează</Button>
                      <Button size="sm" variant="ghost" title="Respinge (R)" onClick={(e) => { e.stopPropagation(); setRejecting([r]); }}>Respinge</Button>
                    </>}</td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <div ref={sentinel} className="rr-sentinel" />
          {loadingMore && <p className="rr-hint rr-more">Se încarcă…</p>}
        </div>
      )}

      {correcting && (
        <CorrectionDialog state={correcting} onClose={() => setCorrecting(null)} onDone={(row, changed, finalIndex) => {
          setCorrecting(null);
          applyDecided([s(row.id)], { status: changed ? 'corrected' : 'verified', final_index: finalIndex, flags: [] });
          toast.ok(changed ? 'Citirea a fost corectată și înregistrată' : 'Citirea a fost verificată');
        }} />
      )}
      {rejecting && (
        <RejectDialog rows={rejecting} onClose={() => setRejecting(null)} onDone={(decided, reason) => {
          setRejecting(null);
          setTicked(new Set());
          applyDecided(decided, { status: 'rejected', rejection_reason: reason, flags: [] });
          toast.ok(decided.length === 1 ? 'Citirea a fost respinsă' : rejectedToast(decided.length), 'Locatarul vede motivul și poate retransmite.');
        }} />
      )}
      {photo && <PhotoDialog row={photo} onClose={() => setPhoto(null)} />}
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
    </div>
  );
}
