// The one error type of every service call, and the text shown for any failure.

export const DEFAULT_ERROR_MESSAGE = 'Ceva n-a mers. Încearcă din nou.';

export class ApiError extends Error {
  /** HTTP status; 0 when no answer came or the answer was unusable. */
  readonly status: number;
  /** The parsed answer (JSON value or raw text); for status 0 the underlying failure. */
  readonly body: unknown;

  constructor(message: string, status: number, body?: unknown) {
    super(message);
    this.name = 'ApiError';
    this.status = status;
    this.body = body;
  }

  /** Per-field messages of a validation refusal (422), when the answer carries them. */
  get fieldErrors(): Record<string, string[]> {
    const body = this.body;
    if (body === null || typeof body !== 'object' || Array.isArray(body)) return {};
    const errors = (body as { errors?: unknown }).errors;
    if (errors === null || typeof errors !== 'object' || Array.isArray(errors)) return {};
    const out: Record<string, string[]> = {};
    for (const [field, messages] of Object.entries(errors as Record<string, unknown>)) {
      out[field] = Array.isArray(messages) ? messages.map(String) : [String(messages)];
    }
    return out;
  }
}

/** The text to show for any thrown value. */
export function errorMessage(error: unknown, fallback: string = DEFAULT_ERROR_MESSAGE): string {
  if (error instanceof Error) return error.message ? error.message : fallback;
  if (typeof error === 'string' && error.trim() !== '') return error;
  return fallback;
}
