import { describe, expect, it } from 'vitest';
import { isAbortError, LatestOperation } from './latest-operation';

describe('LatestOperation', () => {
  it('keeps only the newest of two operations current and aborts the older', () => {
    const guard = new LatestOperation();
    const first = guard.begin();
    const second = guard.begin();
    expect(first.signal.aborted).toBe(true);
    expect(guard.isCurrent(first.generation)).toBe(false);
    expect(second.signal.aborted).toBe(false);
    expect(guard.isCurrent(second.generation)).toBe(true);
  });

  it('leaves no operation current after cancel, and the next begin is current again', () => {
    const guard = new LatestOperation();
    const handedOut = [guard.begin(), guard.begin()];
    guard.cancel();
    expect(handedOut.map(({ generation }) => guard.isCurrent(generation))).toEqual([false, false]);
    expect(handedOut[1].signal.aborted).toBe(true);
    expect(guard.controller).toBeNull();
    const next = guard.begin();
    expect(guard.isCurrent(next.generation)).toBe(true);
  });

  it('does not count a generation whose signal was aborted from outside', () => {
    const guard = new LatestOperation();
    const { generation } = guard.begin();
    guard.controller?.abort();
    expect(guard.isCurrent(generation)).toBe(false);
  });

  it('knows nothing current before the first begin', () => {
    const guard = new LatestOperation();
    expect(guard.isCurrent(0)).toBe(false);
    guard.cancel();
    expect(guard.generation).toBe(1);
  });
});

describe('isAbortError', () => {
  const abortError = new Error('stopped');
  abortError.name = 'AbortError';
  const cases: [string, unknown, boolean][] = [
    ['a platform abort exception', new DOMException('aborted', 'AbortError'), true],
    ['an error named AbortError', abortError, true],
    ['a time-out exception', new DOMException('late', 'TimeoutError'), false],
    ['a type error', new TypeError('Failed to fetch'), false],
    ['a plain object named AbortError', { name: 'AbortError' }, false],
    ['a text', 'AbortError', false],
  ];
  it.each(cases)('%s: %s', (_name, error, expected) => {
    expect(isAbortError(error)).toBe(expected);
  });
});
