// "Liste de plată" (/admin/generate-bills): the month's checks before
// generating, what goes into the lists, the staff cost, a preview per apartment
// made of the service's simulations, and generation, regeneration and deletion.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router-dom';
import { errorMessage } from '../../core/api';
import { formatInteger, formatLei, formatLeiRounded, formatMoney, formatMoneyOrDash, MONTH_NAMES, pluralRo, countWithDe } from '../../core/format';
import { runPool } from '../../core/data';
import { useScreenPeriod } from '../../core/shell/stores';
import {
  Badge,
  Button,
  Dialog,
  ErrorState,
  Field,
  Input,
  Menu,
  Page,
  PageHeader,
  Panel,
  Select,
  SkeletonCards,
  StatCard,
  toast,
  toneColor,
  toneTint,
} from '../../core/toolkit';
import {
  deletePeriod,
  fetchAccountingPeriods,
  fetchActivePenalties,
  fetchApartments,
  fetchColumns,
  fetchEmployees,
  fetchGenerationChecks,
  fetchGenerationStatus,
  fetchMonthlyInfo,
  fetchOverview,
  fetchPayroll,
  fetchPreviousBills,
  fetchReadingsProgress,
  generate,
  previewLine,
} from './generateBills.data';
import {
  buildChecks,
  buildPreview,
  carriedBalances,
  deletionConfirmed,
  expenseMethodText,
  firstBlocking,
  generatedText,
  listsText,
  monthTotals,
  payrollRows,
  penaltiesByApartment,
  periodKey,
  periodLower,
  periodStatus,
  periodTitle,
  previousPeriod,
  readApartment,
  readCarriedBill,
  readDataChecks,
  readExpense,
  readReadingsProgress,
  readSimAnswer,
  simulationLines,
  type Apartment,
  type Check,
  type Column,
  type DataChecks,
  type Expense,
  type ReadingsProgress,
  type SimOutcome,
} from './generateBills.logic';
import { PayrollPanel, type PayrollState } from './PayrollPanel';
import { PreviewPanel, type PreviewState } from './PreviewPanel';
import { BillsPrintDialog } from '../_bills-print';
import './generateBills.css';

const WORKERS = 4;

interface MonthState {
  key: string;
  expenses: Expense[];
  columns: Map<string, Column>;
  apartments: Apartment[];
  generated: number;
}

interface Success {
  count: number;
  warnings: string[];
  total: unknown;
  totalLoading: boolean;
}

function CheckRow({ check, onReading }: { check: Check; onReading: () => void }) {
  return (
    <li className="gb-check">
      <span className="gb-check__mark" style={{ color: toneColor(check.tone), background: toneTint(check.tone) }} aria-hidden="true" />
      <div className="gb-check__text">
        <div className="gb-check__title">
          <strong>{check.title}</strong>
          {check.blocking && <Badge tone="danger">Blochează</Badge>}
        </div>
        <p>{check.detail}</p>
        {check.actions.includes('reading') && (
          <div className="gb-check__actions">
            <Button size="sm" onClick={onReading}>Introdu citirea</Button>
          </div>
        )}
      </div>
    </li>
  );
}

