/** A backend answer outside 2xx, with the backend's explanation where it gave one. */
export class ApiError extends Error {
  readonly status: number;
  readonly detail: string;
  readonly code: string | null;
  readonly context: Record<string, unknown>;

  constructor(status: number, detail: string, code: string | null = null, context: Record<string, unknown> = {}) {
    super(detail);
    this.name = 'ApiError';
    this.status = status;
    this.detail = detail;
    this.code = code;
    this.context = context;
  }
}

const isPlainObject = (value: unknown): value is Record<string, unknown> =>
  value !== null && typeof value === 'object' && !Array.isArray(value);

/** Reads a failed answer's body and throws it as an ApiError; a body that is not JSON yields the fallback. */
export async function throwApiError(response: Response, fallback: string): Promise<never> {
  let body: unknown = null;
  try {
    body = await response.json();
  } catch {
    body = null;
  }
  const record = isPlainObject(body) ? body : {};
  const detail = typeof record.detail === 'string' ? record.detail : fallback;
  const code = typeof record.error_code === 'string' ? record.error_code : null;
  const context = isPlainObject(record.context) ? record.context : {};
  throw new ApiError(response.status, detail, code, context);
}
