// Lets the page paint while a detection stream is taken: events that arrive
// together (a whole run can come in one read) would otherwise all be applied,
// each with its render, before the first of their marks reaches the screen.

/** The most event handling between two paints. */
export const PAINT_EVERY_MS = 10;

/** Resolves after the page's next paint (on the next task where frames are missing), or at once on abort. */
export function afterNextPaint(signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    if (signal.aborted) {
      resolve();
      return;
    }
    let frame: number | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const done = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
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
    } else {
      timer = setTimeout(done, 0);
    }
  });
}

/**
 * Paces the events of one stream: the first detections paint before the next
 * event is taken, and the page paints once per frame's worth of time after that.
 */
export class PaintPacer {
  /** When the page last had its chance to paint: the stream's start, then the last wait. */
  private paintedAt = performance.now();
  private detectionsPainted = false;
  private readonly signal: AbortSignal;

  constructor(signal: AbortSignal) {
    this.signal = signal;
  }

  /** Called after an event was applied; waits for a paint when one is due. */
  async applied(event: string): Promise<void> {
    const firstDetections = event === 'detections_batch' && !this.detectionsPainted;
    if (firstDetections) this.detectionsPainted = true;
    if (!firstDetections && performance.now() - this.paintedAt < PAINT_EVERY_MS) return;
    await afterNextPaint(this.signal);
    this.paintedAt = performance.now();
  }
}
