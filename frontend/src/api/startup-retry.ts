// Retrying a request while the backend may still be starting.

/** Waits between attempts: six attempts, 30 s of waiting in all. */
export const STARTUP_RETRY_DELAYS_MS: readonly number[] = [1_000, 2_000, 4_000, 8_000, 15_000];

export interface StartupRetryOptions {
  delays?: readonly number[];
  sleep?: (ms: number) => Promise<void>;
}

const sleepWithTimer = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Answers the first success; after the last failed attempt throws that failure. */
export async function withStartupRetry<T>(call: () => Promise<T>, options: StartupRetryOptions = {}): Promise<T> {
  const delays = options.delays ?? STARTUP_RETRY_DELAYS_MS;
  const sleep = options.sleep ?? sleepWithTimer;
  for (let attempt = 0; ; attempt += 1) {
    try {
      return await call();
    } catch (error) {
      if (attempt >= delays.length) throw error;
      await sleep(delays[attempt]);
    }
  }
}
