// The administrator's view: the month-closing checklist, the required actions, the association's
// figures, the financial-health score and the four analyses.
import { useMemo } from 'react';
import { useNavigate } from 'react-router-dom';
import { useLoad, type LoadState } from '../../core/data';
import { formatInteger, formatMoney, formatPeriod } from '../../core/format';
import { featureForRoute } from '../../core/shell/catalogue/access';
import { isReady } from '../../core/shell/catalogue/catalogue';
import { isBuiltPath } from '../../core/shell/screenModules';
import { periodQuery, workPeriod, type Period } from '../../core/shell/stores';
import { Card, EmptyState, Icon, Panel, StatusPill, toneColor, type Tone } from '../../core/toolkit';
import { CashflowPanel, DebtorsPanel, ExpensesPanel, FundsPanel } from './AnalysisPanels';
import { FactorBar, ScoreRing } from './charts';
import { fetchCashflow, fetchDistributionOverview, fetchGenerationStatus, fetchReadingsProgress } from './dashboard.data';
import {
  actionsFirst,
  actionsSubtitle,
  apartmentCount,
  checklistSteps,
  checklistSubtitle,
  collectionChange,
  healthScore,
  monthsText,
  rateChange,
  rateTone,
  readCashflow,
  readDistributionRemaining,
  readGenerationStatus,
  readReadingsProgress,
  workingFund,
  type AdminSummary,
  type Cashflow,
  type Change,
  type DashboardAction,
  type Read,
} from './dashboard.logic';

function asRead<T>(state: LoadState<T>): Read<T> {
  if (state.status === 'error') return { status: 'failed' };
  if (state.status === 'ready' && state.data !== undefined) return { status: 'ok', data: state.data };
  return { status: 'loading' };
}

/** Whether the route can be opened (marked ready and its screen built): otherwise it shows "în curând". */
function routeReady(route: string): boolean {
  const item = featureForRoute(route);
  return item !== null && isReady(item) && isBuiltPath(route);
}

/** The checklist's reads come with the screens that own them (readings, distribution, generation); until
 *  such a screen is built its read is not attempted and its steps say they could not be verified. */
function readOwnedBy<T>(route: string, read: () => Promise<T>): Promise<T> {
  return isBuiltPath(route) ? read() : Promise.reject(new Error('Citirea nu este încă disponibilă.'));
}

export function AdminView({ summary, version, tenant }: { summary: AdminSummary; version: number; tenant: string | null }) {
  const danger = actionsFirst(summary.actions);
  // One cash-flow read feeds both its panel and the rate's change among the figures.
  const cashflow = useLoad((s) => fetchCashflow(s).then(readCashflow), [version, tenant]);
  return (
    <div className="dash-admin">
      <Checklist summary={summary} version={version} tenant={tenant} />
      {danger && <Actions actions={summary.actions} />}
      <Figures summary={summary} cashflow={cashflow} />
      <HealthPanel summary={summary} />
      {!danger && <Actions actions={summary.actions} />}
      <div className="dash-analyses">
        <CashflowPanel state={cashflow} />
        <ExpensesPanel version={version} tenant={tenant} />
        <DebtorsPanel version={version} tenant={tenant} />
        <FundsPanel funds={summary.kpis.funds} />
      </div>
    </div>
  );
}

