// "Nu au transmis": the apartments with meters that sent no index for the month, reminders to the
// ticked ones or to all, and a consumption convention for the ticked ones.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Badge, Button, ConfirmDialog, EmptyState, Input, Select, SkeletonTable, toast } from '../../core/toolkit';
import { fetchSheetApartments, fetchUtilityOptions, type UtilityOption } from '../_conventions-shared/conventions.data';
import type { SheetApartment } from '../_conventions-shared/conventions.logic';
import { ConventionSheet } from '../_conventions-shared/ConventionSheet';
import { fetchMissing, remind } from './readingReview.data';
import { apartmentsCount, appendPage, remindQuestion } from './readingReview.logic';
import { s, type Row } from './ReviewDialogs';
import { useEndSentinel } from './useEndSentinel';

const place = (r: Row) => [s(r.building), s(r.staircase)].filter(Boolean).join(' · ') || '—';
const options = (list: unknown) => (Array.isArray(list) ? (list as Row[]) : []);

export function MissingSection({ monthQuery, month, summary, onChange }: { monthQuery: Record<string, number>; month: string; summary: Row | null; onChange: () => void }) {
  const [buildingId, setBuildingId] = useState('');
  const [staircaseId, setStaircaseId] = useState('');
  const [search, setSearch] = useState('');
  const [q, setQ] = useState('');
  const [rows, setRows] = useState<Row[]>([]);
  const [paging, setPaging] = useState({ page: 0, lastPage: 0, total: 0 });
  const [loading, setLoading] = useState(true);
  const [ticked, setTicked] = useState<ReadonlySet<string>>(new Set());
  const [ask, setAsk] = useState<'selection' | 'all' | null>(null);
  const [busy, setBusy] = useState(false);
  const [opening, setOpening] = useState(false);
  const [sheet, setSheet] = useState<{ apartments: SheetApartment[]; utilities: UtilityOption[]; ids: string[] } | null>(null);
  const [reload, setReload] = useState(0);
  const seq = useRef(0);
  const moreBusy = useRef(false);

  useEffect(() => { const t = setTimeout(() => setQ(search.trim()), 300); return () => clearTimeout(t); }, [search]);

  const query = useCallback((page: number) => ({
    ...monthQuery, building_id: buildingId || undefined, staircase_id: staircaseId || undefined, q: q || undefined, page,
  }), [monthQuery, buildingId, staircaseId, q]);

  useEffect(() => {
    if (!month) return undefined;
    const mine = ++seq.current;
    const c = new AbortController();
    setLoading(true);
    setTicked(new Set());
    fetchMissing(query(1), c.signal).then((p) => {
      if (mine !== seq.current) return;
      setRows(p.rows);
      setPaging({ page: p.page, lastPage: p.lastPage, total: p.total });
      setLoading(false);
    }, (e) => { if (mine === seq.current && !c.signal.aborted) { setLoading(false); toast.error(e, 'Nu am putut încărca apartamentele'); } });
    return () => c.abort();
  }, [month, query, reload]);

  const loadNext = useCallback(() => {
    if (loading || moreBusy.current || paging.page >= paging.lastPage) return;
    const mine = seq.current;
    moreBusy.current = true;
    fetchMissing(query(paging.page + 1)).then((p) => {
      if (mine !== seq.current) return;
      setRows((list) => appendPage(list, p.rows));
      setPaging({ page: p.page, lastPage: p.lastPage, total: p.total });
    }, (e) => { if (mine === seq.current) toast.error(e, 'Nu am putut încărca apartamentele'); }).finally(() => { moreBusy.current = false; });
  }, [loading, paging, query]);
  const sentinel = useEndSentinel(loadNext, rows.length);

  const send = async () => {
    if (!ask) return;
    setBusy(true);
    try {
      const body = ask === 'all' ? { all_missing: true, ...monthQuery } : { apartment_ids: [...ticked].map(Number), ...monthQuery };
      const queued = await remind(body);
      toast.ok('Mementoul e în coadă', `${apartmentsCount(queued)}; locatarii cu cont primesc notificare în aplicație și e-mail.`);
      setAsk(null);
      setTicked(new Set());
      onChange();
    } catch (e) {
      toast.error(e, 'Nu am putut pune mementoul în coadă');
    } finally {
      setBusy(false);
    }
  };

  const openConvention = async () => {
    setOpening(true);
    try {
      const [apartments, utilities] = await Promise.all([fetchSheetApartments(), fetchUtilityOptions()]);
      setSheet({ apartments, utilities, ids: [...ticked] });
    } catch (e) {
      toast.error(e, 'Nu am putut încărca apartamentele');
    } finally {
      setOpening(false);
    }
  };

  const toggle = (id: string) => setTicked((t) => { const x = new Set(t); if (x.has(id)) x.delete(id); else x.add(id); return x; });
  const allTicked = rows.length > 0 && rows.every((r) => ticked.has(s(r.id)));
  const filterOptions = ((summary ?? {}).filters ?? {}) as Row;
  const buildings = options(filterOptions.buildings);
  const staircases = options(filterOptions.staircases).filter((x) => !buildingId || s(x.building_id) === buildingId);

  return (
    <div className="rr-section">
      <div className="rr-filters">
        {buildings.length > 1 && <Select aria-label="Bloc" value={buildingId} onChange={(v) => { setBuildingId(v); setStaircaseId(''); }}
          options={[{ value: '', label: 'Toate blocurile' }, ...buildings.map((b) => ({ value: s(b.id), label: s(b.name) }))]} />}
        <Select aria-label="Scară" value={staircaseId} onChange={setStaircaseId}
          options={[{ value: '', label: 'Toate scările' }, ...staircases.map((x) => ({ value: s(x.id), label: buildings.length > 1 ? s(x.name) : `Scara ${s(x.name)}` }))]} />
        <Input aria-label="Număr apartament" placeholder="Număr apartament…" value={search} onChange={(e) => setSearch(e.target.value)} />
        <span className="rr-grow" />
        {ticked.size > 0 && <Button loading={opening} disabled={opening} onClick={() => void openConvention()}>{`Setează convenție (${ticked.size})`}</Button>}
        {ticked.size > 0 && <Button onClick={() => setAsk('selection')}>{`Trimite memento la selecție (${ticked.size})`}</Button>}
        <Button disabled={paging.total === 0} onClick={() => setAsk('all')}>{`Trimite memento tuturor (${paging.total})`}</Button>
      </div>
      <p className="rr-hint">Mementourile se trimit în coadă (în aplicație și e-mail).</p>
      {loading && rows.length === 0 ? <SkeletonTable rows={5} /> : rows.length === 0 ? <EmptyState title="Toate apartamentele au transmis" description="Nu lipsește niciun index pentru luna aleasă și filtrele curente." /> : (
        <div className="rr-table-wrap">
          <table className="rr-table">
            <thead><tr>
              <th><input type="checkbox" aria-label="Bifează toate apartamentele afișate" checked={allTicked} onChange={() => setTicked(allTicked ? new Set() : new Set(rows.map((r) => s(r.id))))} /></th>
              <th>Apartament</th><th>Bloc · Scară</th><th>Locatar</th><th>Lipsesc</th><th>Cont</th>
            </tr></thead>
            <tbody>{rows.map((r, i) => (
              <tr key={s(r.id) || i}>
                <td><input type="checkbox" aria-label={`Bifează Ap. ${s(r.number)}`} checked={ticked.has(s(r.id))} onChange={() => toggle(s(r.id))} /></td>
                <td>Ap. {s(r.number)}</td><td>{place(r)}</td><td>{s(r.owner) || '—'}</td>
                <td><span className="rr-badges">{options(r.missing_utilities).map((u) => <Badge key={s(u)} tone="warn">{s(u)}</Badge>)}</span></td>
                <td>{r.has_account ? <Badge tone="ok">poate primi memento</Badge> : <span className="rr-dim">fără cont</span>}</td>
              </tr>))}</tbody>
          </table>
          <div ref={sentinel} className="rr-sentinel" />
        </div>
      )}
      <ConfirmDialog open={ask !== null} title={ask === 'all' ? `Trimiți memento tuturor (${paging.total})?` : remindQuestion(ticked.size)} busy={busy} confirmLabel="Pune în coadă"
        onConfirm={() => void send()} onClose={() => setAsk(null)}
        message="Locatarii cu cont primesc o notificare în aplicație și un e-mail care îi trimite la „Transmite indexul”. Mementoul se pune în coadă și nu blochează ecranul." />
      {sheet && (
        <ConventionSheet apartments={sheet.apartments} utilities={sheet.utilities} preset={{ apartmentIds: sheet.ids, month }}
          onClose={() => setSheet(null)} onCreated={() => { setSheet(null); setReload((x) => x + 1); onChange(); }} />
      )}
    </div>
  );
}
