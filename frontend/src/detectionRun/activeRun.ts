// The one detection run of the page that is active, shared by every view:
// starting a run replaces it, leaving a document may cancel it.
import { api } from '../api/backendApi';
import { showConfirmation } from '../platform/desktopServices';

export interface ActiveRun {
  controller: AbortController;
  documentId: string;
  /** The backend's id of the run, once its first event was adopted. */
  runId: string | null;
}

let active: ActiveRun | null = null;

export function getActiveRun(): ActiveRun | null {
  return active;
}

export function setActiveRun(run: ActiveRun | null): void {
  active = run;
}

/**
 * Stops the active run when no id is given or the id is the run's document:
 * aborts it, forgets it, and asks the backend to stop it when its run id is
 * known (best effort; a failure is ignored).
 */
export function cancelActiveDetection(documentId?: string): void {
  const run = active;
  if (!run) return;
  if (documentId !== undefined && documentId !== run.documentId) return;
  run.controller.abort();
  active = null;
  if (run.runId !== null) {
    api.detection.cancelRun(run.documentId, run.runId).catch(() => undefined);
  }
}

/**
 * True when nothing stands in the way of leaving: no run is active, the run
 * belongs to the given document, or the user agreed to cancel it.
 */
export async function confirmLeaveRunningDetection(message: string, documentId?: string): Promise<boolean> {
  const run = active;
  if (!run) return true;
  if (documentId !== undefined && documentId === run.documentId) return true;
  const confirmed = await showConfirmation(message);
  if (!confirmed) return false;
  cancelActiveDetection();
  return true;
}
