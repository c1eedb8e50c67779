// "Importă persoane": a spreadsheet, a text PDF, a scanned PDF or photos of a paper list read into
// rows, each matched to an apartment of the association, every problem shown before anything is sent,
// then the counts (and, when asked, the residents the list names) sent with retries, a stop and a report.
import { useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { saveBytes } from '../../core/host/files';
import { countWithDe, downloadCsv, formatDateTime, MONTH_NAMES } from '../../core/format';
import { Badge, Button, Checkbox, ConfirmDialog, Field, Input, InlineError, Select, Sheet, toast } from '../../core/toolkit';
import '../_meters-import/readingsImport.css';
import { loadHistory, readDocument, recordHistory, sender, templateWorkbook, type HistoryEntry } from './personImport.data';
import { asScan, ImportFileError, readPhotos, readSource, SOURCE_LABELS, UNREADABLE, type ReadSource, type SourceKind } from './personImport.files';
import {
  apartmentLabel, applyButtonText, columnLetter, confirmationText, COUNT_STATUS, dataRows, detectHeader, endMessage,
  evaluateCounts, evaluatePersons, footerText, indexApartments, ITEM_STATE_LABELS, keepOnly, mapHeader, matchInChunks,
  mergedSources, mergeRows, ocrRows, PERSON_STATUS, personsOfRows, PFIELD_LABELS, PROBLEM_STATUSES, QUALITY_LABELS,
  REPORT_NAME, reportCsv, reviewFigures, sendAll, templateCsv, type CountRow, type CountStatus, type ImportApartment,
  type ImportRow, type ItemResult, type PersonOverride, type PersonRow, type PersonStatus, type PField, type PMapping,
  type Quality, type ReportLine, type RowOverride, type SendItem,
} from './personImport.logic';
import { SourceCheck } from './SourceCheck';
import './personImport.css';

export interface PersonImportWizardProps {
  open: boolean;
  apartments: ImportApartment[];
  year: number;
  month: number;
  years: number[];
  onApplied: () => void;
  onClose: () => void;
}

type Stage = 'file' | 'scan' | 'review' | 'applying' | 'finished';
type Order = 'last-first' | 'first-last';

const COUNT_FIELDS: PField[] = ['apartment', 'building', 'staircase', 'persons'];
const PERSON_FIELDS: PField[] = ['name', 'firstName', 'quality', 'since', 'phone'];

// Long lists are drawn a page at a time; the figures and filters always count every row.
const PAGE_ROWS = 300;

const ocrTone = (c: number) => (c >= 0.9 ? 'ok' : c >= 0.75 ? 'warn' : 'danger');

export function PersonImportWizard(props: PersonImportWizardProps) {
  if (!props.open) return null;
  return <Wizard {...props} />;
}

function Wizard({ apartments, year: initialYear, month: initialMonth, years, onApplied, onClose }: PersonImportWizardProps) {
  const index = useMemo(() => indexApartments(apartments), [apartments]);
  const [stage, setStage] = useState<Stage>('file');
  const [year, setYear] = useState(initialYear);
  const [month, setMonth] = useState(initialMonth);
  const [withResidents, setWithResidents] = useState(false);
  const [order, setOrder] = useState<Order>('last-first');
  const [defaultQuality, setDefaultQuality] = useState<Quality>('family_member');
  const [error, setError] = useState<string | null>(null);
  const [reading, setReading] = useState(false);
  const [source, setSource] = useState<ReadSource | null>(null);
  const [photos, setPhotos] = useState<File[]>([]);
  const [headerRow, setHeaderRow] = useState(-1);
  const [mapping, setMapping] = useState<PMapping>({});
  const [rows, setRows] = useState<ImportRow[] | null>(null);
  const [overrides, setOverrides] = useState<Map<number, RowOverride>>(new Map());
  const [personOverrides, setPersonOverrides] = useState<Map<string, PersonOverride>>(new Map());
  const [view, setView] = useState<'counts' | 'persons'>('counts');
  const [filter, setFilterState] = useState('all');
  const [shownLimit, setShownLimit] = useState(PAGE_ROWS);
  const setFilter = (f: string) => {
    setFilterState(f);
    setShownLimit(PAGE_ROWS);
  };
  const [checking, setChecking] = useState<number | null>(null);
  const [confirming, setConfirming] = useState(false);
  const [ocrBusy, setOcrBusy] = useState(false);
  const [ocrError, setOcrError] = useState<string | null>(null);
  const [elapsed, setElapsed] = useState(0);
  const [items, setItems] = useState<SendItem[]>([]);
  const [results, setResults] = useState<Map<string, ItemResult>>(new Map());
  const [sending, setSending] = useState(false);
  const [message, setMessage] = useState('');
  const [history, setHistory] = useState<HistoryEntry[] | null>(null);
  const stopRef = useRef(false);
  const ocrSeq = useRef(0);
  const matchSeq = useRef(0);
  const readSeq = useRef(0);

  const today = new Date();
  const currentMonth = year === today.getFullYear() && month === today.getMonth() + 1;
  const period = `${MONTH_NAMES[month - 1]} ${year}`;
  const isScan = source?.kind === 'ocr' || source?.kind === 'image';

  useEffect(() => {
    const controller = new AbortController();
    void loadHistory(controller.signal).then((h) => !controller.signal.aborted && setHistory(h));
    return () => controller.abort();
  }, []);

  // Rows of a sheet are matched in chunks; a newer sheet or column choice abandons the running one.
  useEffect(() => {
    if (!source || source.rows === null) return;
    const seq = ++matchSeq.current;
    setRows(null);
    void matchInChunks(dataRows(source.rows, headerRow, mapping), mapping, index, () => seq === matchSeq.current).then((out) => {
      if (out && seq === matchSeq.current) setRows(out);
    });
  }, [source, headerRow, mapping, index]);

  const merged = useMemo(() => (rows && (isScan || withResidents) ? mergeRows(rows) : rows ?? []), [rows, isScan, withResidents]);
  const counts = useMemo(() => evaluateCounts(merged, overrides, index, currentMonth), [merged, overrides, index, currentMonth]);
  const persons = useMemo(
    () => (withResidents ? evaluatePersons(personsOfRows(merged, order, defaultQuality), counts, personOverrides) : []),
    [withResidents, merged, order, defaultQuality, counts, personOverrides],
  );
  const figures = reviewFigures(counts, persons);
  const toSend = figures.ready + (withResidents ? figures.add + figures.update : 0);
  const columnsChosen = isScan || (mapping.apartment !== undefined && (mapping.persons !== undefined || (withResidents && mapping.name !== undefined)));
  const matching = source !== null && source.rows !== null && rows === null;

  const reset = () => {
    readSeq.current++;
    matchSeq.current++;
    setSource(null);
    setPhotos([]);
    setRows(null);
    setOverrides(new Map());
    setPersonOverrides(new Map());
    setError(null);
    setOcrError(null);
    setFilter('all');
    setView('counts');
    setStage('file');
  };

  const takeSource = (s: ReadSource) => {
    setSource(s);
    setOverrides(new Map());
    setPersonOverrides(new Map());
    setFilter('all');
    if (s.rows === null) {
      setRows(null);
      setStage('scan');
      return;
    }
    const h = detectHeader(s.rows);
    setHeaderRow(h.row);
    setMapping(h.mapping);
    setStage('review');
  };

  const readFiles = async (files: File[], addTo: File[] = []) => {
    const seq = ++readSeq.current;
    setError(null);
    setReading(true);
    try {
      const all = [...addTo, ...files];
      const s = addTo.length ? await readPhotos(all) : await readSource(files);
      if (seq !== readSeq.current) return;
      setPhotos(s.kind === 'image' ? all : []);
      takeSource(s);
    } catch (e) {
      if (seq !== readSeq.current) return;
      setError(e instanceof ImportFileError ? e.message : UNREADABLE);
    } finally {
      if (seq === readSeq.current) setReading(false);
    }
  };

  const onPaste = (e: React.ClipboardEvent) => {
    const images = [...e.clipboardData.files].filter((f) => f.type.startsWith('image/'));
    if (images.length) {
      e.preventDefault();
      void readFiles(images, stage === 'scan' && source?.kind === 'image' ? photos : []);
    }
  };

  const runOcr = async () => {
    if (!source?.pdf) return;
    if (source.pdf.length > 10 * 1024 * 1024) {
      setOcrError('Documentul depășește 10 MB. Împarte-l în fișiere mai mici.');
      return;
    }
    const seq = ++ocrSeq.current;
    setOcrBusy(true);
    setOcrError(null);
    setElapsed(0);
    const started = Date.now();
    const timer = setInterval(() => setElapsed(Math.floor((Date.now() - started) / 1000)), 1000);
    try {
      const answer = await readDocument(source.pdf, source.fileName);
      if (seq !== ocrSeq.current) return;
      const read = ocrRows(answer, index);
      if (read.length === 0) {
        setOcrError('Nu am găsit rânduri cu apartamente în document. Verifică dacă poza e clară și cuprinde tabelul, sau încearcă altă poză.');
        return;
      }
      setRows(read);
      setStage('review');
    } catch (e) {
      if (seq === ocrSeq.current) setOcrError(errorMessage(e, 'Documentul nu a putut fi citit.'));
    } finally {
      clearInterval(timer);
      if (seq === ocrSeq.current) setOcrBusy(false);
    }
  };

  const cancelOcr = () => {
    ocrSeq.current++;
    setOcrBusy(false);
  };

  const setField = (field: PField, column: string) => {
    setMapping((m) => {
      const next = { ...m };
      if (column === '') delete next[field];
      else next[field] = Number(column);
      return next;
    });
    setOverrides(new Map());
  };

  const chooseHeader = (row: number) => {
    setHeaderRow(row);
    setMapping(row >= 0 && source?.rows ? mapHeader(source.rows[row]) : {});
    setOverrides(new Map());
  };

  const override = (src: number, change: RowOverride) =>
    setOverrides((prev) => new Map(prev).set(src, { ...(prev.get(src) ?? {}), ...change }));
  const personOverride = (key: string, change: PersonOverride) =>
    setPersonOverrides((prev) => new Map(prev).set(key, { ...(prev.get(key) ?? {}), ...change }));

  // --- applying -----------------------------------------------------------------------------------

  const buildItems = (): SendItem[] => {
    const out: SendItem[] = counts
      .filter((c) => c.status === 'ready' && c.apartment)
      .map((c) => ({
        id: `c${c.row.src}`, kind: 'count', src: c.row.src, apartmentId: c.apartment!.id, apartment: c.apartment!.number,
        building: c.apartment!.building, staircase: c.apartment!.staircase, value: String(c.value), persons: c.value!,
      }));
    if (withResidents)
      for (const p of persons.filter((x) => (x.status === 'add' || x.status === 'update') && x.apartment))
        out.push({
          id: `p${p.person.key}`, kind: 'person', src: p.person.rowSrc, apartmentId: p.apartment!.id, apartment: p.apartment!.number,
          building: p.apartment!.building, staircase: p.apartment!.staircase, value: p.person.full, residentId: p.residentId, body: p.body,
        });
    return out;
  };

  const send = async (list: SendItem[], all: SendItem[], before: Map<string, ItemResult>) => {
    stopRef.current = false;
    setSending(true);
    setStage('applying');
    setResults((prev) => {
      const next = new Map(prev);
      for (const i of list) next.set(i.id, { state: 'waiting' });
      return next;
    });
    const final = new Map<string, ItemResult>();
    await sendAll(list, sender(year, month), () => stopRef.current, (id, r) => {
      final.set(id, r);
      setResults((prev) => new Map(prev).set(id, r));
    });
    setSending(false);
    setStage('finished');
    onApplied();
    const outcome = new Map(before);
    for (const [id, r] of final) outcome.set(id, r);
    const states = all.map((i) => outcome.get(i.id)?.state);
    const done = states.filter((s) => s === 'done').length;
    const failed = states.filter((s) => s === 'failed').length;
    const cancelled = states.filter((s) => s === 'cancelled').length;
    setMessage(endMessage(done, failed, cancelled, year, month));
    if (source) {
      await recordHistory({
        source: source.kind as SourceKind, file_name: source.fileName, year, month, rows: counts.length,
        applied: all.filter((i) => i.kind === 'count' && outcome.get(i.id)?.state === 'done').length, failed,
        residents_added: all.filter((i) => i.kind === 'person' && !i.residentId && outcome.get(i.id)?.state === 'done').length,
      });
      setHistory(await loadHistory());
    }
  };

  const apply = () => {
    setConfirming(false);
    const list = buildItems();
    setItems(list);
    setResults(new Map());
    void send(list, list, new Map());
  };

  const resend = () => {
    const again = items.filter((i) => {
      const s = results.get(i.id)?.state;
      return s === 'failed' || s === 'cancelled';
    });
    if (again.length) void send(again, items, results);
  };

  const report = async () => {
    const lines: ReportLine[] = [];
    for (const i of items) {
      const r = results.get(i.id);
      if (r?.state === 'failed')
        lines.push({ src: i.src, kind: i.kind === 'count' ? 'Declarație' : 'Locatar', apartment: i.apartment, building: i.building, staircase: i.staircase, value: i.value, category: 'Eșuat la trimitere', reason: r.error || 'Eroare necunoscută' });
    }
    for (const c of counts.filter((x) => PROBLEM_STATUSES.includes(x.status)))
      lines.push({ src: c.row.src, kind: 'Declarație', apartment: c.row.apartment, building: c.row.building, staircase: c.row.staircase, value: c.personsText, category: `Netrimis: ${COUNT_STATUS[c.status].label}`, reason: c.message });
    for (const p of persons.filter((x) => ['invalid', 'duplicate', 'noapartment'].includes(x.status)))
      lines.push({ src: p.person.rowSrc, kind: 'Locatar', apartment: p.apartment?.number ?? '', building: p.apartment?.building ?? '', staircase: p.apartment?.staircase ?? '', value: p.person.full, category: `Netrimis: ${PERSON_STATUS[p.status].label}`, reason: p.message });
    lines.sort((a, b) => a.src - b.src);
    try {
      const saved = await downloadCsv(REPORT_NAME, reportCsv(lines));
      if (saved !== 'cancelled') toast.ok('Raportul a fost salvat.');
    } catch (e) {
      toast.error(e, 'Raportul nu a putut fi salvat');
    }
  };

  const saveTemplate = async (kind: 'xlsx' | 'csv') => {
    if (apartments.length === 0) {
      toast.warn('Nu există apartamente', 'Șablonul se generează din lista de apartamente a asociației.');
      return;
    }
    try {
      const saved = kind === 'xlsx'
        ? await saveBytes(await templateWorkbook(apartments), 'sablon-persoane.xlsx', 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet')
        : await downloadCsv('sablon-persoane.csv', templateCsv(apartments));
      if (saved !== 'cancelled') toast.ok('Șablonul a fost salvat', 'Completează coloana „Nr. persoane" și încarcă fișierul.');
    } catch (e) {
      toast.error(e, 'Șablonul nu a putut fi generat');
    }
  };

  const requestClose = () => {
    if (sending) {
      stopRef.current = true;
      return;
    }
    if (ocrBusy) cancelOcr();
    onClose();
  };

  // --- derived views ------------------------------------------------------------------------------

  const countsShown = counts.filter((c) => filter === 'all' || (filter === 'problems' ? PROBLEM_STATUSES.includes(c.status) : c.status === filter));
  const personsShown = persons.filter((p) => filter === 'all' || (filter === 'problems' ? ['invalid', 'duplicate', 'noapartment'].includes(p.status) : p.status === filter));
  const statusOptions = view === 'counts'
    ? [...new Set(counts.map((c) => c.status))].map((s) => ({ value: s, label: `${COUNT_STATUS[s].label} (${counts.filter((c) => c.status === s).length})` }))
    : [...new Set(persons.map((p) => p.status))].map((s) => ({ value: s, label: `${PERSON_STATUS[s].label} (${persons.filter((p) => p.status === s).length})` }));
  const problemsCount = view === 'counts' ? figures.problems : persons.filter((p) => ['invalid', 'duplicate', 'noapartment'].includes(p.status)).length;
  const checkingRow = checking === null ? null : counts.find((c) => c.row.src === checking) ?? null;
  const states = items.map((i) => results.get(i.id)?.state);
  const progressDone = states.filter((s) => s === 'done' || s === 'failed' || s === 'cancelled').length;
  const failedOrCancelled = states.filter((s) => s === 'failed' || s === 'cancelled').length;
  const anyCancelled = states.some((s) => s === 'cancelled');
  const columnOptions = useMemo(() => {
    if (!source?.rows) return [];
    const header = headerRow >= 0 ? source.rows[headerRow] ?? [] : [];
    const width = source.rows.slice(0, 60).reduce((w, r) => Math.max(w, r.length), 0);
    return [
      { value: '', label: 'Nu există' },
      ...Array.from({ length: width }, (_, c) => ({ value: String(c), label: `${columnLetter(c)} · ${header[c]?.trim() || '(fără titlu)'}` })),
    ];
  }, [source, headerRow]);

  const footer =
    stage === 'review' ? (
      <div className="mi-footer">
        <span>{footerText(figures, withResidents)}</span>
        <Button variant="ghost" onClick={reset}>Alt fișier</Button>
        <Button variant="primary" disabled={toSend === 0 || !columnsChosen || matching} onClick={() => setConfirming(true)}>
          {applyButtonText(toSend)}
        </Button>
      </div>
    ) : stage === 'applying' ? (
      <div className="mi-footer">
        <Button onClick={() => { stopRef.current = true; }}>Anulează trimiterea</Button>
      </div>
    ) : stage === 'finished' ? (
      <div className="mi-footer">
        {failedOrCancelled > 0 && <Button onClick={resend}>{anyCancelled ? 'Trimite restul' : 'Reîncearcă cele eșuate'}</Button>}
        <Button onClick={() => void report()}>Descarcă raportul</Button>
        <Button variant="primary" onClick={onClose}>Închide</Button>
      </div>
    ) : undefined;

  return (
    <Sheet open onClose={requestClose} title="Importă persoane" subtitle="Din Excel, CSV, PDF sau poze: numărul de persoane pentru mai multe apartamente, opțional și locatarii." width={1180} footer={footer}>
      <div className="pi-body" onPaste={onPaste}>
        <ol className="mi-steps" aria-label="Pași">
          {([['file', 'Fișier'], ['scan', 'Citire OCR'], ['review', 'Verificare'], ['applying', 'Trimitere'], ['finished', 'Gata']] as [Stage, string][])
            .filter(([s]) => s !== 'scan' || isScan)
            .map(([s, label]) => <li key={s} aria-current={stage === s ? 'step' : undefined}>{label}</li>)}
        </ol>

        {stage === 'file' && (
          <div className="pi-file">
            <p className="pi-period">Declarații pentru {period}</p>
            <div className="pi-grid">
              <Field label="Luna" hint="Perioada pentru care se declară.">
                <Select value={String(month)} options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))} onChange={(v) => setMonth(Number(v))} />
              </Field>
              <Field label="Anul">
                <Select value={String(year)} options={years.map((y) => ({ value: String(y), label: String(y) }))} onChange={(v) => setYear(Number(v))} />
              </Field>
              <Field label="Ordinea numelui în listă" hint="Când numele e într-o singură coloană.">
                <Select value={order} onChange={(v) => setOrder(v as Order)} options={[{ value: 'last-first', label: 'Nume Prenume (Popescu Ion)' }, { value: 'first-last', label: 'Prenume Nume (Ion Popescu)' }]} />
              </Field>
              <Field label="Calitatea când lipsește" hint="Se poate schimba pe fiecare rând.">
                <Select value={defaultQuality} onChange={(v) => setDefaultQuality(v as Quality)} options={(Object.keys(QUALITY_LABELS) as Quality[]).map((q) => ({ value: q, label: QUALITY_LABELS[q] }))} />
              </Field>
            </div>
            <Field hint="Opțional. Dacă lista are și nume, propune persoane noi pentru fiecare apartament; le verifici și abia apoi se adaugă. CNP-ul nu se citește niciodată.">
              <Checkbox label="Importă și locatarii" checked={withResidents} onChange={setWithResidents} />
            </Field>
            <div className="pi-templates">
              <Button onClick={() => void saveTemplate('xlsx')}>Descarcă șablonul (.xlsx)</Button>
              <Button variant="ghost" onClick={() => void saveTemplate('csv')}>Șablon .csv</Button>
            </div>
            <label className="mi-drop" onDragOver={(e) => e.preventDefault()} onDrop={(e) => { e.preventDefault(); void readFiles([...e.dataTransfer.files]); }}>
              <input
                type="file"
                multiple
                accept=".xlsx,.csv,.txt,.tsv,.pdf,.xls,image/*"
                aria-label="Alege fișierul"
                onChange={(e) => { const f = [...(e.target.files ?? [])]; e.target.value = ''; void readFiles(f); }}
              />
              <span>{reading ? 'Se citește fișierul…' : 'Trage aici un fișier Excel, CSV, PDF sau poze ale listei (poți și lipi o poză).'}</span>
            </label>
            {error && <InlineError>{error}</InlineError>}
            <section className="pi-history" aria-label="Importuri anterioare">
              <h3>Importuri anterioare</h3>
              {history === null ? <p className="mi-dim">Se încarcă istoricul…</p> : history.length === 0 ? <p className="mi-dim">Niciun import încă.</p> : (
                <ul>
                  {history.map((h) => (
                    <li key={h.id}>
                      <Badge>{SOURCE_LABELS[h.source as SourceKind] ?? h.source}</Badge> <span className="pi-name">{h.file_name}</span>
                      <span className="mi-dim"> · {countWithDe(h.applied, 'declarație', 'declarații')} · {countWithDe(h.residents_added, 'locatar adăugat', 'locatari adăugați')} · {countWithDe(h.failed, 'eșec', 'eșecuri')} · {formatDateTime(h.created_at)}</span>
                    </li>
                  ))}
                </ul>
              )}
            </section>
          </div>
        )}

        {stage === 'scan' && source && (
          <div className="pi-scan">
            <p><strong>{source.fileName}</strong> <span className="mi-dim">· {source.label}</span></p>
            <p className="mi-dim">Serverul citește documentul prin OCR și propune rândurile; le verifici înainte să se trimită ceva.</p>
            {source.kind === 'image' && (
              <label className="pi-add">
                <input type="file" multiple accept="image/*" aria-label="Adaugă poze" onChange={(e) => { const f = [...(e.target.files ?? [])]; e.target.value = ''; void readFiles(f, photos); }} />
                <span>Adaugă poze</span>
              </label>
            )}
            <div className="pi-templates">
              {ocrBusy ? (
                <>
                  <Button loading>Se citește… {elapsed} s</Button>
                  <Button onClick={cancelOcr}>Anulează citirea</Button>
                </>
              ) : (
                <Button variant="primary" onClick={() => void runOcr()}>Citește documentul (OCR)</Button>
              )}
              <Button variant="ghost" onClick={reset}>Alt fișier</Button>
            </div>
            {ocrBusy && <p className="mi-dim">{source.pages > 3 ? 'Documentele lungi pot dura câteva minute.' : 'De obicei durează sub un minut.'}</p>}
            {ocrError && <InlineError>{ocrError}</InlineError>}
            {error && <InlineError>{error}</InlineError>}
          </div>
        )}

        {stage === 'review' && source && (
          <div className="pi-review">
            <p><strong>{source.fileName}</strong> <span className="mi-dim">· {source.label} · {period}</span>
              {source.kind === 'pdf' && <Button variant="ghost" size="sm" onClick={() => takeSource(asScan(source))}>Tabelul nu arată bine? Citește prin OCR</Button>}
            </p>
            {source.rows && (
              <div className="mi-columns__grid">
                <Field label="Rândul de antet">
                  <Select
                    value={String(headerRow)}
                    onChange={(v) => chooseHeader(Number(v))}
                    options={[{ value: '-1', label: 'Fără antet' }, ...source.rows.slice(0, 30).map((r, i) => ({ value: String(i), label: `Rândul ${i + 1}${r.find((c) => c.trim()) ? ` · ${r.find((c) => c.trim())!.slice(0, 24)}` : ''}` }))]}
                  />
                </Field>
                {[...COUNT_FIELDS, ...(withResidents ? PERSON_FIELDS : [])].map((f) => (
                  <Field key={f} label={`Coloana ${PFIELD_LABELS[f]}`}>
                    <Select value={mapping[f] === undefined ? '' : String(mapping[f])} options={columnOptions} onChange={(v) => setField(f, v)} />
                  </Field>
                ))}
              </div>
            )}
            <div className="mi-cards">
              <Card label="Rânduri" value={figures.rows} />
              <Card label="De aplicat" value={figures.ready} />
              <Card label="Neschimbate" value={figures.unchanged} hint={`${figures.excluded} excluse`} />
              <Card label="Cu probleme" value={figures.problems} hint={`${figures.toConfirm} de confirmat`} />
              {withResidents && <Card label="Locatari noi" value={figures.add} hint={`${figures.update} actualizați · ${figures.personsUnchanged} neschimbați`} />}
            </div>
            <div className="mi-toolbar">
              {withResidents && (
                <Field label="Ce afișezi" inline>
                  <Select value={view} onChange={(v) => { setView(v as 'counts' | 'persons'); setFilter('all'); }} options={[{ value: 'counts', label: 'Număr de persoane' }, { value: 'persons', label: `Locatari noi (${figures.add})` }]} />
                </Field>
              )}
              <Select
                aria-label="Stare"
                value={filter}
                onChange={setFilter}
                options={[{ value: 'all', label: `Toate (${view === 'counts' ? counts.length : persons.length})` }, { value: 'problems', label: `Cu probleme (${problemsCount})` }, ...statusOptions]}
              />
            </div>
            {matching ? (
              <div className="pi-empty" aria-live="polite"><strong>Se verifică rândurile…</strong><span>Potrivirea cu apartamentele asociației rulează pe bucăți.</span></div>
            ) : !columnsChosen ? (
              <div className="pi-empty"><strong>Alege coloanele</strong><span>Nu am recunoscut coloanele „Apartament” și „Persoane”. Alege-le din listele de deasupra.</span></div>
            ) : counts.length === 0 ? (
              <div className="pi-empty"><strong>Nu am găsit rânduri cu date</strong><span>Verifică rândul de antet și coloanele alese deasupra tabelului.</span></div>
            ) : view === 'counts' ? (
              countsShown.length === 0 ? (
                <div className="pi-empty"><strong>Niciun rând nu se potrivește</strong><Button size="sm" onClick={() => setFilter('all')}>Arată toate rândurile</Button></div>
              ) : (
                <div className="mi-scroll">
                  <table className="mi-table" aria-label="Rândurile listei">
                    <thead><tr><th>Rând</th><th>Apartament potrivit</th><th className="num">Curent</th><th>Nou</th>{isScan && <th>Încredere</th>}<th>Stare</th><th>Detalii</th><th>Acțiuni</th></tr></thead>
                    <tbody>
                      {countsShown.slice(0, shownLimit).map((c) => (
                        <CountLine
                          key={c.row.src}
                          c={c}
                          apartments={apartments}
                          scan={isScan}
                          override={overrides.get(c.row.src)}
                          onOverride={(change) => override(c.row.src, change)}
                          onKeep={() => setOverrides(keepOnly(counts, c, overrides))}
                          onCheck={() => setChecking(c.row.src)}
                        />
                      ))}
                    </tbody>
                  </table>
                  {countsShown.length > shownLimit && (
                    <Button size="sm" onClick={() => setShownLimit((n) => n + PAGE_ROWS)}>
                      Arată încă {Math.min(PAGE_ROWS, countsShown.length - shownLimit)} · {countWithDe(countsShown.length - shownLimit, 'rând rămas', 'rânduri rămase')}
                    </Button>
                  )}
                </div>
              )
            ) : persons.length === 0 ? (
              <div className="pi-empty"><strong>Nu am găsit nume</strong><span>Alege coloana „Nume” (și, dacă există, „Prenume”) deasupra tabelului sau folosește o listă care conține nume.</span></div>
            ) : personsShown.length === 0 ? (
              <div className="pi-empty"><strong>Nicio persoană nu se potrivește</strong><span>Schimbă filtrul de stare.</span><Button size="sm" onClick={() => setFilter('all')}>Arată toate</Button></div>
            ) : (
              <div className="mi-scroll">
                <table className="mi-table" aria-label="Locatarii din listă">
                  <thead><tr><th>Persoană</th><th>Apartament</th><th>Calitate</th><th>Din data</th><th>Telefon</th><th>Stare</th><th></th></tr></thead>
                  <tbody>
                    {personsShown.slice(0, shownLimit).map((p) => (
                      <PersonLine key={p.person.key} p={p} onOverride={(change) => personOverride(p.person.key, change)} excluded={personOverrides.get(p.person.key)?.excluded === true} />
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </div>
        )}

        {(stage === 'applying' || stage === 'finished') && (
          <div className="pi-apply" aria-live="polite">
            {stage === 'applying' ? (
              <>
                <p>Se trimit {progressDone} din {items.length}…</p>
                <div className="mi-bar"><span style={{ width: `${items.length ? (progressDone / items.length) * 100 : 0}%` }} /></div>
              </>
            ) : (
              <p className="pi-message" role="status">{message}</p>
            )}
            <div className="mi-scroll">
              <table className="mi-table" aria-label="Trimiterea">
                <thead><tr><th>Rând</th><th>Tip</th><th>Apartament</th><th>Valoare</th><th>Stare</th></tr></thead>
                <tbody>
                  {items.map((i) => {
                    const r = results.get(i.id) ?? { state: 'waiting' as const };
                    return (
                      <tr key={i.id}>
                        <td>{i.src}</td><td>{i.kind === 'count' ? 'Declarație' : 'Locatar'}</td><td>Ap. {i.apartment}</td><td>{i.value}</td>
                        <td title={r.error}><Badge tone={r.state === 'done' ? 'ok' : r.state === 'failed' ? 'danger' : r.state === 'cancelled' ? 'warn' : 'neutral'}>{ITEM_STATE_LABELS[r.state]}</Badge>{r.error && <small className="mi-msg">{r.error}</small>}</td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          </div>
        )}
      </div>

      <ConfirmDialog
        open={confirming}
        title="Aplici modificările?"
        message={confirmationText(figures, year, month, withResidents)}
        confirmLabel={`Aplică ${toSend}`}
        cancelLabel="Înapoi la verificare"
        onClose={() => setConfirming(false)}
        onConfirm={apply}
      />
      <SourceCheck
        row={checkingRow}
        pdf={source?.pdf ?? null}
        persons={checkingRow ? overrides.get(checkingRow.row.src)?.persons ?? checkingRow.row.persons : ''}
        onPersons={(text) => checkingRow && override(checkingRow.row.src, { persons: text })}
        onConfirm={() => { if (checkingRow) override(checkingRow.row.src, { confirmed: true }); setChecking(null); }}
        onClose={() => setChecking(null)}
      />
    </Sheet>
  );
}

function Card({ label, value, hint }: { label: string; value: number; hint?: string }) {
  return (
    <div className="mi-card">
      <span>{label}</span>
      <strong>{value}</strong>
      {hint && <small>{hint}</small>}
    </div>
  );
}

interface CountLineProps {
  c: CountRow;
  apartments: ImportApartment[];
  scan: boolean;
  override: RowOverride | undefined;
  onOverride: (change: RowOverride) => void;
  onKeep: () => void;
  onCheck: () => void;
}

function CountLine({ c, apartments, scan, override, onOverride, onKeep, onCheck }: CountLineProps) {
  const status = COUNT_STATUS[c.status as CountStatus];
  // A matched row shows its apartment as text: a list of every apartment on each of thousands of rows
  // would cost more than the whole matching.
  const [choosing, setChoosing] = useState(false);
  const pick = choosing || !c.apartment || c.row.candidates.length > 1;
  const ocr = c.row.ocr;
  const chosen = override?.apartmentId ?? c.apartment?.id ?? '';
  const place = [c.row.apartment, c.row.building, c.row.staircase].filter(Boolean).join(' · ');
  return (
    <tr>
      <td>{c.row.src}</td>
      <td>
        {pick ? <Select
          aria-label={`Apartament pentru rândul ${c.row.src}`}
          value={chosen}
          placeholder="Alege apartamentul"
          width={220}
          onChange={(v) => onOverride({ apartmentId: v || undefined })}
          options={(c.row.candidates.length > 1 && !choosing ? apartments.filter((a) => c.row.candidates.includes(a.id)) : apartments).map((a) => ({ value: a.id, label: apartmentLabel(a) }))}
        /> : (
          <span className="pi-matched">
            {apartmentLabel(c.apartment!)}
            <Button size="sm" variant="ghost" aria-label={`Schimbă apartamentul pentru rândul ${c.row.src}`} onClick={() => setChoosing(true)}>Schimbă</Button>
          </span>
        )}
        <small className="mi-dim">În fișier: {place || '—'}{mergedSources(c.row) && ` · ${mergedSources(c.row)}`}</small>
      </td>
      <td className="num">{c.apartment ? c.apartment.current : ''}</td>
      <td>
        <Input
          aria-label={`Persoane, rândul ${c.row.src}`}
          value={c.personsText}
          numeric
          width={70}
          invalid={c.status === 'invalid'}
          disabled={c.status === 'excluded'}
          onChange={(e) => onOverride({ persons: e.target.value })}
        />
      </td>
      {scan && <td>{ocr ? <Badge tone={ocrTone(ocr.confidence)}>{Math.round(ocr.confidence * 100)}%</Badge> : ''}</td>}
      <td><Badge tone={status.tone}>{status.label}</Badge></td>
      <td><small className="mi-msg">{c.message}</small></td>
      <td className="mi-actions">
        {ocr && <Button size="sm" variant="ghost" onClick={onCheck}>Verifică sursa</Button>}
        {c.status === 'confirm' && <Button size="sm" onClick={() => onOverride({ confirmed: true })}>Confirmă</Button>}
        {c.status === 'duplicate' && <Button size="sm" onClick={onKeep}>Păstrează</Button>}
        <Button size="sm" variant="ghost" onClick={() => onOverride({ excluded: !override?.excluded })}>{override?.excluded ? 'Include' : 'Exclude'}</Button>
      </td>
    </tr>
  );
}

function PersonLine({ p, excluded, onOverride }: { p: PersonRow; excluded: boolean; onOverride: (change: PersonOverride) => void }) {
  const status = PERSON_STATUS[p.status as PersonStatus];
  return (
    <tr>
      <td>{p.person.full}</td>
      <td>{p.apartment ? `Ap. ${p.apartment.number}` : '—'}</td>
      <td>
        <Select
          aria-label={`Calitatea pentru ${p.person.full}`}
          value={p.quality}
          width={160}
          onChange={(v) => onOverride({ quality: v as Quality })}
          options={(Object.keys(QUALITY_LABELS) as Quality[]).map((q) => ({ value: q, label: QUALITY_LABELS[q] }))}
        />
      </td>
      <td>{p.person.since ?? ''}</td>
      <td>{p.person.phone ?? ''}</td>
      <td><Badge tone={status.tone}>{status.label}</Badge><small className="mi-msg">{p.message}</small></td>
      <td><Button size="sm" variant="ghost" onClick={() => onOverride({ excluded: !excluded })}>{excluded ? 'Include' : 'Exclude'}</Button></td>
    </tr>
  );
}
