// The waits between attempts to resume a broken detection stream.

export const BACKOFF_BASE_MS = 1_000;
export const BACKOFF_CAP_MS = 15_000;
export const BACKOFF_EXPONENT_CAP = 30;
/** How long a run may go without a new event before it gives up. */
export const NO_PROGRESS_LIMIT_MS = 120_000;

/** The wait before retry `retry` (counted from 0): 1, 2, 4, 8, 15, 15, ... seconds. */
export function backoffDelay(retry: number): number {
  const exponent = Math.min(Math.max(retry, 0), BACKOFF_EXPONENT_CAP);
  return Math.min(BACKOFF_BASE_MS * 2 ** exponent, BACKOFF_CAP_MS);
}

/** Resolves after the wait, or at once when the signal aborts (also when it already has). */
export function waitFor(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) {
      resolve();
      return;
    }
    const done = () => {
      clearTimeout(timer);
      signal.removeEventListener('abort', done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    signal.addEventListener('abort', done);
  });
}