function Checklist({ summary, version, tenant }: { summary: AdminSummary; version: number; tenant: string | null }) {
  const navigate = useNavigate();
  const period: Period = workPeriod.current();
  const deps = [version, tenant, period.year, period.month];
  const readings = useLoad((s) => readOwnedBy('/admin/bulk-readings', () => fetchReadingsProgress(period, s).then(readReadingsProgress)), deps);
  const distribution = useLoad((s) => readOwnedBy('/admin/distribution', () => fetchDistributionOverview(period, s).then(readDistributionRemaining)), deps);
  const bills = useLoad((s) => readOwnedBy('/admin/generate-bills', () => fetchGenerationStatus(period, s).then(readGenerationStatus)), deps);
  const steps = checklistSteps({
    readings: asRead(readings),
    distribution: asRead(distribution),
    bills: asRead(bills),
    actions: { status: 'ok', data: summary.actions },
  });
  const open = (route: string) => {
    workPeriod.set(period);
    navigate(route + periodQuery(period));
  };
  return (
    <Panel title={`Închiderea lunii · ${formatPeriod(period.year, period.month)}`} subtitle={checklistSubtitle(steps)}>
      <ol className="dash-steps">
        {steps.map((s, i) => {
          const ready = routeReady(s.route);
          return (
            <li key={s.key}>
              <button type="button" className={`dash-step${s.done ? ' dash-step--done' : ''}`} disabled={!ready} onClick={() => open(s.route)}>
                <span className="dash-step__mark" aria-hidden="true">{s.done ? <Icon name="check" size={14} /> : i + 1}</span>
                <span className="dash-step__text">
                  <span className="dash-step__title">{s.title}</span>
                  <span className={`dash-step__detail${s.state === 'failed' ? ' dash-step__detail--failed' : ''}`}>{s.detail}</span>
                  {!ready && <span className="dash-soon">în curând</span>}
                </span>
              </button>
            </li>
          );
        })}
      </ol>
    </Panel>
  );
}

