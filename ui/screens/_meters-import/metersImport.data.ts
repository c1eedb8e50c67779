// The service calls of "Import contoare": the check and the creation of a batch, and the template.
import { ApiError, request } from '../../core/api';
import { readVerdict, type FileRow, type Verdict } from './metersImport.logic';

export interface ImportAnswer {
  created: number;
  rows: Verdict[];
}

function answerOf(raw: unknown, sent: readonly FileRow[]): ImportAnswer {
  const o = (raw && typeof raw === 'object' ? raw : {}) as { created?: unknown; rows?: unknown };
  const rows = Array.isArray(o.rows) ? o.rows.map((r, i) => readVerdict(r, sent[i]?.row ?? 0)) : [];
  return { created: typeof o.created === 'number' ? o.created : 0, rows };
}

/** The service's verdict on each row; nothing is stored. */
export async function checkMeterRows(rows: readonly FileRow[], signal?: AbortSignal): Promise<Verdict[]> {
  return answerOf(await request<unknown>('/meters/import', { method: 'POST', body: { rows, dry_run: true }, signal }), rows).rows;
}

/**
 * Creates the accepted rows of a batch. A refusal whose body carries the rows' verdicts is an answer
 * too: those rows are rejected and the import goes on with the next batch.
 */
export async function createMeterRows(rows: readonly FileRow[]): Promise<ImportAnswer> {
  try {
    return answerOf(await request<unknown>('/meters/import', { method: 'POST', body: { rows } }), rows);
  } catch (error) {
    const data = error instanceof ApiError && error.body && typeof error.body === 'object' ? (error.body as { data?: unknown }).data : null;
    if (data && typeof data === 'object' && Array.isArray((data as { rows?: unknown }).rows)) return answerOf(data, rows);
    throw error;
  }
}

export const fetchMetersTemplate = () => request<unknown>('/meters/import-template');
