import { afterEach, describe, expect, it, vi } from 'vitest';
import { withStartupRetry } from './startup-retry';

afterEach(() => {
  vi.useRealTimers();
});

/** A call that fails the given number of times, then answers "ok"; it notes when each attempt came. */
function failingCall(failures: number) {
  const attemptsAt: number[] = [];
  const call = vi.fn(async () => {
    attemptsAt.push(Date.now());
    if (attemptsAt.length <= failures) throw new Error(`failure ${attemptsAt.length}`);
    return 'ok';
  });
  return { call, attemptsAt };
}

describe('withStartupRetry with the default waits', () => {
  it('waits 1, 2, 4, 8 and 15 s between six attempts and throws the sixth failure', async () => {
    vi.useFakeTimers({ now: 0 });
    const { call, attemptsAt } = failingCall(Infinity);
    const outcome = withStartupRetry(call).catch((error: Error) => error);
    await vi.runAllTimersAsync();
    const error = await outcome;
    expect(error).toBeInstanceOf(Error);
    expect((error as Error).message).toBe('failure 6');
    expect(attemptsAt).toEqual([0, 1_000, 3_000, 7_000, 15_000, 30_000]);
  });

  const successes = [
    { failures: 0, answeredAt: 0 },
    { failures: 2, answeredAt: 3_000 },
    { failures: 5, answeredAt: 30_000 },
  ];
  it.each(successes)('answers after $failures failures at $answeredAt ms', async ({ failures, answeredAt }) => {
    vi.useFakeTimers({ now: 0 });
    const { call, attemptsAt } = failingCall(failures);
    const outcome = withStartupRetry(call);
    await vi.runAllTimersAsync();
    await expect(outcome).resolves.toBe('ok');
    expect(attemptsAt.at(-1)).toBe(answeredAt);
    expect(call).toHaveBeenCalledTimes(failures + 1);
  });
});

describe('withStartupRetry with given waits', () => {
  it('makes one attempt more than there are waits and uses the given sleep', async () => {
    const slept: number[] = [];
    const { call } = failingCall(Infinity);
    await expect(
      withStartupRetry(call, { delays: [5, 7], sleep: async (ms) => void slept.push(ms) }),
    ).rejects.toThrow('failure 3');
    expect(slept).toEqual([5, 7]);
  });

  it('makes a single attempt without waits', async () => {
    const { call } = failingCall(Infinity);
    await expect(withStartupRetry(call, { delays: [] })).rejects.toThrow('failure 1');
  });
});
