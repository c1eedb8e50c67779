// "Importă citiri": a workbook, CSV or PDF of readings read on this computer (a scanned document or
// photos recognised by the service, an old .xls read by it), its columns recognised, every row matched
// to one of the month's meters and checked against its last index and recent consumption, then the
// accepted readings saved for the month. Opened by the readings grid with the month's meters as
// targets, and by the distributor readings screen with its supply meters.
import { useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { countWithDe, downloadCsv, monthName, pluralRo } from '../../core/format';
import { Badge, Button, ConfirmDialog, Field as FormField, Input, InlineError, SearchField, Select, Sheet, toast } from '../../core/toolkit';
import {
  batchResults, batchRow, errorReport, errorReportName, isClosedPeriodMessage, pdfTextSheet, replacementBody, saveWork,
  withClosedPeriod, type ItemResult, type ReportLine, type SaveItem,
} from './importSave.logic';
import {
  confirmBatch, loadConsumptionTotals, previewOldWorkbook, readingsTemplateWorkbook, readPdfText, readWorkbook, recogniseDocument, replaceReading,
} from './importPanel.data';
import { photosToPdf } from './photosToPdf';
import {
  anyTargetHistory, elapsedText, historyFromTotals, historyKey, OCR_NOTHING, ocrPages, ocrRawRows, ocrSizeProblem, ocrWaitText,
  templateCsv, templateName, templateRows, XLS_NO_COLUMNS, xlsReadFailure, xlsSheet,
} from './readingsSources.logic';
import { saveBytes } from '../../core/host';
import {
  columnLetter, evaluateRow, headerGoodEnough, indexTargets, inFilter, keepOnly, markDuplicates, needsCheck, reviewCounts,
  rowMatchesSearch, STATUS_LABELS, statusBadge, targetLabel, type EvaluatedRow, type ImportTarget, type ReviewFilter, type RowEdits,
} from './readingsImport.logic';
import {
  chooseSheet, completeMapping, decodeText, EMPTY_FILE, extractRows, FIELD_LABELS, FIELDS, fileKind, findHeaderRow, mapHeaderRow,
  nonEmptySheets, normHeader, pickedFilesProblem, apartmentKey, splitCsv, type Field, type Mapping, type RawRow, type Sheet as DataSheet,
} from './sheetReading';
import './readingsImport.css';

export interface ReadingsImportPanelProps {
  year: number;
  month: number;
  targets: ImportTarget[];
  onClose: () => void;
  /** Called when anything was saved, so the grid reloads. */
  onSaved: () => void;
}

const ROWS_PAGE = 200;

type Stage = 'source' | 'reading' | 'ocr' | 'columns' | 'review' | 'saving' | 'done';

/** Where the rows came from, for the step bar and the first card's hint. */
type Origin = 'file' | 'pdf' | 'ocr';

interface Outcome {
  row: EvaluatedRow;
  result: ItemResult;
}

const STEPS: [Stage[], string][] = [
  [['source', 'reading', 'ocr'], 'Fișier'],
  [['columns'], 'Coloane'],
  [['review'], 'Verificare'],
  [['saving', 'done'], 'Salvare'],
];

const lowerPeriod = (year: number, month: number) => `${monthName(month).toLowerCase()} ${year}`;

export function ReadingsImportPanel({ year, month, targets, onClose, onSaved }: ReadingsImportPanelProps) {
  const index = useMemo(() => indexTargets(targets), [targets]);
  const [stage, setStage] = useState<Stage>('source');
  const [error, setError] = useState<string | null>(null);
  const [fileName, setFileName] = useState('');
  const [sheets, setSheets] = useState<DataSheet[]>([]);
  const [sheetIndex, setSheetIndex] = useState(0);
  const [headerRow, setHeaderRow] = useState(-1);
  const [mapping, setMapping] = useState<Mapping>({});
  const [edits, setEdits] = useState<Map<number, RowEdits>>(new Map());
  const [filter, setFilter] = useState<ReviewFilter>('filled');
  const [search, setSearch] = useState('');
  // Rows are drawn a page at a time: a long file's review opens at once and grows on request.
  const [shown, setShown] = useState(ROWS_PAGE);
  const [confirming, setConfirming] = useState(false);
  const [closing, setClosing] = useState(false);
  const [progress, setProgress] = useState({ done: 0, total: 0 });
  const [outcomes, setOutcomes] = useState<Outcome[]>([]);
  const stopRef = useRef(false);
  const [stopping, setStopping] = useState(false);
  const readSeq = useRef(0);
  const [origin, setOrigin] = useState<Origin>('file');
  const [ocrRows, setOcrRows] = useState<RawRow[] | null>(null);
  const [pages, setPages] = useState<number | null>(null);
  const [elapsed, setElapsed] = useState(0);
  const [ocrFailure, setOcrFailure] = useState<string | null>(null);
  const [documentUrl, setDocumentUrl] = useState<string | null>(null);
  const [showDocument, setShowDocument] = useState(false);
  const [totals, setTotals] = useState<Map<string, (number | null)[]> | null>(null);
  const [historyFailed, setHistoryFailed] = useState(false);
  const [templateBusy, setTemplateBusy] = useState(false);

  // Without a history carried by the targets, the service's monthly totals are the history.
  const needsTotals = useMemo(() => !anyTargetHistory(targets), [targets]);
  useEffect(() => {
    if (!needsTotals) return;
    const abort = new AbortController();
    loadConsumptionTotals(year, month, abort.signal)
      .then((list) => setTotals(historyFromTotals(list, year, month)))
      .catch(() => { if (!abort.signal.aborted) setHistoryFailed(true); });
    return () => abort.abort();
  }, [needsTotals, year, month]);
  useEffect(() => () => { if (documentUrl) URL.revokeObjectURL(documentUrl); }, [documentUrl]);

  const known = useMemo(
    () => ({
      isSerial: (k: string) => index.bySerial.has(k),
      isApartment: (k: string) => index.byApartment.has(k),
      isUtilityLabel: (n: string) => targets.some((t) => normHeader(t.utility) === n),
    }),
    [index, targets],
  );
  const sheet = sheets[sheetIndex];
  const rawRows = useMemo(
    () => ocrRows ?? (sheet ? extractRows(sheet.rows, headerRow, mapping) : []),
    [ocrRows, sheet, headerRow, mapping],
  );
  const historyOf = useMemo(
    () => (needsTotals ? (t: ImportTarget) => totals?.get(historyKey(t.apartmentId, t.utilityId)) ?? [] : undefined),
    [needsTotals, totals],
  );
  const evaluated = useMemo(
    () => markDuplicates(rawRows.map((r) => evaluateRow(r, edits.get(r.id) ?? {}, index, historyOf))),
    [rawRows, edits, index, historyOf],
  );
  const counts = reviewCounts(evaluated);
  const visible = evaluated.filter((r) => inFilter(r, filter) && rowMatchesSearch(r, search));
  const periodText = lowerPeriod(year, month);

  const useSheets = (list: DataSheet[], name: string) => {
    const usable = nonEmptySheets(list);
    if (usable.length === 0) throw new Error(EMPTY_FILE);
    const chosen = chooseSheet(usable)!;
    const sheetRows = usable[chosen.index].rows;
    const complete = completeMapping(sheetRows, chosen.header.row, chosen.header.mapping, known);
    setSheets(usable);
    setSheetIndex(chosen.index);
    setHeaderRow(chosen.header.row);
    setMapping(complete);
    setEdits(new Map());
    setFileName(name);
    setStage(headerGoodEnough(complete, chosen.header.score) ? 'review' : 'columns');
  };

  // A scanned document goes to the service; the rows it recognises go straight to review.
  const recognise = async (pdf: Uint8Array, name: string, pageCount: number | null, seq: number) => {
    const tooBig = ocrSizeProblem(pdf.byteLength);
    if (tooBig) throw new Error(tooBig);
    setOrigin('ocr');
    setPages(pageCount);
    setOcrFailure(null);
    setElapsed(0);
    setStage('ocr');
    setDocumentUrl(URL.createObjectURL(new Blob([pdf.slice().buffer as ArrayBuffer], { type: 'application/pdf' })));
    const started = Date.now();
    const timer = setInterval(() => { if (seq === readSeq.current) setElapsed((Date.now() - started) / 1000); }, 1000);
    try {
      const answer = await recogniseDocument(pdf, name);
      if (seq !== readSeq.current) return;
      const rows = ocrRawRows(answer);
      if (rows.length === 0) {
        setOcrFailure(OCR_NOTHING);
        return;
      }
      setPages(ocrPages(answer) ?? pageCount);
      setOcrRows(rows);
      setEdits(new Map());
      setFileName(name);
      setStage('review');
    } catch (e) {
      if (seq === readSeq.current) setOcrFailure(errorMessage(e, 'Serverul n-a putut citi documentul.'));
    } finally {
      clearInterval(timer);
    }
  };

  const cancelRecognition = () => {
    readSeq.current++;
    setOcrFailure(null);
    setStage('source');
    toast.info('Anulat de utilizator.');
  };

  const oldWorkbook = async (file: File): Promise<DataSheet[]> => {
    let answer: unknown;
    try {
      answer = await previewOldWorkbook(file, year, month);
    } catch (e) {
      throw new Error(xlsReadFailure(errorMessage(e, 'eroare necunoscută')));
    }
    const sheetOf = xlsSheet(answer, file.name);
    if (sheetOf.rows.length < 2) throw new Error(XLS_NO_COLUMNS);
    return [sheetOf];
  };

  const readFiles = async (files: File[]) => {
    if (files.length === 0) return;
    const seq = ++readSeq.current;
    setError(null);
    const heads = await Promise.all(files.map(async (f) => new Uint8Array(await f.slice(0, 8).arrayBuffer())));
    const picked = files.map((f, i) => ({ name: f.name, kind: fileKind(heads[i], f.name, f.type) }));
    const problem = pickedFilesProblem(picked);
    if (problem) {
      setError(problem);
      return;
    }
    setStage('reading');
    setOcrRows(null);
    setOrigin('file');
    setDocumentUrl(null);
    setShowDocument(false);
    try {
      const file = files[0];
      const kind = picked[0].kind;
      if (kind === 'image') {
        const pdf = await photosToPdf(files);
        if (seq !== readSeq.current) return;
        await recognise(pdf, `${file.name.replace(/\.[^.]*$/, '') || 'citiri'}.pdf`, files.length, seq);
        return;
      }
      let list: DataSheet[];
      if (kind === 'xls') {
        list = await oldWorkbook(file);
      } else {
        const bytes = new Uint8Array(await file.arrayBuffer());
        if (kind === 'spreadsheet' && !(bytes[0] === 0x50 && bytes[1] === 0x4b)) {
          list = [{ name: file.name, rows: splitCsv(decodeText(bytes)) }];
        } else if (kind === 'spreadsheet') {
          list = await readWorkbook(bytes);
        } else {
          const read = await readPdfText(bytes);
          const text = pdfTextSheet(read.pages);
          if (seq !== readSeq.current) return;
          if (!text) {
            await recognise(bytes, file.name, read.pageCount, seq);
            return;
          }
          setOrigin('pdf');
          list = [text];
        }
      }
      if (seq !== readSeq.current) return;
      useSheets(list, file.name);
    } catch (e) {
      if (seq !== readSeq.current) return;
      setError(errorMessage(e, 'Fișierul nu a putut fi citit.'));
      setStage('source');
    }
  };

  const chooseHeaderRow = (oneBased: number) => {
    if (!sheet) return;
    const row = Math.min(Math.max(oneBased - 1, -1), sheet.rows.length - 1);
    const base = row >= 0 ? mapHeaderRow(sheet.rows[row]).mapping : {};
    setHeaderRow(row);
    setMapping(completeMapping(sheet.rows, row, base, known));
    setEdits(new Map());
  };

  const chooseSheetAt = (i: number) => {
    const s = sheets[i];
    const h = findHeaderRow(s.rows);
    setSheetIndex(i);
    setHeaderRow(h.row);
    setMapping(completeMapping(s.rows, h.row, h.mapping, known));
    setEdits(new Map());
  };

  const setField = (field: Field, column: string) => {
    const next: Mapping = { ...mapping };
    if (column === '') delete next[field];
    else next[field] = Number(column);
    setMapping(next);
    setEdits(new Map());
  };

  const edit = (id: number, change: RowEdits) =>
    setEdits((prev) => new Map(prev).set(id, { ...(prev.get(id) ?? {}), ...change }));

  const confirmVisible = () => {
    const rows = visible.filter(needsCheck);
    if (rows.length === 0) return;
    setEdits((prev) => {
      const next = new Map(prev);
      for (const r of rows) next.set(r.row.id, { ...(next.get(r.row.id) ?? {}), ack: true });
      return next;
    });
    toast.ok(countWithDe(rows.length, 'rând confirmat', 'rânduri confirmate'));
  };

  const save = async () => {
    setConfirming(false);
    const items: (SaveItem & { evaluated: EvaluatedRow })[] = evaluated
      .filter((r) => r.apply && r.target && r.newIndex !== null)
      .map((r) => ({
        rowId: r.row.id, meterId: r.target!.meterId, newIndex: r.newIndex!, oldIndex: r.oldIndex ?? 0,
        consumption: r.consumption ?? 0, inputConsumption: r.inputConsumption, mode: r.mode, evaluated: r,
      }));
    const byRow = new Map(items.map((i) => [i.rowId, i.evaluated]));
    const work = saveWork(items);
    const results = new Map<number, ItemResult>();
    stopRef.current = false;
    setStopping(false);
    setStage('saving');
    setProgress({ done: 0, total: items.length });
    let done = 0;
    const queue: (() => Promise<void>)[] = [
      ...work.batches.map((batch) => async () => {
        try {
          const answer = await confirmBatch(year, month, batch.map(batchRow));
          batchResults(batch.length, answer).forEach((res, i) => results.set(batch[i].rowId, { ...res, message: withClosedPeriod(res.message) }));
        } catch (e) {
          const message = withClosedPeriod(errorMessage(e, 'Salvarea a eșuat.'));
          for (const item of batch) results.set(item.rowId, { kind: 'failed', message });
        }
        done += batch.length;
        setProgress({ done, total: items.length });
      }),
      ...work.replacements.map((item) => async () => {
        try {
          await replaceReading(item.meterId, replacementBody(item, year, month));
          results.set(item.rowId, { kind: 'saved', message: 'Citirea existentă a fost înlocuită.' });
        } catch (e) {
          results.set(item.rowId, { kind: 'failed', message: withClosedPeriod(errorMessage(e, 'Salvarea a eșuat.')) });
        }
        done += 1;
        setProgress({ done, total: items.length });
      }),
    ];
    let next = 0;
    const worker = async () => {
      while (next < queue.length && !stopRef.current) await queue[next++]();
    };
    await Promise.all([worker(), worker(), worker(), worker()]);
    for (const item of items)
      if (!results.has(item.rowId)) results.set(item.rowId, { kind: 'cancelled', message: 'Anulat înainte de salvare.' });
    const list = [...results.entries()].map(([id, result]) => ({ row: byRow.get(id)!, result }));
    setOutcomes(list);
    setStage('done');
    if (list.some((o) => o.result.kind === 'saved')) onSaved();
  };

  const requestClose = () => {
    if (stage === 'saving') {
      toast.warn('Salvarea e în curs', 'Apasă „Oprește” dacă vrei să o întrerupi.');
      return;
    }
    if (stage === 'review' && counts.apply > 0) {
      setClosing(true);
      return;
    }
    onClose();
  };

  const reset = () => {
    readSeq.current++;
    setOcrRows(null);
    setOcrFailure(null);
    setOrigin('file');
    setDocumentUrl(null);
    setShowDocument(false);
    setSheets([]);
    setMapping({});
    setEdits(new Map());
    setOutcomes([]);
    setError(null);
    setStage('source');
  };

  const report = () => {
    const lines: ReportLine[] = [];
    for (const o of outcomes)
      if (o.result.kind !== 'saved')
        lines.push({
          src: o.row.row.src,
          apartment: o.row.row.fields.apartment,
          meter: o.row.target ? targetLabel(o.row.target) : o.row.row.fields.serial,
          newIndex: o.row.newIndex,
          result: o.result.kind === 'failed' ? 'Eșuat' : o.result.kind === 'skipped' ? 'Sărit' : 'Anulat',
          message: o.result.message,
        });
    for (const r of evaluated)
      if (!r.apply && !['empty', 'excluded', 'exists', 'ready', 'unchanged'].includes(r.status))
        lines.push({
          src: r.row.src, apartment: r.row.fields.apartment, meter: r.target ? targetLabel(r.target) : r.row.fields.serial,
          newIndex: r.newIndex, result: 'Nesalvat', message: `${STATUS_LABELS[r.status]}: ${r.message}`,
        });
    void downloadCsv(errorReportName(year, month), errorReport(lines)).then(() => toast.ok('Raportul a fost salvat'));
  };

  const template = async (ext: 'xlsx' | 'csv', empty: boolean) => {
    setTemplateBusy(true);
    try {
      const rows = empty ? [] : templateRows(targets);
      let bytes: Uint8Array;
      let kind = ext;
      if (ext === 'xlsx') {
        try {
          bytes = await readingsTemplateWorkbook(rows);
        } catch {
          bytes = templateCsv(rows);
          kind = 'csv';
        }
      } else {
        bytes = templateCsv(rows);
      }
      const type = kind === 'xlsx' ? 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet' : 'text/csv;charset=utf-8';
      const result = await saveBytes(bytes, templateName(year, month, kind, empty), type);
      if (result === 'saved') toast.ok('Modelul a fost salvat');
      else if (result === 'downloaded') toast.ok('Modelul se descarcă');
    } catch {
      toast.error('Nu s-a salvat modelul', 'Modelul nu a putut fi generat.');
    } finally {
      setTemplateBusy(false);
    }
  };

  // Images pasted while the panel waits for a file are photos of the sheet.
  useEffect(() => {
    if (stage !== 'source') return;
    const onPaste = (e: ClipboardEvent) => {
      const images = [...(e.clipboardData?.files ?? [])].filter((f) => f.type.startsWith('image/'));
      if (images.length > 0) {
        e.preventDefault();
        void readFiles(images);
      }
    };
    window.addEventListener('paste', onPaste);
    return () => window.removeEventListener('paste', onPaste);
  });

  const valueMissing = mapping.newIndex === undefined && mapping.consumption === undefined;
  const meterMissing = mapping.serial === undefined && mapping.apartment === undefined;
  const width = sheet ? sheet.rows.reduce((w, r) => Math.max(w, r.length), 0) : 0;
  const titles = sheet && headerRow >= 0 ? sheet.rows[headerRow] : [];
  const columnOptions = [
    { value: '', label: '— nu există în fișier —' },
    ...Array.from({ length: width }, (_, c) => {
      const label = `${columnLetter(c)} · ${titles[c]?.trim() || '(fără titlu)'}`;
      return { value: String(c), label: label.length > 44 ? `${label.slice(0, 43)}…` : label };
    }),
  ];
  const dataRows = rawRows.length;
  const saved = outcomes.filter((o) => o.result.kind === 'saved').length;
  const closedPeriod = outcomes.some((o) => isClosedPeriodMessage(o.result.message));

  const footer =
    stage === 'review' ? (
      <div className="ri-footer">
        <span>{counts.apply > 0 ? `${countWithDe(counts.apply, 'citire gata', 'citiri gata')} pentru ${periodText}` : 'Nicio citire gata de salvare'}</span>
        <Button variant="ghost" onClick={reset}>Alt fișier</Button>
        <Button variant="primary" disabled={counts.apply === 0} onClick={() => setConfirming(true)}>
          Salvează {counts.apply} {pluralRo(counts.apply, 'citire', 'citiri', 'de citiri')}
        </Button>
      </div>
    ) : stage === 'columns' ? (
      <div className="ri-footer">
        <Button variant="ghost" onClick={reset}>Alt fișier</Button>
        <Button variant="primary" disabled={valueMissing || meterMissing} onClick={() => setStage('review')}>Continuă la verificare</Button>
      </div>
    ) : stage === 'saving' ? (
      <div className="ri-footer">
        <Button disabled={stopping} onClick={() => { stopRef.current = true; setStopping(true); }}>{stopping ? 'Se oprește…' : 'Oprește salvarea'}</Button>
      </div>
    ) : stage === 'done' ? (
      <div className="ri-footer">
        <Button variant="ghost" onClick={() => setStage('review')}>Înapoi la verificare</Button>
        <Button variant="ghost" onClick={reset}>Importă alt fișier</Button>
        <Button variant="primary" onClick={onClose}>Închide</Button>
      </div>
    ) : undefined;

  return (
    <Sheet open onClose={requestClose} title="Importă citiri" subtitle={`Citirile lunii ${periodText}`} width={1100} footer={footer}>
      <ol className="mi-steps" aria-label="Pași">
        {STEPS.filter(([, label]) => !(origin === 'ocr' && label === 'Coloane')).map(([stages, label]) => (
          <li key={label} aria-current={stages.includes(stage) ? 'step' : undefined}>{label}</li>
        ))}
      </ol>

      {(stage === 'source' || stage === 'reading') && (
        <div className="mi-source">
          <label
            className="mi-drop"
            onDragOver={(e) => e.preventDefault()}
            onDrop={(e) => { e.preventDefault(); void readFiles([...e.dataTransfer.files]); }}
          >
            <input
              type="file"
              multiple
              aria-label="Alege fișierul cu citiri"
              accept=".xlsx,.xls,.csv,.txt,.pdf,image/*"
              disabled={stage === 'reading'}
              onChange={(e) => { void readFiles([...(e.target.files ?? [])]); e.target.value = ''; }}
            />
            <strong>{stage === 'reading' ? 'Se citește fișierul…' : 'Alege sau trage aici fișierul cu citiri'}</strong>
            <span>Excel (.xlsx, .xls), CSV, PDF sau fotografii ale centralizatorului (le poți și lipi)</span>
          </label>
          {error && <InlineError>{error}</InlineError>}
          <div className="mi-templates">
            <span>Nu ai un fișier?</span>
            <Button size="sm" disabled={templateBusy} onClick={() => void template('xlsx', false)}>Descarcă modelul Excel</Button>
            <Button size="sm" variant="ghost" disabled={templateBusy} onClick={() => void template('csv', false)}>.csv</Button>
            <Button size="sm" disabled={templateBusy} onClick={() => void template('xlsx', true)}>Model gol</Button>
            <Button size="sm" variant="ghost" disabled={templateBusy} onClick={() => void template('csv', true)}>.csv</Button>
          </div>
        </div>
      )}

      {stage === 'ocr' && (
        <div className="mi-source" aria-live="polite">
          <h3>Citește documentul cu OCR</h3>
          {ocrFailure === null ? (
            <>
              <strong>Se citește documentul…</strong>
              <p>{ocrWaitText(pages)}</p>
              <p className="mi-dim">Timp scurs: {elapsedText(elapsed)}</p>
              <div><Button onClick={cancelRecognition}>Anulează citirea</Button></div>
            </>
          ) : (
            <>
              {ocrFailure !== OCR_NOTHING && <strong>Documentul nu a putut fi citit</strong>}
              <InlineError>{ocrFailure}</InlineError>
              <div className="mi-templates">
                <Button onClick={reset}>Alt fișier</Button>
                <Button variant="ghost" onClick={onClose}>Completez manual în grilă</Button>
              </div>
            </>
          )}
        </div>
      )}

      {stage === 'columns' && sheet && (
        <div className="mi-columns">
          <p>Coloanele se recunosc după titluri și, când titlurile nu spun nimic, după conținut (serii, apartamente și tipuri de contor cunoscute). Verifică-le și corectează ce nu e bine.</p>
          <div className="mi-columns__grid">
            {sheets.length > 1 && (
              <FormField label="Foaia">
                <Select value={String(sheetIndex)} onChange={(v) => chooseSheetAt(Number(v))} options={sheets.map((s, i) => ({ value: String(i), label: s.name }))} />
              </FormField>
            )}
            <FormField label="Rândul cu titlurile" hint="0 = fără titluri">
              <Input numeric width={90} value={String(headerRow + 1)} onChange={(e) => chooseHeaderRow(Number(e.target.value.replace(/\D/g, '') || '0'))} />
            </FormField>
            <p className="mi-dim">{dataRows > 0 ? countWithDe(dataRows, 'rând de date', 'rânduri de date') : 'Niciun rând de date sub titluri.'}</p>
          </div>
          <div className="mi-columns__grid">
            {FIELDS.map((f) => (
              <FormField key={f} label={f === 'newIndex' && mapping.consumption === undefined ? `${FIELD_LABELS[f]} *` : FIELD_LABELS[f]}>
                <Select value={mapping[f] === undefined ? '' : String(mapping[f])} onChange={(v) => setField(f, v)} options={columnOptions} />
              </FormField>
            ))}
          </div>
          {(valueMissing || meterMissing) && (
            <InlineError>Alege cel puțin coloana „Index nou” (sau „Consum”, dacă fișierul are doar consumul) și una dintre „Serie contor” sau „Apartament”, ca să știm ce citire aparține cărui contor.</InlineError>
          )}
          <h3>Primele rânduri din fișier</h3>
          <div className="mi-scroll">
            <table className="mi-table">
              <tbody>
                {sheet.rows.slice(Math.max(headerRow, 0), Math.max(headerRow, 0) + 9).map((r, i) => (
                  <tr key={i}>{Array.from({ length: width }, (_, c) => <td key={c}>{r[c] ?? ''}</td>)}</tr>
                ))}
              </tbody>
            </table>
          </div>
        </div>
      )}

      {stage === 'review' && (
        <div className="mi-review">
          <div className="mi-cards">
            <Card
              label="Rânduri completate"
              value={counts.filled}
              hint={counts.total > counts.filled ? `din ${counts.total} din fișier`
                : origin === 'ocr' ? `din ${pages ? countWithDe(pages, 'pagină', 'pagini') : 'document'}, prin OCR`
                : origin === 'pdf' ? 'din textul PDF-ului' : 'din fișier'}
            />
            <Card label="Gata de salvat" value={counts.apply} hint={counts.replacements > 0 ? `din care ${counts.replacements} înlocuiri` : 'intră în salvare'} />
            <Card label="De verificat" value={counts.check} hint={counts.check > 0 ? 'index scăzut, consum neobișnuit' : 'nimic suspect'} />
            <Card label="Cu probleme" value={counts.problems} hint="negăsit, ambiguu, invalid" />
            <Card label="Omise" value={counts.skipped} hint="există deja, goale, excluse" />
          </div>
          {historyFailed && <InlineError>Istoricul de consum nu s-a putut încărca: consumurile neobișnuite nu sunt verificate.</InlineError>}
          <div className="mi-toolbar">
            <Select
              aria-label="Arată"
              value={filter}
              onChange={(v) => { setFilter(v as ReviewFilter); setShown(ROWS_PAGE); }}
              options={[
                { value: 'filled', label: `Rânduri completate (${counts.filled})` },
                { value: 'all', label: `Toate rândurile din fișier (${counts.total})` },
                { value: 'apply', label: `Intră în salvare (${counts.apply})` },
                { value: 'check', label: `De verificat (${counts.check})` },
                { value: 'problems', label: `Cu probleme (${counts.problems})` },
                { value: 'skipped', label: `Omise (${counts.skipped})` },
                ...(Object.keys(STATUS_LABELS) as (keyof typeof STATUS_LABELS)[]).map((s) => ({
                  value: `status:${s}`,
                  label: `${STATUS_LABELS[s]} (${evaluated.filter((r) => r.status === s).length})`,
                })),
              ]}
            />
            <SearchField value={search} onChange={(v) => { setSearch(v); setShown(ROWS_PAGE); }} placeholder="Caută apartament sau serie" />
            {fileName && <span className="mi-dim">{fileName}</span>}
            <Button disabled={visible.filter(needsCheck).length === 0} onClick={confirmVisible}>
              Confirmă rândurile vizibile ({visible.filter(needsCheck).length})
            </Button>
            {origin === 'ocr' && documentUrl && (
              <Button variant="ghost" onClick={() => setShowDocument((v) => !v)}>{showDocument ? 'Ascunde documentul' : 'Arată documentul'}</Button>
            )}
          </div>
          <div className={showDocument && documentUrl ? 'mi-beside' : undefined}>
          {showDocument && documentUrl && <iframe className="mi-document" title="Documentul citit" src={documentUrl} />}
          <div className="mi-scroll">
            <table className="mi-table" aria-label="Rândurile fișierului">
              <thead>
                <tr>
                  <th>Rând</th><th>Apartament</th><th>Contor</th><th className="num">Index anterior</th><th>Index nou</th>
                  <th className="num">Consum</th><th>Stare</th><th>Acțiuni</th>
                </tr>
              </thead>
              <tbody>
                {visible.slice(0, shown).map((r) => (
                  <ReviewRow key={r.row.id} r={r} targets={targets} rows={evaluated} edits={edits} onEdit={edit} onEdits={setEdits} />
                ))}
              </tbody>
            </table>
          </div>
          </div>
          {visible.length > shown && (
            <Button variant="ghost" onClick={() => setShown((n) => n + ROWS_PAGE)}>
              Arată mai multe ({countWithDe(visible.length - shown, 'rând rămas', 'rânduri rămase')})
            </Button>
          )}
        </div>
      )}

      {stage === 'saving' && (
        <div className="mi-saving" aria-live="polite">
          <p>Se salvează {countWithDe(progress.total, 'citire', 'citiri')} pentru {periodText}… {progress.done} din {progress.total}</p>
          <div className="mi-bar"><span style={{ width: `${progress.total ? (progress.done / progress.total) * 100 : 0}%` }} /></div>
          <p className="mi-dim">Poți opri oricând: rândurile deja salvate rămân salvate.</p>
        </div>
      )}

      {stage === 'done' && (
        <div className="mi-done">
          <div className="mi-cards">
            <Card label="Salvate" value={saved} />
            <Card label="Sărite" value={outcomes.filter((o) => o.result.kind === 'skipped').length} hint="aveau deja citire" />
            <Card label="Eșuate" value={outcomes.filter((o) => o.result.kind === 'failed').length} />
            <Card label="Anulate" value={outcomes.filter((o) => o.result.kind === 'cancelled').length} hint="oprite înainte de salvare" />
          </div>
          <p>{countWithDe(saved, 'citire salvată', 'citiri salvate')} pentru {periodText}. Grila lunii a fost reîncărcată. Poți închide panoul.</p>
          {closedPeriod && (
            <InlineError>Luna {periodText} e închisă în contabilitate, iar serverul refuză citirile noi. Redeschide perioada din Perioade contabile, apoi reia importul (rândurile salvate deja rămân).</InlineError>
          )}
          {outcomes.some((o) => o.result.kind !== 'saved') && (
            <>
              <p>Rândurile care nu s-au salvat, cu motivul serverului:</p>
              <table className="mi-table">
                <thead><tr><th>Rând</th><th>Apartament</th><th>Contor</th><th>Index nou</th><th>Rezultat</th><th>Motiv</th></tr></thead>
                <tbody>
                  {outcomes.filter((o) => o.result.kind !== 'saved').map((o) => (
                    <tr key={o.row.row.id}>
                      <td>{o.row.row.src}</td><td>{o.row.row.fields.apartment}</td><td>{o.row.target ? targetLabel(o.row.target) : ''}</td>
                      <td>{o.row.newIndex === null ? '' : String(o.row.newIndex).replace('.', ',')}</td>
                      <td>{o.result.kind === 'failed' ? 'Eșuat' : o.result.kind === 'skipped' ? 'Sărit' : 'Anulat'}</td><td>{o.result.message}</td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </>
          )}
          <Button onClick={report}>Descarcă raportul de erori (.csv)</Button>
        </div>
      )}

      <ConfirmDialog
        open={confirming}
        title={`Se salvează ${countWithDe(counts.apply, 'citire', 'citiri')} pentru ${periodText}`}
        message={confirmText(counts, evaluated, year, month)}
        confirmLabel={`Salvează ${counts.apply}`}
        cancelLabel="Mai verific"
        onClose={() => setConfirming(false)}
        onConfirm={() => void save()}
      />
      <ConfirmDialog
        open={closing}
        title="Închizi importul?"
        message="Ai un import neterminat. Închizi fără să salvezi?"
        tone="warn"
        confirmLabel="Închide"
        cancelLabel="Rămân"
        onClose={() => setClosing(false)}
        onConfirm={onClose}
      />
    </Sheet>
  );
}

function confirmText(counts: ReturnType<typeof reviewCounts>, rows: EvaluatedRow[], year: number, month: number): string {
  const parts = [`Citirile lunii ${lowerPeriod(year, month)} intră direct în evidență.`];
  if (counts.replacements > 0)
    parts.push(`${counts.replacements} ${pluralRo(counts.replacements, 'citire existentă va fi înlocuită', 'citiri existente vor fi înlocuite', 'de citiri existente vor fi înlocuite')}.`);
  const resets = rows.filter((r) => r.apply && r.status === 'decrease').length;
  if (resets > 0) parts.push(`${resets} ${pluralRo(resets, 'contor resetat', 'contoare resetate', 'de contoare resetate')}: consumul lor e indexul nou.`);
  const spikes = rows.filter((r) => r.apply && r.status === 'spike').length;
  if (spikes > 0) parts.push(`${spikes} ${pluralRo(spikes, 'citire are', 'citiri au', 'de citiri au')} consum neobișnuit.`);
  const left = rows.filter((r) => !r.apply && r.status !== 'empty').length;
  if (left > 0)
    parts.push(`${left} ${pluralRo(left, 'rând cu probleme, neconfirmat sau omis rămâne nesalvat', 'rânduri cu probleme, neconfirmate sau omise rămân nesalvate', 'de rânduri cu probleme, neconfirmate sau omise rămân nesalvate')}.`);
  return parts.join(' ');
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

const qty = (v: number | null) => (v === null ? '' : new Intl.NumberFormat('ro-RO', { maximumFractionDigits: 3 }).format(v));

function ReviewRow({ r, targets, rows, edits, onEdit, onEdits }: {
  r: EvaluatedRow;
  targets: ImportTarget[];
  rows: EvaluatedRow[];
  edits: Map<number, RowEdits>;
  onEdit: (id: number, change: RowEdits) => void;
  onEdits: (next: Map<number, RowEdits>) => void;
}) {
  const [choosing, setChoosing] = useState(false);
  const badge = statusBadge(r);
  const f = r.row.fields;
  const id = r.row.id;
  const current = edits.get(id) ?? {};
  const chooser = choosing || r.status === 'notfound' || r.status === 'ambiguous';
  // Only a row whose meter is being chosen needs its options: the candidates, else the apartment's
  // meters, else every meter.
  const options = useMemo(() => {
    if (!chooser) return [];
    if (r.candidates.length > 0) return r.candidates;
    const key = f.apartment ? apartmentKey(f.apartment) : '';
    const own = key ? targets.filter((t) => apartmentKey(t.apartment) === key) : [];
    return own.length > 0 ? own : targets;
  }, [chooser, r.candidates, f.apartment, targets]);
  const place = [f.building, f.staircase ? `sc. ${f.staircase}` : ''].filter(Boolean).join(', ');
  return (
    <tr data-status={r.status}>
      <td>{r.row.src}</td>
      <td>{f.apartment || '—'}{place && <small className="mi-dim"> {place}</small>}</td>
      <td>
        {r.target && !chooser ? (
          <span>{r.target.utility} · {r.target.serial ?? 'fără serie'}</span>
        ) : (
          <Select
            aria-label={`Contorul rândului ${r.row.src}`}
            value={current.meterId ?? ''}
            placeholder="Alege contorul…"
            width={220}
            onChange={(v) => { onEdit(id, { meterId: v }); setChoosing(false); }}
            options={options.slice(0, 500).map((t) => ({ value: t.meterId, label: targetLabel(t) }))}
          />
        )}
      </td>
      <td className="num" title={r.fileOldDiffers ? `În fișier: ${f.oldIndex}` : undefined}>{qty(r.oldIndex)}{r.fileOldDiffers ? ' *' : ''}</td>
      <td>
        <Input
          numeric
          width={110}
          aria-label={`Index nou, rândul ${r.row.src}`}
          value={current.valueText ?? (f.newIndex === '' ? '' : f.newIndex)}
          onChange={(e) => onEdit(id, { valueText: e.target.value })}
        />
      </td>
      <td className="num">{r.consumption === null ? '' : `${qty(r.consumption)} ${r.target?.unit ?? ''}`}</td>
      <td title={r.message}>
        <Badge tone={badge.tone}>{badge.label}</Badge>
        {r.row.origin === 'ocr' && <Badge tone="neutral">OCR</Badge>}
        {r.message && <small className="mi-msg">{r.message}</small>}
      </td>
      <td>
        <div className="ri-actions">
        {r.status === 'decrease' && !r.acked && (
          <Button size="sm" title="Contorul a fost schimbat sau resetat: consumul devine indexul nou" onClick={() => onEdit(id, { ack: true })}>Contor resetat</Button>
        )}
        {(r.status === 'spike' || r.status === 'review') && r.needsAck && !r.acked && <Button size="sm" onClick={() => onEdit(id, { ack: true })}>Confirmă</Button>}
        {r.acked && r.status !== 'excluded' && <Button size="sm" variant="ghost" onClick={() => onEdit(id, { ack: false })}>Anulează</Button>}
        {r.status === 'exists' && <Button size="sm" onClick={() => onEdit(id, { replace: true })}>Înlocuiește</Button>}
        {r.mode === 'replace' && current.replace && <Button size="sm" variant="ghost" onClick={() => onEdit(id, { replace: false })}>Păstrează</Button>}
        {r.status === 'duplicate' && <Button size="sm" onClick={() => onEdits(keepOnly(rows, r, edits))}>Doar acesta</Button>}
        {r.target && !chooser && <Button size="sm" variant="ghost" onClick={() => setChoosing(true)}>Schimbă contorul</Button>}
        {r.status === 'excluded'
          ? <Button size="sm" variant="ghost" onClick={() => onEdit(id, { excluded: false })}>Include</Button>
          : <Button size="sm" variant="ghost" onClick={() => onEdit(id, { excluded: true })}>Exclude rândul din import</Button>}
        </div>
      </td>
    </tr>
  );
}
