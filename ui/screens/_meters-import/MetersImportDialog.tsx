// "Import contoare": a spreadsheet of new meters read here, every row checked by the service in a dry run,
// the verdicts reviewed, then the accepted rows created in batches. Nothing is created before the user
// confirms; what the service refuses is listed with its reasons and can be saved as a report.
import { useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../core/api';
import { saveBytes } from '../../core/host/files';
import { downloadCsv } from '../../core/format/csv';
import { Badge, Button, ConfirmDialog, Dialog, EmptyState, InlineError, Segmented, toast } from '../../core/toolkit';
import { readWorkbook } from './importPanel.data';
import { checkMeterRows, createMeterRows, fetchMetersTemplate } from './metersImport.data';
import {
  batches, confirmMessage, confirmTitle, doneText, filterVerdicts, indexText, meterFileRows, meterText, pickMeterSheet,
  rejectRepeatedSerials, rejectedReport, reviewCounts, reviewFooter, rowsText, startFilter, verdictBadge,
  type FileRow, type ReviewFilter, type Verdict,
} from './metersImport.logic';
import { decodeText, fileKind, splitCsv } from './sheetReading';
import './metersImport.css';

export interface MetersImportDialogProps {
  onClose: () => void;
  /** Called when at least one meter was created, so the grid shows them. */
  onCreated: () => void;
}

type Stage =
  | { kind: 'source'; error?: string }
  | { kind: 'reading'; file: string }
  | { kind: 'checking'; file: string; done: number; total: number }
  | { kind: 'review'; file: string; rows: FileRow[]; verdicts: Verdict[] }
  | { kind: 'saving'; done: number; total: number }
  | { kind: 'done'; created: number; rejected: Verdict[]; stopped?: string };

const DROP_TEXT = 'Coloane: Apartament, Bloc, Scara, Utilitate, Serie, Index inițial, Data montării, Locație, Următoarea verificare. Utilitățile pot fi apă rece, apă caldă, gaze, energie electrică, căldură.';
const NOTE = 'Nimic nu se creează până nu confirmi. Seria trebuie să fie unică pe utilitate; indexul inițial este indexul de la care pornește prima citire.';

async function sheetsOf(file: File) {
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (fileKind(bytes.subarray(0, 8), file.name) === 'spreadsheet' && bytes[0] === 0x50 && bytes[1] === 0x4b) return readWorkbook(bytes);
  return [{ name: file.name, rows: splitCsv(decodeText(bytes)) }];
}

export function MetersImportDialog({ onClose, onCreated }: MetersImportDialogProps) {
  const [stage, setStage] = useState<Stage>({ kind: 'source' });
  const [filter, setFilter] = useState<ReviewFilter>('all');
  const [confirming, setConfirming] = useState(false);
  const [dragging, setDragging] = useState(false);
  const input = useRef<HTMLInputElement>(null);
  const busy = stage.kind === 'reading' || stage.kind === 'checking' || stage.kind === 'saving';

  const read = async (file: File | undefined) => {
    if (!file || busy) return;
    setStage({ kind: 'reading', file: file.name });
    let rows: FileRow[];
    try {
      const reading = meterFileRows(pickMeterSheet(await sheetsOf(file)));
      if ('error' in reading) {
        setStage({ kind: 'source', error: reading.error });
        return;
      }
      rows = reading.rows;
    } catch {
      setStage({ kind: 'source', error: 'Fișierul nu a putut fi citit.' });
      return;
    }
    try {
      const verdicts: Verdict[] = [];
      setStage({ kind: 'checking', file: file.name, done: 0, total: rows.length });
      for (const batch of batches(rows)) {
        verdicts.push(...(await checkMeterRows(batch)));
        setStage({ kind: 'checking', file: file.name, done: verdicts.length, total: rows.length });
      }
      const checked = rejectRepeatedSerials(verdicts, rows);
      setFilter(startFilter(checked));
      setStage({ kind: 'review', file: file.name, rows, verdicts: checked });
    } catch (error) {
      setStage({ kind: 'source', error: errorMessage(error, 'Verificarea a eșuat.') });
    }
  };

  const create = async () => {
    if (stage.kind !== 'review') return;
    setConfirming(false);
    const accepted = new Set(stage.verdicts.filter((v) => v.status === 'ok').map((v) => v.row));
    const toCreate = stage.rows.filter((r) => accepted.has(r.row));
    const rejected = stage.verdicts.filter((v) => v.status !== 'ok');
    let created = 0;
    setStage({ kind: 'saving', done: 0, total: toCreate.length });
    try {
      let done = 0;
      for (const batch of batches(toCreate)) {
        const answer = await createMeterRows(batch);
        created += answer.created;
        rejected.push(...answer.rows.filter((v) => v.status !== 'ok'));
        done += batch.length;
        setStage({ kind: 'saving', done, total: toCreate.length });
      }
      setStage({ kind: 'done', created, rejected });
    } catch (error) {
      // What was created stays created; the message says the rest was not.
      setStage({ kind: 'done', created, rejected, stopped: errorMessage(error, 'Importul s-a oprit.') });
    } finally {
      if (created > 0) onCreated();
    }
  };

  const template = async () => {
    try {
      const text = await fetchMetersTemplate();
      await saveBytes(new TextEncoder().encode(typeof text === 'string' ? text : ''), 'model-import-contoare.csv', 'text/csv');
    } catch (error) {
      toast.error(error, 'Modelul nu s-a putut descărca');
    }
  };

  const review = stage.kind === 'review' ? stage : null;
  const counts = useMemo(() => (review ? reviewCounts(review.verdicts) : null), [review]);
  const shown = useMemo(() => (review ? filterVerdicts(review.verdicts, filter) : []), [review, filter]);
  const byRow = useMemo(() => new Map((review?.rows ?? []).map((r) => [r.row, r])), [review]);

  let footer;
  if (review && counts) {
    footer = (
      <div className="mi-footer">
        <span className="mi-muted">{reviewFooter(counts)}</span>
        <span className="mi-actions">
          <Button onClick={() => setStage({ kind: 'source' })}>Alt fișier</Button>
          <Button variant="primary" disabled={counts.ok === 0} onClick={() => setConfirming(true)}>Am verificat: creează {counts.ok}</Button>
        </span>
      </div>
    );
  } else if (stage.kind === 'done') {
    footer = <Button variant="primary" onClick={onClose}>Gata</Button>;
  } else {
    footer = <Button disabled={busy} onClick={onClose}>Închide</Button>;
  }

  return (
    <Dialog
      open
      onClose={() => { if (!busy) onClose(); }}
      closeOnBackdrop={false}
      title="Import contoare"
      subtitle="Contoare noi din Excel sau CSV: verifici ce s-a înțeles, apoi le creezi."
      width={820}
      footer={footer}
    >
      {stage.kind === 'source' && (
        <div className="mi-source">
          <div
            className={`mi-drop${dragging ? ' is-over' : ''}`}
            onDragOver={(e) => { e.preventDefault(); setDragging(true); }}
            onDragLeave={() => setDragging(false)}
            onDrop={(e) => { e.preventDefault(); setDragging(false); void read(e.dataTransfer.files?.[0]); }}
          >
            <strong>Trage aici fișierul Excel sau CSV</strong>
            <span className="mi-muted">{DROP_TEXT}</span>
            <span className="mi-actions">
              <Button variant="primary" onClick={() => input.current?.click()}>Alege fișierul</Button>
              <Button variant="ghost" onClick={() => void template()}>Descarcă modelul</Button>
            </span>
            <input
              ref={input}
              type="file"
              hidden
              aria-label="Fișierul cu contoare"
              accept=".xlsx,.csv,.txt"
              onChange={(e) => { const f = e.target.files?.[0]; e.target.value = ''; void read(f); }}
            />
          </div>
          <p className="mi-muted">{NOTE}</p>
          {stage.error && <InlineError>{stage.error}</InlineError>}
        </div>
      )}
      {stage.kind === 'reading' && <p className="mi-progress" role="status">Se citește {stage.file}…</p>}
      {stage.kind === 'checking' && (
        <p className="mi-progress" role="status">Se verifică rândurile… {stage.done} din {stage.total}</p>
      )}
      {stage.kind === 'saving' && (
        <p className="mi-progress" role="status">Se creează contoarele… {stage.done} din {stage.total}</p>
      )}
      {review && counts && (
        <div className="mi-review">
          <div className="mi-review__head">
            <span><strong>{review.file}</strong> · {rowsText(counts.all)}</span>
            <Segmented
              ariaLabel="Rânduri"
              value={filter}
              onChange={(v) => setFilter(v as ReviewFilter)}
              options={[
                { value: 'all', label: `Toate (${counts.all})` },
                { value: 'rejected', label: `Respinse (${counts.rejected})` },
                { value: 'ok', label: `Corecte (${counts.ok})` },
              ]}
            />
          </div>
          {shown.length === 0 ? (
            <EmptyState title="Niciun rând pentru filtrul ales" description="Schimbă filtrul de deasupra tabelului." />
          ) : (
            <div className="mi-table-wrap">
              <table className="mi-table">
                <thead>
                  <tr><th>Rând</th><th>Contor</th><th className="mi-num">Index inițial</th><th>Verificare</th></tr>
                </thead>
                <tbody>
                  {shown.map((v) => {
                    const meter = meterText(byRow.get(v.row));
                    const badge = verdictBadge(v);
                    return (
                      <tr key={v.row}>
                        <td className="mi-num">{v.row}</td>
                        <td><div>{meter.title}</div><div className="mi-muted">{meter.serial}</div></td>
                        <td className="mi-num">{indexText(v)}</td>
                        <td title={badge.all}>
                          <Badge tone={badge.tone}>{badge.label}</Badge>
                          {badge.text && <span className="mi-reason"> {badge.text}</span>}
                        </td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
        </div>
      )}
      {stage.kind === 'done' && (
        <div className="mi-done" role="status">
          <p>{doneText(stage.created, stage.rejected.length)}</p>
          {stage.stopped && <InlineError>Importul s-a oprit: {stage.stopped} Rândurile care urmau nu au fost create.</InlineError>}
          {stage.rejected.length > 0 && (
            <Button onClick={() => void downloadCsv('contoare-respinse.csv', rejectedReport(stage.rejected)).catch((e) => toast.error(e, 'Raportul nu s-a putut salva'))}>
              Descarcă raportul de respinse
            </Button>
          )}
        </div>
      )}
      {review && counts && (
        <ConfirmDialog
          open={confirming}
          title={confirmTitle(counts.ok)}
          message={confirmMessage(counts.rejected)}
          confirmLabel="Creează contoarele"
          onConfirm={() => void create()}
          onClose={() => setConfirming(false)}
        />
      )}
    </Dialog>
  );
}
