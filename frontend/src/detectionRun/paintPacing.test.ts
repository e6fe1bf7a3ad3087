import { afterEach, describe, expect, it, vi } from 'vitest';
import { afterNextPaint, PAINT_WAIT_LIMIT_MS } from './paintPacing';

describe('afterNextPaint', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('resolves without a frame once the wait limit passed, as in a minimised window', async () => {
    vi.useFakeTimers();
    vi.stubGlobal('requestAnimationFrame', vi.fn(() => 1));
    vi.stubGlobal('cancelAnimationFrame', vi.fn());
    let resolved = false;
    void afterNextPaint(new AbortController().signal).then(() => {
      resolved = true;
    });
    await vi.advanceTimersByTimeAsync(PAINT_WAIT_LIMIT_MS - 1);
    expect(resolved).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(resolved).toBe(true);
    expect(cancelAnimationFrame).toHaveBeenCalledWith(1);
  });

  it('resolves in the task after the frame when frames run', async () => {
    vi.useFakeTimers();
    let frame: FrameRequestCallback | null = null;
    vi.stubGlobal('requestAnimationFrame', vi.fn((callback: FrameRequestCallback) => ((frame = callback), 1)));
    vi.stubGlobal('cancelAnimationFrame', vi.fn());
    let resolved = false;
    void afterNextPaint(new AbortController().signal).then(() => {
      resolved = true;
    });
    frame!(0);
    await vi.advanceTimersByTimeAsync(0);
    expect(resolved).toBe(true);
  });
});
