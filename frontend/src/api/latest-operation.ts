// A guard that lets a store keep only the answer of its newest request.

/** True for an error (platform exception or error object) named "AbortError". */
export function isAbortError(error: unknown): boolean {
  const isErrorObject =
    error instanceof Error || (typeof DOMException !== 'undefined' && error instanceof DOMException);
  return isErrorObject && (error as Error).name === 'AbortError';
}

export class LatestOperation {
  generation = 0;
  controller: AbortController | null = null;

  /** Aborts the running request, if any, and starts the next operation. */
  begin(): { generation: number; signal: AbortSignal } {
    this.controller?.abort();
    this.controller = new AbortController();
    this.generation += 1;
    return { generation: this.generation, signal: this.controller.signal };
  }

  /** True while the operation is the newest and was not aborted. */
  isCurrent(generation: number): boolean {
    return generation === this.generation && this.controller !== null && !this.controller.signal.aborted;
  }

  /** Aborts the running request without starting another. */
  cancel(): void {
    this.controller?.abort();
    this.controller = null;
    this.generation += 1;
  }
}
