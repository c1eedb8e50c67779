// "Propuneri convenții": residents' proposals of a consumption convention, approved on the basis of
// a general assembly decision or the internal rules (which creates the convention) or rejected.
import { useCallback, useEffect, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { formatDate } from '../../core/format';
import { Badge, Button, Dialog, EmptyState, Field, Input, SkeletonCards, toast } from '../../core/toolkit';
import { approveProposal, fetchProposals, rejectProposal } from './readingReview.data';
import { appendPage, proposalRule, proposalStatus } from './readingReview.logic';
import { s, type Row } from './ReviewDialogs';
import { useEndSentinel } from './useEndSentinel';

const place = (r: Row) => [s(r.building), s(r.staircase)].filter(Boolean).join(' · ');

export function ProposalsSection({ onChange }: { onChange: () => void }) {
  const [filter, setFilter] = useState<'pending' | 'all'>('pending');
  const [rows, setRows] = useState<Row[]>([]);
  const [paging, setPaging] = useState({ page: 0, lastPage: 0 });
  const [loading, setLoading] = useState(true);
  const [deciding, setDeciding] = useState<{ row: Row; approve: boolean } | null>(null);
  const [reload, setReload] = useState(0);
  const seq = useRef(0);
  const moreBusy = useRef(false);

  useEffect(() => {
    const mine = ++seq.current;
    const c = new AbortController();
    setLoading(true);
    fetchProposals({ status: filter, page: 1 }, c.signal).then((p) => {
      if (mine !== seq.current) return;
      setRows(p.rows);
      setPaging({ page: p.page, lastPage: p.lastPage });
      setLoading(false);
    }, (e) => { if (mine === seq.current && !c.signal.aborted) { setLoading(false); toast.error(e, 'Nu am putut încărca propunerile'); } });
    return () => c.abort();
  }, [filter, reload]);

  const loadNext = useCallback(() => {
    if (loading || moreBusy.current || paging.page >= paging.lastPage) return;
    const mine = seq.current;
    moreBusy.current = true;
    fetchProposals({ status: filter, page: paging.page + 1 }).then((p) => {
      if (mine !== seq.current) return;
      setRows((list) => appendPage(list, p.rows));
      setPaging({ page: p.page, lastPage: p.lastPage });
    }, (e) => { if (mine === seq.current) toast.error(e, 'Nu am putut încărca propunerile'); }).finally(() => { moreBusy.current = false; });
  }, [loading, paging, filter]);
  const sentinel = useEndSentinel(loadNext, rows.length);

  return (
    <div className="rr-section">
      <div className="rr-filters" role="group" aria-label="Propuneri">
        <Button variant={filter === 'pending' ? 'primary' : 'ghost'} aria-pressed={filter === 'pending'} onClick={() => setFilter('pending')}>În așteptare</Button>
        <Button variant={filter === 'all' ? 'primary' : 'ghost'} aria-pressed={filter === 'all'} onClick={() => setFilter('all')}>Toate</Button>
      </div>
      <p className="rr-hint">Convențiile de consum trebuie hotărâte de adunarea generală (AGA) sau prevăzute în regulamentul intern. Aprobarea consemnează baza deciziei (hotărârea AGA / articolul din regulament) și pe cine a aprobat.</p>
      {loading && rows.length === 0 ? <SkeletonCards count={2} /> : rows.length === 0 ? <EmptyState title="Nicio propunere" description="Când un locatar propune o convenție de consum, apare aici." /> : (
        <ul className="rr-proposals" aria-label="Propuneri de convenții">
          {rows.map((r) => {
            const status = proposalStatus(r.status);
            return (
              <li key={s(r.id)} className="rr-proposal">
                <div className="rr-proposal-main">
                  <div><strong>Ap. {s(r.apartment_number)}</strong>{place(r) ? <span className="rr-dim"> · {place(r)}</span> : null}</div>
                  <div>{s(r.utility) || 'Contor'} · {proposalRule(r)}</div>
                  <div className="rr-dim">
                    din {formatDate(s(r.valid_from))} {r.valid_until ? `până la ${formatDate(s(r.valid_until))}` : 'fără dată de sfârșit'} · cerută de {s(r.requester) || 'locatar'} pe {formatDate(s(r.created_at))}
                  </div>
                  {r.reason ? <div>Motiv: {s(r.reason)}</div> : null}
                  {r.decision_note ? <div>Decizie: {s(r.decision_note)}</div> : null}
                </div>
                <div className="rr-proposal-actions">
                  <Badge tone={status.tone}>{status.label}</Badge>
                  {r.status === 'pending' && <>
                    <Button size="sm" onClick={() => setDeciding({ row: r, approve: true })}>Aprobă</Button>
                    <Button size="sm" variant="ghost" onClick={() => setDeciding({ row: r, approve: false })}>Respinge</Button>
                  </>}
                </div>
              </li>
            );
          })}
        </ul>
      )}
      <div ref={sentinel} className="rr-sentinel" />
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
    setError('');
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
    <Dialog open onClose={onClose} tone={approve ? 'neutral' : 'danger'} title={approve ? 'Aprobă convenția' : 'Respinge propunerea'}
      subtitle={`Ap. ${s(row.apartment_number)} · ${s(row.utility) || 'Contor'} · ${proposalRule(row)}`} onSubmit={() => void submit()}
      footer={<><Button variant="ghost" onClick={onClose}>Renunță</Button><Button type="submit" variant={approve ? 'primary' : 'danger'} loading={busy} disabled={busy}>{approve ? 'Aprobă și creează' : 'Respinge'}</Button></>}>
      <Field label={approve ? 'Baza deciziei *' : 'Motiv'} error={error || undefined}>
        <Input placeholder={approve ? 'Hotărârea AGA nr. … / Regulament intern art. …' : 'Motivul respingerii'} value={text} onChange={(e) => setText(e.target.value)} />
      </Field>
      {approve && <Field label="Observație (opțional)"><Input value={note} onChange={(e) => setNote(e.target.value)} /></Field>}
      {approve && <p className="rr-hint">Convenția intră în vigoare din luna propusă; cere verificarea AGA / regulamentului.</p>}
    </Dialog>
  );
}
