// The small charts of the home screen: the score ring, paired monthly bars, ranked bars, the age bar
// and the sparkline. They draw what they are given; the figures come from dashboard.logic.
import type { ReactNode } from 'react';
import { formatMoney } from '../../core/format';
import { toneColor, type Tone } from '../../core/toolkit';

export function ScoreRing({ score, tone }: { score: number | null; tone: Tone }) {
  const r = 42;
  const length = 2 * Math.PI * r;
  const filled = score === null ? 0 : (Math.min(100, Math.max(0, score)) / 100) * length;
  return (
    <div className="dash-ring" role="img" aria-label={score === null ? 'Scor necunoscut' : `Scor ${score} din 100`}>
      <svg viewBox="0 0 100 100" width="112" height="112" aria-hidden="true">
        <circle cx="50" cy="50" r={r} fill="none" stroke="var(--surface-3)" strokeWidth="9" />
        <circle
          cx="50" cy="50" r={r} fill="none" stroke={toneColor(tone)} strokeWidth="9" strokeLinecap="round"
          strokeDasharray={`${filled} ${length}`} transform="rotate(-90 50 50)"
        />
      </svg>
      <span className="dash-ring__value">{score === null ? '—' : score}</span>
    </div>
  );
}

export interface PairPoint {
  label: string;
  a: number;
  b: number;
  hint?: string;
}

/** Two bars per month (billed, collected, or the association's average and the apartment's amount). */
export function PairedBars({ points, names, label }: { points: readonly PairPoint[]; names: [string, string]; label: string }) {
  const top = Math.max(1, ...points.map((p) => Math.max(p.a, p.b)));
  return (
    <div className="dash-pairs" role="img" aria-label={label}>
      {points.map((p, i) => {
        const title = `${p.label}: ${names[0]} ${formatMoney(p.a)} lei, ${names[1]} ${formatMoney(p.b)} lei${p.hint ? ` · ${p.hint}` : ''}`;
        return (
          <div className="dash-pairs__month" key={i} title={title}>
            <div className="dash-pairs__bars">
              <span className="dash-pairs__bar dash-pairs__bar--a" style={{ height: `${(p.a / top) * 100}%` }} />
              <span className="dash-pairs__bar dash-pairs__bar--b" style={{ height: `${(p.b / top) * 100}%` }} />
            </div>
            <span className="dash-pairs__label">{labelLines(p.label)}</span>
          </div>
        );
      })}
    </div>
  );
}

/** "mar. 25" as the month over its year, so twelve labels fit a narrow panel. */
function labelLines(label: string): ReactNode {
  const cut = label.lastIndexOf(' ');
  if (cut <= 0) return label;
  return (
    <>
      <span>{label.slice(0, cut)}</span>
      <span>{label.slice(cut + 1)}</span>
    </>
  );
}

export function RankedBars({ rows, share }: { rows: readonly { label: string; amount: number; share?: number }[]; share?: boolean }) {
  const top = Math.max(...rows.map((r) => r.amount), 0);
  return (
    <ul className="dash-ranked">
      {rows.map((r, i) => (
        <li key={i} className="dash-ranked__row">
          <span className="dash-ranked__label" title={r.label}>{r.label}</span>
          <span className="dash-ranked__amount">
            {formatMoney(r.amount)} lei{share && r.share !== undefined ? <span className="dash-dim"> · {Math.round(r.share)}%</span> : null}
          </span>
          <span className="dash-ranked__track">
            <span className="dash-ranked__fill" style={{ width: `${top > 0 ? Math.max(1, (r.amount / top) * 100) : 0}%` }} />
          </span>
        </li>
      ))}
    </ul>
  );
}

export function AgeBar({ parts }: { parts: readonly { label: string; tone: Tone; amount: number; share: number }[] }) {
  return (
    <div>
      <div className="dash-age" role="img" aria-label="Vechimea restanțelor">
        {parts.map((p, i) => (
          <span key={i} title={`${p.label}: ${formatMoney(p.amount)} lei`} style={{ width: `${Math.max(1, p.share)}%`, background: toneColor(p.tone) }} />
        ))}
      </div>
      <ul className="dash-legend">
        {parts.map((p, i) => (
          <li key={i}><LegendDot tone={p.tone} />{p.label} <strong>{formatMoney(p.amount)} lei</strong></li>
        ))}
      </ul>
    </div>
  );
}

export function LegendDot({ tone, color }: { tone?: Tone; color?: string }) {
  return <span className="dash-dot" style={{ background: color ?? toneColor(tone) }} aria-hidden="true" />;
}

export function Sparkline({ points, tone, width = 72, height = 20 }: { points: readonly number[]; tone: Tone; width?: number; height?: number }) {
  if (points.length < 2) return null;
  const min = Math.min(...points);
  const max = Math.max(...points);
  const span = max - min || 1;
  const path = points
    .map((v, i) => `${i === 0 ? 'M' : 'L'}${((i / (points.length - 1)) * (width - 2) + 1).toFixed(1)},${(height - 1 - ((v - min) / span) * (height - 2)).toFixed(1)}`)
    .join(' ');
  return (
    <svg className="dash-spark" width={width} height={height} viewBox={`0 0 ${width} ${height}`} aria-label="Evoluția restanțelor" role="img">
      <path d={path} fill="none" stroke={toneColor(tone)} strokeWidth="1.6" />
    </svg>
  );
}

export function FactorBar({ label, weight, value, score }: { label: string; weight: string; value: ReactNode; score: number | null }) {
  return (
    <div className="dash-factor">
      <div className="dash-factor__head">
        <span>{label} <span className="dash-dim">({weight})</span></span>
        <span className="dash-factor__value">{value}</span>
      </div>
      <span className="dash-ranked__track">
        <span className="dash-ranked__fill" style={{ width: `${score === null ? 0 : Math.max(1, score)}%` }} />
      </span>
    </div>
  );
}
