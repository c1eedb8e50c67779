// The page frame: page, header, sections, grids, panels, cards and the small layout pieces.
import type { CSSProperties, ReactNode } from 'react';
import type { Tone } from '../tones';
import { toneColor } from '../tones';
import { Skeleton } from '../feedback/loading';

function cx(...parts: Array<string | false | null | undefined>): string {
  return parts.filter(Boolean).join(' ');
}

export function Page({ children, className, style }: { children?: ReactNode; className?: string; style?: CSSProperties }) {
  return <div className={cx('dv-page', className)} style={style}>{children}</div>;
}

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
}

export function PageHeader({ title, subtitle, actions }: PageHeaderProps) {
  return (
    <header className="dv-page-header">
      <div className="dv-page-header__text">
        <h1 className="dv-page-header__title">{title}</h1>
        {subtitle != null && <p className="dv-page-header__subtitle">{subtitle}</p>}
      </div>
      {actions != null && <div className="dv-page-header__actions">{actions}</div>}
    </header>
  );
}

export function Section({ title, children, actions }: { title?: ReactNode; children?: ReactNode; actions?: ReactNode }) {
  return (
    <section className="dv-section">
      {(title != null || actions != null) && (
        <div className="dv-toolbar" style={{ justifyContent: 'space-between' }}>
          {title != null && <h2 className="dv-section__title">{title}</h2>}
          {actions}
        </div>
      )}
      {children}
    </section>
  );
}

/** Cards in columns of at least `min` pixels. */
export function Grid({ min = 200, gap, children }: { min?: number; gap?: number; children?: ReactNode }) {
  return (
    <div className="dv-grid" style={{ gridTemplateColumns: `repeat(auto-fit, minmax(min(${min}px, 100%), 1fr))`, gap }}>
      {children}
    </div>
  );
}

export interface PanelProps {
  title?: ReactNode;
  subtitle?: ReactNode;
  actions?: ReactNode;
  footer?: ReactNode;
  flush?: boolean;
  children?: ReactNode;
  className?: string;
}

export function Panel({ title, subtitle, actions, footer, flush, children, className }: PanelProps) {
  const hasHead = title != null || subtitle != null || actions != null;
  return (
    <section className={cx('dv-panel', className)}>
      {hasHead && (
        <div className="dv-panel__head">
          <div style={{ minWidth: 0 }}>
            {title != null && <h2 className="dv-panel__title">{title}</h2>}
            {subtitle != null && <p className="dv-panel__subtitle">{subtitle}</p>}
          </div>
          {actions != null && <div className="dv-toolbar">{actions}</div>}
        </div>
      )}
      <div className={cx('dv-panel__body', flush && 'dv-panel__body--flush')}>{children}</div>
      {footer != null && <div className="dv-panel__foot">{footer}</div>}
    </section>
  );
}

export interface CardProps {
  padding?: 'none' | 12 | 20 | 28;
  onClick?: () => void;
  children?: ReactNode;
  className?: string;
  ariaLabel?: string;
}

export function Card({ padding = 20, onClick, children, className, ariaLabel }: CardProps) {
  const classes = cx('dv-card', padding !== 'none' && `dv-card--pad-${padding}`, onClick && 'dv-card--clickable', className);
  if (onClick) {
    return <button type="button" className={classes} onClick={onClick} aria-label={ariaLabel}>{children}</button>;
  }
  return <div className={classes}>{children}</div>;
}

export interface StatCardProps {
  label: ReactNode;
  value: ReactNode;
  unit?: ReactNode;
  delta?: { label: ReactNode; tone: Tone };
  hint?: ReactNode;
  loading?: boolean;
  onClick?: () => void;
}

export function StatCard({ label, value, unit, delta, hint, loading, onClick }: StatCardProps) {
  return (
    <Card onClick={onClick}>
      <div className="dv-stat">
        <span className="dv-stat__label">{label}</span>
        {loading ? (
          <Skeleton width="60%" height={30} />
        ) : (
          <span className="dv-stat__value">
            {value}
            {unit != null && <span className="dv-stat__unit">{unit}</span>}
          </span>
        )}
        <span className="dv-stat__foot">
          {delta && !loading && <span style={{ color: toneColor(delta.tone), fontWeight: 500 }}>{delta.label}</span>}
          {hint != null && <span>{hint}</span>}
        </span>
      </div>
    </Card>
  );
}

export function Toolbar({ children, justify }: { children?: ReactNode; justify?: CSSProperties['justifyContent'] }) {
  return <div className="dv-toolbar" role="toolbar" style={{ justifyContent: justify }}>{children}</div>;
}

export function Divider() {
  return <hr className="dv-divider" />;
}

export function Hint({ children }: { children?: ReactNode }) {
  return <p className="dv-hint" style={{ margin: 0 }}>{children}</p>;
}

export function Kbd({ children }: { children?: ReactNode }) {
  return <kbd className="dv-kbd">{children}</kbd>;
}
