// The state of one detection run and the test of whether it may still change
// the page's stores.
import { useDocumentStore } from '../stores/documentStore';
import { getActiveRun } from './activeRun';

export type RunOutcome = 'complete' | 'error' | 'network' | 'cancelled';

export class DetectionRun {
  readonly documentId: string;
  readonly controller: AbortController;
  /** The backend run id taken from the first usable event. */
  adoptedRunId: string | null = null;
  lastSequence = 0;
  finished = false;
  outcome: RunOutcome = 'cancelled';
  noProgressSince: number | null = null;
  retry = 0;

  constructor(documentId: string, controller: AbortController) {
    this.documentId = documentId;
    this.controller = controller;
  }

  get signal(): AbortSignal {
    return this.controller.signal;
  }

  /** True while this run is the page's active run (it may have been aborted since). */
  isActive(): boolean {
    return getActiveRun()?.controller === this.controller;
  }

  /** True while this run may change the stores: not aborted, still active, its document still open. */
  isLive(): boolean {
    const active = getActiveRun();
    return (
      !this.controller.signal.aborted &&
      active?.controller === this.controller &&
      active.documentId === this.documentId &&
      useDocumentStore.getState().id === this.documentId
    );
  }

  /** Takes the backend's run id; the page-wide state learns it so that a cancel reaches the backend. */
  adopt(runId: string): void {
    this.adoptedRunId = runId;
    const active = getActiveRun();
    if (active?.controller === this.controller) active.runId = runId;
  }

  /** Forgets the backend run before the run is started anew. */
  forgetBackendRun(): void {
    this.adoptedRunId = null;
    this.lastSequence = 0;
    const active = getActiveRun();
    if (active?.controller === this.controller) active.runId = null;
  }

  finish(outcome: RunOutcome): void {
    this.finished = true;
    this.outcome = outcome;
  }
}
