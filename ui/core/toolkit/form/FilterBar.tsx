// The filter row of a list and the count of shown results.
import type { ReactNode } from 'react';
import { formatInteger } from '../../format';
import { Button } from '../button';

export interface FilterBarProps {
  children?: ReactNode;
  /** Number of filters that differ from their defaults. */
  activeCount?: number;
  onReset?: () => void;
  end?: ReactNode;
}

export function FilterBar({ children, activeCount = 0, onReset, end }: FilterBarProps) {
  return (
    <div className="dv-filterbar" role="search">
      {children}
      {onReset && activeCount > 0 && (
        <Button variant="ghost" onClick={onReset}>Șterge filtrele</Button>
      )}
      {end != null && <div style={{ marginLeft: 'auto', display: 'flex', gap: 8, alignItems: 'center' }}>{end}</div>}
    </div>
  );
}

export interface ResultCountProps {
  shown: number;
  total: number;
  noun?: string;
}

/** "{total} {noun}" when everything is shown, else "{shown} din {total} {noun}". */
export function resultCountText(shown: number, total: number, noun = 'rânduri'): string {
  return shown >= total
    ? `${formatInteger(total)} ${noun}`
    : `${formatInteger(shown)} din ${formatInteger(total)} ${noun}`;
}

export function ResultCount({ shown, total, noun }: ResultCountProps) {
  return <span className="dv-result-count" aria-live="polite">{resultCountText(shown, total, noun)}</span>;
}
