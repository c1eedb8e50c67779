// The simulation before a penalty calculation: its effect on every apartment's
// debt, page by page, the anomaly that must be confirmed, then the application.
import { useEffect, useRef, useState } from 'react';
import { formatLeiRounded, formatMoney } from '../../core/format';
import { Button, Checkbox, Dialog, ErrorState, SkeletonTable, StatCard, toast, toneColor } from '../../core/toolkit';
import { applyCalculation, previewPage, startPreview } from './penalties.data';
import { anomalyText, appliedText, billsChangedText, canApply, readSimulation, signed, type Simulation } from './penalties.logic';

interface Props {
  onClose: () => void;
  onApplied: () => void;
}

export function SimulationDialog({ onClose, onApplied }: Props) {
  const [sim, setSim] = useState<Simulation | null>(null);
  const [error, setError] = useState<unknown>(null);
  const [attempt, setAttempt] = useState(0);
  const [pageLoading, setPageLoading] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [applying, setApplying] = useState(false);
  const pageCtrl = useRef<AbortController | null>(null);

  useEffect(() => {
    let alive = true;
    setSim(null);
    setError(null);
    setConfirmed(false);
    startPreview().then(
      (raw) => { if (alive) setSim(readSimulation(raw)); },
      (err) => { if (alive) setError(err); },
    );
    return () => { alive = false; pageCtrl.current?.abort(); };
  }, [attempt]);

  const goTo = (page: number) => {
    if (!sim) return;
    pageCtrl.current?.abort();
    const c = new AbortController();
    pageCtrl.current = c;
    setPageLoading(true);
    previewPage(sim.token, page, c.signal).then(
      (raw) => {
        if (c.signal.aborted) return;
        const next = readSimulation(raw);
        // The token and totals stay those of the simulation; a page brings only its rows.
        setSim((s) => (s ? { ...s, rows: next.rows, page: next.page, lastPage: next.lastPage || s.lastPage, total: next.total || s.total } : s));
        setPageLoading(false);
      },
      (err) => {
        if (c.signal.aborted) return;
        setPageLoading(false);
        toast.error(err);
      },
    );
  };

  const apply = async () => {
    if (!sim || !canApply(sim, pageLoading, confirmed, applying)) return;
    setApplying(true);
    try {
      const answer = await applyCalculation(sim.token, confirmed);
      toast.ok(typeof answer?.message === 'string' && answer.message ? answer.message : 'Penalizările au fost calculate.', appliedText(answer));
      onApplied();
    } catch (err) {
      toast.error(err, 'Serverul a refuzat calcularea');
      setApplying(false);
    }
  };

  const close = () => { if (!applying) onClose(); };
  const t = sim?.totals;

  let body;
  if (error) body = <ErrorState title="Nu am putut face simularea" error={error} onRetry={() => setAttempt((n) => n + 1)} />;
  else if (!sim || !t) body = <SkeletonTable columns={6} rows={6} />;
  else {
    body = (
      <div className="pn-sim">
        <div className="pn-figures">
          <StatCard label="Apartamente afectate" value={String(t.apartments)} hint={billsChangedText(t.bills)} />
          <StatCard label="Penalizări după calcul" value={formatLeiRounded(t.penaltiesAfter)} hint={`înainte ${formatMoney(t.penaltiesBefore)} lei`} />
          <StatCard
            label="Datoria după calcul"
            value={<span style={{ color: t.debtDelta > 0 ? toneColor('warn') : undefined }}>{formatLeiRounded(t.debtAfter)}</span>}
            hint={`variație ${signed(t.debtDelta)} lei`}
          />
        </div>
        <div className="pn-scroll">
          <table className="pn-table">
            <thead>
              <tr>
                <th>Apartament</th><th className="pn-num">Penalizări înainte</th><th className="pn-num">după</th>
                <th className="pn-num">Datorie înainte</th><th className="pn-num">după</th><th className="pn-num">Variație</th>
              </tr>
            </thead>
            <tbody className={pageLoading ? 'pn-dim' : undefined}>
              {sim.rows.map((r, i) => (
                <tr key={`${r.apartment}-${i}`}>
                  <td>Ap. {r.apartment}</td>
                  <td className="pn-num">{formatMoney(r.penaltiesBefore)}</td>
                  <td className="pn-num">{formatMoney(r.penaltiesAfter)}</td>
                  <td className="pn-num">{formatMoney(r.debtBefore)}</td>
                  <td className="pn-num">{formatMoney(r.debtAfter)}</td>
                  <td className="pn-num" style={{ color: r.debtDelta > 0 ? toneColor('warn') : undefined }}>{signed(r.debtDelta)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {sim.lastPage > 1 && (
          <div className="pn-pager">
            <span>Pagina {sim.page} din {sim.lastPage} · {sim.total} apartamente</span>
            <Button size="sm" disabled={sim.page <= 1 || pageLoading} onClick={() => goTo(sim.page - 1)}>Anterioară</Button>
            <Button size="sm" disabled={sim.page >= sim.lastPage || pageLoading} onClick={() => goTo(sim.page + 1)}>Următoarea</Button>
          </div>
        )}
        {t.anomaly && (
          <div className="pn-alert" role="alert">
            <p>{anomalyText(t)}</p>
            <Checkbox
              checked={confirmed}
              onChange={setConfirmed}
              label="Am verificat lanțul de liste și vreau să aplic totuși calcularea."
            />
          </div>
        )}
        <p className="pn-dim">
          Cota, plafonul și regula de calcul sunt cele existente ale asociației; de verificat cu un jurist (Legea 196/2018), inclusiv dacă penalitatea se poate calcula peste penalități.
        </p>
      </div>
    );
  }

  return (
    <Dialog
      open
      onClose={close}
      closeOnBackdrop={!applying}
      width={760}
      title="Simulare: ce ar face calcularea penalizărilor"
      subtitle="Nimic nu s-a salvat. Vezi efectul asupra datoriei fiecărui apartament și confirmă doar dacă e corect."
      footer={
        <>
          <Button onClick={close} disabled={applying}>Renunță (nu salva nimic)</Button>
          <Button variant="primary" loading={applying} disabled={!canApply(sim, pageLoading, confirmed, applying)} onClick={() => void apply()}>
            Confirmă și aplică
          </Button>
        </>
      }
    >
      {body}
    </Dialog>
  );
}
