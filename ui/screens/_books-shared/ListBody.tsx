// The body every books list shows in the same order: the load's failure with a retry while nothing
// is in, the empty book, the rows hidden by filters, and otherwise the table.
import type { ReactNode } from 'react';
import { Button, EmptyState, ErrorState } from '../../core/toolkit';

export interface ListBodyProps {
  /** The load failed and there is nothing to show. */
  failed: boolean;
  error?: unknown;
  errorTitle?: string;
  onRetry: () => void;
  /** Shown when the list itself has no rows (null while loading or when rows exist). */
  empty?: { title: string; description: ReactNode; actions?: ReactNode } | null;
  /** Shown when rows exist but the filters hide them all. */
  filtered?: { title: string; description: ReactNode; onClear: () => void } | null;
  children: ReactNode;
}

export function ListBody({ failed, error, errorTitle, onRetry, empty, filtered, children }: ListBodyProps) {
  if (failed) return <ErrorState title={errorTitle} error={error} onRetry={onRetry} />;
  if (empty) return <EmptyState title={empty.title} description={empty.description} actions={empty.actions} />;
  if (filtered) {
    return (
      <EmptyState title={filtered.title} description={filtered.description}
        actions={<Button onClick={filtered.onClear}>Șterge filtrele</Button>} />
    );
  }
  return <>{children}</>;
}
