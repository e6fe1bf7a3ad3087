import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { backoffDelay, waitFor } from './backoff';

describe('backoffDelay', () => {
  it.each([
    [-3, 1_000],
    [0, 1_000],
    [1, 2_000],
    [2, 4_000],
    [3, 8_000],
    [4, 15_000],
    [5, 15_000],
    [31, 15_000],
    [5000, 15_000],
  ])('waits before retry %i for %i ms', (retry, ms) => {
    expect(backoffDelay(retry)).toBe(ms);
  });
});

describe('waitFor', () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('resolves after the wait, not before', async () => {
    const done = vi.fn();
    void waitFor(1_000, new AbortController().signal).then(done);
    await vi.advanceTimersByTimeAsync(999);
    expect(done).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(done).toHaveBeenCalled();
  });

  it('ends at once on abort, also when aborted before', async () => {
    const controller = new AbortController();
    const done = vi.fn();
    void waitFor(15_000, controller.signal).then(done);
    controller.abort();
    await vi.advanceTimersByTimeAsync(0);
    expect(done).toHaveBeenCalled();
    await expect(waitFor(15_000, controller.signal)).resolves.toBeUndefined();
  });
});
