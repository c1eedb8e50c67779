// Spinners, skeletons and the loading overlay.
import type { CSSProperties } from 'react';

export function Spinner({ size = 16, label }: { size?: number; label?: string }) {
  return (
    <span
      className="dv-spinner"
      role={label ? 'status' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
      style={{ width: size, height: size }}
    />
  );
}

export function Skeleton({ width = '100%', height = 12, radius, style }: { width?: number | string; height?: number | string; radius?: number; style?: CSSProperties }) {
  return <span className="dv-skeleton" aria-hidden="true" style={{ width, height, borderRadius: radius, ...style }} />;
}

/** A spinner over a region; the parent should be positioned (class dv-overlay-host). */
export function LoadingOverlay({ label = 'Se încarcă…' }: { label?: string }) {
  return (
    <div className="dv-loading-overlay" role="status" aria-live="polite">
      <Spinner size={18} />
      <span>{label}</span>
    </div>
  );
}

const CELL_WIDTHS = ['70%', '55%', '80%', '45%', '65%', '50%', '75%'];

export function SkeletonTable({ columns = 5, rows = 12 }: { columns?: number; rows?: number }) {
  const template = `repeat(${columns}, minmax(0, 1fr))`;
  return (
    <div className="dv-skeleton-table" aria-busy="true" aria-label="Se încarcă…">
      <div className="dv-skeleton-table__row dv-skeleton-table__row--head" style={{ gridTemplateColumns: template }}>
        {Array.from({ length: columns }, (_, c) => <Skeleton key={c} width="50%" height={10} />)}
      </div>
      {Array.from({ length: rows }, (_, r) => (
        <div key={r} className="dv-skeleton-table__row" style={{ gridTemplateColumns: template, opacity: 1 - (r / rows) * 0.75 }}>
          {Array.from({ length: columns }, (_, c) => <Skeleton key={c} width={CELL_WIDTHS[(r + c) % CELL_WIDTHS.length]} height={10} />)}
        </div>
      ))}
    </div>
  );
}

export function SkeletonCard() {
  return (
    <div className="dv-card dv-card--pad-20" aria-hidden="true">
      <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
        <Skeleton width="45%" height={12} />
        <Skeleton width="70%" height={26} />
        <Skeleton width="35%" height={10} />
      </div>
    </div>
  );
}

export function SkeletonCards({ count = 4, min = 200 }: { count?: number; min?: number }) {
  return (
    <div className="dv-grid" aria-busy="true" aria-label="Se încarcă…" style={{ gridTemplateColumns: `repeat(auto-fit, minmax(min(${min}px, 100%), 1fr))` }}>
      {Array.from({ length: count }, (_, i) => <SkeletonCard key={i} />)}
    </div>
  );
}

export function SkeletonForm({ fields = 5 }: { fields?: number }) {
  return (
    <div className="dv-skeleton-form" aria-busy="true" aria-label="Se încarcă…">
      {Array.from({ length: fields }, (_, i) => (
        <div key={i} style={{ display: 'flex', flexDirection: 'column', gap: 8 }}>
          <Skeleton width={90 + ((i * 37) % 80)} height={10} />
          <Skeleton height={36} radius={8} />
        </div>
      ))}
    </div>
  );
}
