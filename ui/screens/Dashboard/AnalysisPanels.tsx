// The administrator's four analyses. Each reads on its own, so one that fails shows its own error and
// retry while the others stay drawn.
import { Link } from 'react-router-dom';
import type { ReactNode } from 'react';
import { useLoad, type LoadState } from '../../core/data';
import { ApiError } from '../../core/api';
import { formatMoney } from '../../core/format';
import { Button, Icon, Panel, Skeleton, toneColor } from '../../core/toolkit';
import { AgeBar, LegendDot, PairedBars, RankedBars, Sparkline } from './charts';
import { fetchDebtors, fetchExpenses } from './dashboard.data';
import {
  apartmentCount,
  debtorRowText,
  readDebtors,
  readExpenses,
  sparkTone,
  topWithRest,
  type Cashflow,
  type FundEntry,
} from './dashboard.logic';

function failure(error: unknown): string {
  return error instanceof ApiError && error.status !== 0 && error.message ? error.message : 'Analiza asta n-a putut fi calculată.';
}

/** A panel's body by its load: a placeholder, the failure with its retry, or the drawing. */
function Analysis<T>({ state, children }: { state: LoadState<T>; children: (data: T) => ReactNode }) {
  if (state.status === 'loading' || state.data === undefined) {
    if (state.status === 'error') return <Failed state={state} />;
    return (
      <div className="dash-placeholder" aria-busy="true">
        <Skeleton height={14} width="70%" />
        <Skeleton height={90} />
        <Skeleton height={14} width="45%" />
      </div>
    );
  }
  if (state.status === 'error') return <Failed state={state} />;
  return <>{children(state.data)}</>;
}

function Failed({ state }: { state: Pick<LoadState<unknown>, 'error' | 'reload'> }) {
  return (
    <div className="dash-failed" role="alert">
      <p>{failure(state.error)}</p>
      <Button size="sm" icon={<Icon name="refresh" />} onClick={state.reload}>Încearcă din nou</Button>
    </div>
  );
}

function Empty({ children }: { children: ReactNode }) {
  return <p className="dash-empty">{children}</p>;
}

export function CashflowPanel({ state }: { state: LoadState<Cashflow> }) {
  return (
    <Panel title="Încasat față de facturat" subtitle="Ultimele douăsprezece luni" className="dash-analysis">
      <Analysis state={state}>
        {(c) =>
          c.series.every((p) => p.billed === 0 && p.collected === 0) ? (
            <Empty>Nu s-a facturat și nu s-a încasat nimic în ultimul an</Empty>
          ) : (
            <>
              <ul className="dash-legend">
                <li><LegendDot color="var(--border-strong)" />facturat <strong>{formatMoney(c.totals.billed)} lei</strong></li>
                <li><LegendDot tone="brand" />încasat <strong>{formatMoney(c.totals.collected)} lei</strong></li>
              </ul>
              <PairedBars
                label="Încasat față de facturat, pe ultimele luni"
                names={['facturat', 'încasat']}
                points={c.series.map((p) => ({ label: p.label, a: p.billed, b: p.collected, hint: p.rate === null ? undefined : `rata ${Math.round(p.rate)}%` }))}
              />
              {c.methods.length > 0 && (
                <div className="dash-sub">
                  <h3 className="dash-sub__title">Cum s-a încasat</h3>
                  <RankedBars rows={topWithRest(c.methods, 4, (n) => `încă ${n}, la un loc`)} />
                  <p className="dash-dim">{Math.round(c.digitalShare)}% din încasări au venit prin card sau online.</p>
                </div>
              )}
            </>
          )
        }
      </Analysis>
    </Panel>
  );
}

export function ExpensesPanel({ version, tenant }: { version: number; tenant: string | null }) {
  const state = useLoad((signal) => fetchExpenses(signal).then((a) => readExpenses(a, new Date().getFullYear())), [version, tenant]);
  const e = state.status === 'ready' ? state.data : undefined;
  const subtitle = e
    ? `Anul ${e.year} · ${formatMoney(e.total)} lei${e.yoyChange === null ? '' : ` (${e.yoyChange >= 0 ? '+' : ''}${Math.round(e.yoyChange)}% față de anul trecut)`}`
    : 'Anul curent';
  return (
    <Panel title="Cheltuieli pe categorii" subtitle={subtitle} className="dash-analysis">
      <Analysis state={state}>
        {(x) =>
          x.categories.length === 0 ? (
            <Empty>Nu sunt cheltuieli repartizate anul acesta</Empty>
          ) : (
            <RankedBars share rows={topWithRest(x.categories, 8, (n) => `încă ${n} categorii, la un loc`).map((r) => ({ ...r, share: x.total > 0 ? (r.amount / x.total) * 100 : 0 }))} />
          )
        }
      </Analysis>
    </Panel>
  );
}

export function DebtorsPanel({ version, tenant }: { version: number; tenant: string | null }) {
  const state = useLoad((signal) => fetchDebtors(signal).then(readDebtors), [version, tenant]);
  const d = state.status === 'ready' ? state.data : undefined;
  return (
    <Panel
      title="Top datornici"
      subtitle={d ? `${apartmentCount(d.count)} · ${formatMoney(d.total)} lei` : 'Cele mai mari restanțe'}
      className="dash-analysis"
      actions={
        <>
          {d && <Sparkline points={d.trend} tone={sparkTone(d.trend)} />}
          <Link className="dash-link" to="/reports-debtors">Vezi lista</Link>
        </>
      }
    >
      <Analysis state={state}>
        {(x) =>
          x.total <= 0 ? (
            <Empty>Nimeni nu are restanțe</Empty>
          ) : (
            <>
              <AgeBar parts={x.aging} />
              <ul className="dash-debtors">
                {x.top.map((t) => (
                  <li key={t.id}>
                    <span className="dash-debtors__number">Ap. {t.number}</span>
                    <span className="dash-dim">{debtorRowText(t.months, t.oldestDays)}</span>
                    <span className="dash-debtors__amount" style={{ color: toneColor('danger') }}>{formatMoney(t.amount)} lei</span>
                  </li>
                ))}
              </ul>
            </>
          )
        }
      </Analysis>
    </Panel>
  );
}

export function FundsPanel({ funds }: { funds: readonly FundEntry[] }) {
  if (funds.length === 0) return null;
  return (
    <Panel
      title="Soldurile fondurilor"
      subtitle="La zi, din mișcările înregistrate"
      className="dash-analysis"
      actions={<Link className="dash-link" to="/finance/funds">Vezi fondurile</Link>}
    >
      <ul className="dash-funds">
        {funds.map((f) => (
          <li key={f.key}>
            <span>{f.label}</span>
            <strong style={f.amount < 0 ? { color: toneColor('danger') } : undefined}>{formatMoney(f.amount)} lei</strong>
          </li>
        ))}
      </ul>
    </Panel>
  );
}