function Actions({ actions }: { actions: readonly DashboardAction[] }) {
  const navigate = useNavigate();
  return (
    <Panel title="Acțiuni necesare" subtitle={actionsSubtitle(actions.length)}>
      {actions.length === 0 ? (
        <EmptyState icon={<Icon name="success" size={22} />} title="Totul e la zi" description="Indexurile sunt transmise, facturile repartizate, listele generate. Nimic nu așteaptă." />
      ) : (
        <ul className="dash-actions">
          {actions.map((a, i) => {
            const ready = routeReady(a.route);
            return (
              <li key={`${a.key}-${i}`}>
                <span className="dash-dot" style={{ background: toneColor(a.tone) }} aria-hidden="true" />
                <span className="dash-actions__text">
                  <strong>{a.title}</strong>
                  {a.detail && <span className="dash-dim">{a.detail}</span>}
                </span>
                {a.count > 0 && <StatusPill label={formatInteger(a.count)} tone={a.tone} />}
                {ready ? (
                  <button type="button" className="dash-link" onClick={() => navigate(a.route + a.query)}>Deschide</button>
                ) : (
                  <span className="dash-soon">în curând</span>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </Panel>
  );
}

interface Figure {
  label: string;
  value: string;
  unit?: string;
  tone: Tone;
  hint: string;
  change?: Change | null;
  route?: string;
}

function Figures({ summary, cashflow }: { summary: AdminSummary; cashflow: LoadState<Cashflow> }) {
  const navigate = useNavigate();
  const k = summary.kpis;
  // The percentage-point change reads the cash-flow series; it stays away until that answers.
  const pp = cashflow.status === 'ready' && cashflow.data ? rateChange(cashflow.data.series.map((p) => p.rate)) : null;
  const fund = workingFund(k.funds);
  const figures: Figure[] = [
    { label: 'Facturat', value: formatMoney(k.billedThisMonth), unit: 'lei', tone: 'neutral', hint: `luna curentă · ${apartmentCount(k.apartments)}` },
    { label: 'Încasat', value: formatMoney(k.collectedThisMonth), unit: 'lei', tone: 'neutral', hint: 'luna curentă, față de cea trecută', change: collectionChange(k.collectedThisMonth, k.collectedLastMonth) },
    { label: 'Rata de încasare', value: k.collectionRateLastMonth === null ? '—' : formatInteger(k.collectionRateLastMonth), unit: k.collectionRateLastMonth === null ? undefined : '%', tone: rateTone(k.collectionRateLastMonth), hint: 'din lista lunii trecute', change: pp },
    { label: 'Restanțe totale', value: formatMoney(k.outstandingTotal), unit: 'lei', tone: k.outstandingTotal > 0 ? 'danger' : 'ok', hint: 'rest de plată, tot istoricul', route: '/reports-debtors' },
    { label: 'Datornici', value: formatInteger(k.debtorApartments), tone: k.debtorApartments > 0 ? 'warn' : 'ok', hint: `din ${apartmentCount(k.apartments)}`, route: '/reports-debtors' },
    k.cashBalance === null
      ? { label: 'Sold casă', value: '—', tone: 'neutral', hint: 'nu se ține registru de casă', route: '/finance/cash-register' }
      : { label: 'Sold casă', value: formatMoney(k.cashBalance), unit: 'lei', tone: 'neutral', hint: 'ultima operațiune înregistrată', route: '/finance/cash-register' },
    { label: 'Datorii furnizori', value: formatMoney(k.supplierDebt), unit: 'lei', tone: k.supplierDebt > 0 ? 'warn' : 'ok', hint: 'facturi neachitate integral', route: '/admin/provider-payments' },
    // No fund record is not a fund at zero: the figure says it is not known instead of sounding an alarm.
    fund === null
      ? { label: 'Fond de rulment', value: '—', tone: 'neutral', hint: 'fondul nu are încă mișcări înregistrate', route: '/finance/funds' }
      : { label: 'Fond de rulment', value: formatMoney(fund), unit: 'lei', tone: fund > 0 ? 'neutral' : 'danger', hint: fund > 0 ? 'disponibil pentru plăți curente' : 'fondul e pe zero sau pe minus', route: '/finance/funds' },
  ];
  return (
    <section aria-labelledby="dash-figures">
      <h2 id="dash-figures" className="dash-section-title">Cifrele asociației</h2>
      <div className="dash-figures">
        {figures.map((f) => {
          const ready = f.route ? routeReady(f.route) : false;
          return (
            <Card key={f.label} onClick={ready && f.route ? () => navigate(f.route as string) : undefined} ariaLabel={ready ? f.label : undefined}>
              <div className="dv-stat" data-figure={f.label}>
                <span className="dv-stat__label">{f.label}</span>
                <span className="dv-stat__value" style={f.tone !== 'neutral' ? { color: toneColor(f.tone) } : undefined}>
                  <span className="dash-figure-value">{f.value}</span>
                  {f.unit && <span className="dv-stat__unit">{f.unit}</span>}
                </span>
                <span className="dv-stat__foot">
                  {f.change && <span style={{ color: toneColor(f.change.tone), fontWeight: 500 }}>{f.change.label}</span>}
                  <span>{f.hint}</span>
                </span>
              </div>
            </Card>
          );
        })}
      </div>
    </section>
  );
}

function HealthPanel({ summary }: { summary: AdminSummary }) {
  const k = summary.kpis;
  const h = useMemo(() => healthScore(k), [k]);
  return (
    <Panel title="Sănătatea financiară" subtitle="Scor 0–100 calculat din încasare, rezervă de numerar și datorii">
      <div className="dash-health">
        <div className="dash-health__score">
          <ScoreRing score={h.score} tone={h.band?.tone ?? 'neutral'} />
          {h.band ? <StatusPill label={h.band.label} tone={h.band.tone} /> : <span className="dash-dim">Fără rata de încasare a lunii trecute</span>}
        </div>
        <dl className="dash-health__figures">
          <div><dt>Restanțe totale</dt><dd>{formatMoney(k.outstandingTotal)} lei</dd></div>
          <div><dt>Rată de încasare</dt><dd>{k.collectionRateLastMonth === null ? '—' : `${formatInteger(k.collectionRateLastMonth)}%`}</dd></div>
          <div><dt>Rezervă de numerar</dt><dd>{formatMoney(h.reserveLei)} lei<span className="dash-dim"> casă + bancă + fond de rulment</span></dd></div>
        </dl>
        <div className="dash-health__factors">
          <h3 className="dash-sub__title">Cum se compune scorul</h3>
          <FactorBar label="Încasare" weight="40%" value={k.collectionRateLastMonth === null ? '—' : `${formatInteger(k.collectionRateLastMonth)}%`} score={h.collection} />
          <FactorBar label="Rezervă" weight="30%" value={monthsText(h.reserveMonths)} score={h.reserve} />
          <FactorBar label="Datorii furnizori" weight="30%" value={`${formatMoney(k.supplierDebt)} lei`} score={h.debt} />
          <p className="dash-dim">Cu cât bara e mai lungă, cu atât e mai bine.</p>
        </div>
      </div>
      {h.noReference && <p className="dash-note">Fără facturare de referință luna aceasta; scorul reflectă doar rata de încasare.</p>}
    </Panel>
  );
}
