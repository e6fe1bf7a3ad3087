// Lets the page paint while a detection stream is taken: events that arrive
// together (a whole run can come in one read) would otherwise all be applied,
// each with its render, before the first of their marks reaches the screen.

/** The most event handling between two paints. */
export const PAINT_EVERY_MS = 10;

/**
 * The longest wait for a paint: a hidden or minimised window runs no frames,
 * and the stream must not stop being read until it is shown again.
 */
export const PAINT_WAIT_LIMIT_MS = 100;

/**
 * Resolves after the page's next paint (on the next task where frames are
 * missing), after PAINT_WAIT_LIMIT_MS when no frame comes, or at once on abort.
 */
export function afterNextPaint(signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) {
      resolve();
      return;
    }
    let frame: number | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    let limit: ReturnType<typeof setTimeout> | null = null;
    const done = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
      if (limit !== null) clearTimeout(limit);
      signal.removeEventListener('abort', done);
      resolve();
    };
    signal.addEventListener('abort', done);
    // A frame callback runs before its frame paints; the task after it runs once it has.
    if (typeof requestAnimationFrame === 'function') {
      frame = requestAnimationFrame(() => {
        frame = null;
        timer = setTimeout(done, 0);
      });
      limit = setTimeout(done, PAINT_WAIT_LIMIT_MS);
    } else {
      timer = setTimeout(done, 0);
    }
  });
}

/**
 * Paces the detections of one stream: the first ones paint before the next
 * event is taken, later ones once per PAINT_EVERY_MS. Other events never wait:
 * they change little on screen, and a wait before the first detections only
 * delays them.
 */
export class PaintPacer {
  /** When the page last had its chance to paint; null before the first detections. */
  private paintedAt: number | null = null;
  private readonly signal: AbortSignal;

  constructor(signal: AbortSignal) {
    this.signal = signal;
  }

  /** Called after an event was applied; waits for a paint when one is due. */
  async applied(event: string): Promise<void> {
    if (event !== 'detections_batch') return;
    if (this.paintedAt !== null && performance.now() - this.paintedAt < PAINT_EVERY_MS) return;
    await afterNextPaint(this.signal);
    this.paintedAt = performance.now();
  }
}