export default function GenerateBills() {
  const navigate = useNavigate();
  // The screen's month is the working month, both ways.
  const [period, setPeriod] = useScreenPeriod();
  const key = periodKey(period);
  const [attempt, setAttempt] = useState(0);
  const [month, setMonth] = useState<MonthState | null>(null);
  const [monthError, setMonthError] = useState<unknown>(null);
  const [readings, setReadings] = useState<ReadingsProgress | null>(null);
  const [dataChecks, setDataChecks] = useState<DataChecks | null>(null);
  const [statuses, setStatuses] = useState<{ current: string | null; previous: string | null }>({ current: null, previous: null });
  const [payroll, setPayroll] = useState<PayrollState>({ kind: 'loading' });
  const [payrollAttempt, setPayrollAttempt] = useState(0);
  const [preview, setPreview] = useState<{ key: string; state: PreviewState }>({ key: '', state: { kind: 'none' } });
  const [generating, setGenerating] = useState(false);
  const [success, setSuccess] = useState<Success | null>(null);
  const [genError, setGenError] = useState<string | null>(null);
  const [confirmRegen, setConfirmRegen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [printOpen, setPrintOpen] = useState(false);
  const [deleteText, setDeleteText] = useState('');
  const [deleting, setDeleting] = useState(false);
  const previewSeq = useRef(0);
  const mounted = useRef(true);
  useEffect(() => () => { mounted.current = false; previewSeq.current += 1; }, []);


  // A new month makes any running preview count for nothing.
  useEffect(() => {
    previewSeq.current += 1;
    setSuccess(null);
    setGenError(null);
  }, [key]);

  // The month state, in one cancellable batch.
  useEffect(() => {
    const ctrl = new AbortController();
    const s = ctrl.signal;
    setMonth(null);
    setMonthError(null);
    Promise.all([fetchOverview(period, s), fetchColumns(s), fetchApartments(s), fetchGenerationStatus(period, s)]).then(
      ([overview, columns, apartments, generated]) => {
        if (s.aborted) return;
        setMonth({
          key,
          expenses: overview.map(readExpense),
          columns: new Map(columns.map((c) => [String(c.id), { id: String(c.id), name: String(c.name ?? ''), method: String(c.distribution_method ?? '') }])),
          apartments: apartments.map(readApartment),
          generated,
        });
      },
      (err) => { if (!s.aborted) setMonthError(err); },
    );
    return () => ctrl.abort();
  }, [key, attempt]); // eslint-disable-line react-hooks/exhaustive-deps

  // The secondary reads, each allowed to fail.
  const readChecks = useCallback((signal?: AbortSignal) => {
    fetchGenerationChecks(period, signal).then(
      (raw) => { if (!signal?.aborted) setDataChecks(readDataChecks(raw)); },
      () => { if (!signal?.aborted) setDataChecks(null); },
    );
  }, [period]);
  useEffect(() => {
    const ctrl = new AbortController();
    const s = ctrl.signal;
    setReadings(null);
    setDataChecks(null);
    setStatuses({ current: null, previous: null });
    fetchReadingsProgress(period, s).then((r) => { if (!s.aborted) setReadings(readReadingsProgress(r)); }, () => undefined);
    readChecks(s);
    const prev = previousPeriod(period);
    const years = prev.year === period.year ? [period.year] : [prev.year, period.year];
    Promise.all(years.map((y) => fetchAccountingPeriods(y, s))).then(
      (lists) => {
        if (s.aborted) return;
        const all = lists.flat();
        setStatuses({ current: periodStatus(all, period), previous: periodStatus(all, prev) });
      },
      () => undefined,
    );
    return () => ctrl.abort();
  }, [key, attempt]); // eslint-disable-line react-hooks/exhaustive-deps

  useEffect(() => {
    const ctrl = new AbortController();
    const s = ctrl.signal;
    setPayroll({ kind: 'loading' });
    Promise.all([fetchEmployees(s), fetchPayroll(period, s).catch(() => [] as Record<string, unknown>[])]).then(
      ([employees, items]) => { if (!s.aborted) setPayroll({ kind: 'ready', payroll: payrollRows(employees, items), hasPayroll: items.length > 0 }); },
      (error) => { if (!s.aborted) setPayroll({ kind: 'error', error }); },
    );
    return () => ctrl.abort();
  }, [key, attempt, payrollAttempt]); // eslint-disable-line react-hooks/exhaustive-deps

  // Derived values.
  const loaded = month !== null && month.key === key;
  const generated = loaded ? month.generated : 0;
  const checks = useMemo(
    () => (loaded
      ? buildChecks({ period, expenses: month.expenses, readings, dataChecks, status: statuses.current, previousStatus: statuses.previous, generated })
      : []),
    [loaded, month, period, readings, dataChecks, statuses, generated],
  );
  const blocking = firstBlocking(checks);
  const totals = loaded ? monthTotals(month.expenses) : null;
  const lines = useMemo(() => (loaded ? simulationLines(month.expenses, month.columns, period) : []), [loaded, month, period]);
  const previewState: PreviewState = preview.key === key ? preview.state : { kind: 'none' };
  const ready = previewState.kind === 'ready' ? previewState.preview : null;
  const activeApartments = loaded ? month.apartments.filter((a) => a.active && !a.exempt).length : 0;
  const running = previewState.kind === 'running';
  const canGenerate = loaded && ready !== null && blocking === null && !deleting && !generating && !running;

  // Preview.
  const runPreview = async () => {
    if (!loaded) return;
    const seq = ++previewSeq.current;
    const alive = () => mounted.current && previewSeq.current === seq;
    const runKey = key;
    const simLines = lines;
    const apartments = month.apartments;
    setPreview({ key: runKey, state: { kind: 'running', done: 0, total: simLines.length } });
    try {
      const carried = fetchPreviousBills(previousPeriod(period)).then(
        (rows) => carriedBalances(rows.map(readCarriedBill), apartments),
        () => null,
      );
      const penalties = fetchActivePenalties().then(penaltiesByApartment, () => null);
      const outcomes = new Map<string, SimOutcome>();
      let done = 0;
      await runPool(simLines, WORKERS, async (line) => {
        try {
          outcomes.set(line.key, { ok: true, answer: readSimAnswer(await previewLine(line.body)) });
        } catch (err) {
          outcomes.set(line.key, { ok: false, error: errorMessage(err) });
        }
        done += 1;
        if (alive()) setPreview({ key: runKey, state: { kind: 'running', done, total: simLines.length } });
      }, alive);
      const [c, p] = await Promise.all([carried, penalties]);
      if (!alive()) return;
      setPreview({ key: runKey, state: { kind: 'ready', preview: buildPreview(period, simLines, outcomes, apartments, c, p) } });
    } catch (error) {
      if (alive()) setPreview({ key: runKey, state: { kind: 'error', error } });
    }
  };

  // Generation: with lists already there, the checks are read again, the old lists deleted, then the new ones made.
  const runGenerate = async () => {
    if (!loaded || generating) return;
    setConfirmRegen(false);
    setGenerating(true);
    setGenError(null);
    setSuccess(null);
    const target = period;
    let deleted = false;
    try {
      if (generated > 0) {
        let fresh: DataChecks | null = null;
        try {
          fresh = readDataChecks(await fetchGenerationChecks(target));
        } catch {
          fresh = null;
        }
        if (fresh) setDataChecks(fresh);
        if (fresh && !fresh.ok) {
          setGenError(`Generarea este blocată: ${fresh.blockers.map((b) => b.message).join(' ')}`);
          return;
        }
        await deletePeriod(target);
        deleted = true;
      }
      const answer = await generate(target);
      const count = Number(answer?.count) || 0;
      const warnings = Array.isArray(answer?.warnings) ? answer.warnings.map(String).filter((w) => w.trim() !== '') : [];
      setMonth((m) => (m && m.key === periodKey(target) ? { ...m, generated: count } : m));
      setSuccess({ count, warnings, total: null, totalLoading: true });
      toast.ok(generatedText(count), `Pentru ${periodTitle(target)}.`);
      fetchMonthlyInfo(target).then(
        (total) => setSuccess((s) => (s ? { ...s, total, totalLoading: false } : s)),
        () => setSuccess((s) => (s ? { ...s, totalLoading: false } : s)),
      );
    } catch (err) {
      if (deleted) {
        setMonth((m) => (m && m.key === periodKey(target) ? { ...m, generated: 0 } : m));
        setGenError(`Listele vechi ale lunii au fost șterse, dar cele noi nu s-au generat: ${errorMessage(err)}`);
      } else {
        setGenError(errorMessage(err));
      }
    } finally {
      setGenerating(false);
    }
  };

  const runDelete = async () => {
    if (!deletionConfirmed(deleteText) || deleting) return;
    setDeleting(true);
    try {
      const answer = await deletePeriod(period);
      const count = Number(answer?.count) || 0;
      toast.ok(`${listsText(count)} ${pluralRo(count, 'ștearsă', 'șterse', 'șterse')}`, 'Plățile încasate s-au păstrat și se reaplică la regenerare.');
      setDeleteOpen(false);
      setDeleteText('');
      setSuccess(null);
      setAttempt((n) => n + 1);
    } catch (err) {
      toast.error(err);
    } finally {
      setDeleting(false);
    }
  };

  const thisYear = new Date().getFullYear();
  const yearOptions = [];
  for (let y = thisYear + 1; y >= thisYear - 4; y -= 1) yearOptions.push({ value: String(y), label: String(y) });
  if (!yearOptions.some((o) => o.value === String(period.year))) yearOptions.push({ value: String(period.year), label: String(period.year) });

  const footerText = !ready
    ? 'Previzualizează întâi: generarea rămâne blocată până vezi cifrele pe apartamente.'
    : `${countWithDe(ready.rows.length, 'apartament', 'apartamente')} · total estimat ${formatLei(ready.totals.total)} pentru ${periodLower(period)}`;

  return (
    <Page className="gb-screen">
      <PageHeader
        title="Liste de plată"
        subtitle="Alege luna, verifică ce intră în calcul, previzualizează pe apartamente, apoi generează."
        actions={
          <>
            <Button onClick={() => setAttempt((n) => n + 1)}>Reîncarcă</Button>
            <Button onClick={() => setPrintOpen(true)}>Tipărire și PDF</Button>
            <Menu
              label="Mai multe"
              align="end"
              items={generated > 0
                ? [{ label: 'Șterge listele lunii…', danger: true, disabled: generating || deleting || running, onSelect: () => { setDeleteText(''); setDeleteOpen(true); } }]
                : [{ label: 'Nu există liste de șters', disabled: true, onSelect: () => undefined }]}
            />
          </>
        }
      />

      <div className="gb-period">
        <Field label="An" inline>
          <Select value={String(period.year)} options={yearOptions} onChange={(y) => setPeriod((p) => ({ ...p, year: Number(y) }))} width={110} />
        </Field>
        <Field label="Luna" inline>
          <Select
            value={String(period.month)}
            options={MONTH_NAMES.map((m, i) => ({ value: String(i + 1), label: m }))}
            onChange={(m) => setPeriod((p) => ({ ...p, month: Number(m) }))}
            width={150}
          />
        </Field>
        {loaded && (generated > 0 ? <Badge tone="warn">{generatedText(generated)}</Badge> : <Badge>Nicio listă generată</Badge>)}
      </div>

      {success && (
        <div className="gb-success" role="status">
          <strong>Listele de plată au fost generate</strong>
          <span>{listsText(success.count)} pentru {periodLower(period)}.</span>
          <span>Total facturat <strong>{success.totalLoading ? '…' : success.total == null ? '—' : formatLei(success.total)}</strong></span>
          {success.warnings.map((w, i) => <span key={i} className="gb-warn">{w}</span>)}
        </div>
      )}
      {genError && <div className="gb-error" role="alert">{genError}</div>}

      {monthError ? (
        <ErrorState title="Nu am putut încărca luna" error={monthError} onRetry={() => setAttempt((n) => n + 1)} />
      ) : !loaded ? (
        <SkeletonCards count={4} />
      ) : (
        <>
          <div className="gb-figures">
            <StatCard
              label="Facturi furnizor"
              value={formatInteger(month.expenses.length)}
              hint={formatLeiRounded(totals!.total)}
            />
            <StatCard
              label="Nerepartizat"
              value={<span style={{ color: Math.abs(totals!.remaining) >= 0.01 ? toneColor('warn') : undefined }}>{formatMoney(totals!.remaining)}</span>}
              unit="lei"
              hint={totals!.withRemaining > 0 ? `pe ${countWithDe(totals!.withRemaining, 'factură', 'facturi')}` : 'toate facturile sunt repartizate'}
            />
            <StatCard label="Apartamente" value={formatInteger(activeApartments)} hint={`${month.apartments.length} în asociație`} />
            <StatCard
              label="Indexuri trimise"
              value={readings ? `${readings.submitted}/${readings.totalWithMeters}` : '—'}
              hint={readings ? 'apartamente cu contor' : 'nu am putut verifica'}
            />
          </div>

          <Panel title="Înainte de generare" subtitle="Ce verifică un administrator înainte să apese butonul.">
            <ul className="gb-checks">
              {checks.map((c) => <CheckRow key={c.key} check={c} onReading={() => navigate('/admin/bulk-readings')} />)}
            </ul>
          </Panel>

          <Panel title="Ce intră în calcul" subtitle={`Facturile lunii ${periodLower(period)} și coloanele pe care se repartizează.`}>
            {month.expenses.length === 0 ? (
              <div className="gb-empty">
                <strong>Nicio factură de furnizor</strong>
                <p>Generarea eșuează fără facturi. Înregistrează-le la „Facturi furnizori”, apoi revino aici.</p>
              </div>
            ) : (
              <div className="gb-scroll">
                <table className="gb-table">
                  <thead>
                    <tr><th>Furnizor</th><th>Factura</th><th>Coloana</th><th>Repartizare</th><th className="gb-num">Suma lunii</th><th className="gb-num">Rămas</th></tr>
                  </thead>
                  <tbody>
                    {month.expenses.map((e) => (
                      <tr key={e.id}>
                        <td>{e.providerName || '—'}</td>
                        <td>{e.invoiceNumber || '—'}</td>
                        <td>{e.categoryName || '—'}</td>
                        <td>
                          {expenseMethodText(e, month.columns)}
                          {e.isMultiMonth && <> <Badge tone="info">pe mai multe luni</Badge></>}
                        </td>
                        <td className="gb-num">{formatMoney(e.monthlyAmount)}</td>
                        <td className={Math.abs(e.remaining) >= 0.01 ? 'gb-num gb-warn' : 'gb-num'}>{Math.abs(e.remaining) < 0.01 ? '—' : formatMoneyOrDash(e.remaining)}</td>
                      </tr>
                    ))}
                  </tbody>
                </table>
              </div>
            )}
          </Panel>

          <PayrollPanel state={payroll} onRetry={() => setPayrollAttempt((n) => n + 1)} />

          <PreviewPanel state={previewState} simulations={lines.length} onRun={() => void runPreview()} />
        </>
      )}

      <div className="gb-footer">
        <div className="gb-footer__text">
          <span>{footerText}</span>
          {blocking && <span className="gb-danger">Generarea e blocată: {blocking.title}. {blocking.detail}</span>}
        </div>
        <div className="gb-footer__actions">
          <Button onClick={() => void runPreview()} disabled={!loaded || running || lines.length === 0} loading={running}>
            {ready ? 'Recalculează previzualizarea' : 'Previzualizează'}
          </Button>
          <Button variant="primary" disabled={!canGenerate} loading={generating} onClick={() => (generated > 0 ? setConfirmRegen(true) : void runGenerate())}>
            {generated > 0 ? 'Regenerează listele' : 'Generează listele'}
          </Button>
        </div>
      </div>

      <BillsPrintDialog open={printOpen} onClose={() => setPrintOpen(false)} year={period.year} month={period.month} count={generated} />

      <Dialog
        open={confirmRegen}
        onClose={() => setConfirmRegen(false)}
        title="Regenerezi listele de plată?"
        tone="warn"
        width={460}
        footer={
          <>
            <Button onClick={() => setConfirmRegen(false)}>Renunță</Button>
            <Button variant="danger" onClick={() => void runGenerate()}>Șterge și regenerează</Button>
          </>
        }
      >
        <p style={{ margin: 0 }}>
          Pentru {periodLower(period)} există deja {listsText(generated)}. Le ștergem și le construim din nou, cu facturile și indexurile de acum. Plățile deja încasate pe ele se păstrează și se reaplică automat.
        </p>
      </Dialog>

      <Dialog
        open={deleteOpen}
        onClose={() => { if (!deleting) setDeleteOpen(false); }}
        closeOnBackdrop={!deleting}
        title="Șterge listele de plată"
        tone="danger"
        onSubmit={() => void runDelete()}
        footer={
          <>
            <Button onClick={() => setDeleteOpen(false)} disabled={deleting}>Renunță</Button>
            <Button type="submit" variant="danger" disabled={!deletionConfirmed(deleteText)} loading={deleting}>Șterge listele</Button>
          </>
        }
      >
        <p style={{ marginTop: 0 }}>
          Se șterg {listsText(generated)} pentru {periodLower(period)}. Plățile încasate se păstrează și se reaplică la regenerare. Scrie <strong>șterge</strong> ca să confirmi.
        </p>
        <Field label="Confirmare">
          <Input value={deleteText} onChange={(e) => setDeleteText(e.target.value)} placeholder="șterge" autoFocus disabled={deleting} />
        </Field>
      </Dialog>
    </Page>
  );
}
