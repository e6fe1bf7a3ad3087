// How a run starts and resumes its event stream: the requests themselves
// live in api/detectionStream; here their failures become run outcomes.
import { detectionStream } from '../api/detectionStream';
import { isAbortError } from '../api/latest-operation';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import type { DetectionRun, RunOutcome } from './runState';

/** Sets the store's error while the run may still change the store; the run then ends with `outcome`. */
function fail(run: DetectionRun, message: string, outcome: RunOutcome): RunOutcome {
  if (!run.isLive()) return 'cancelled';
  useDetectionStore.getState()._setError(message);
  return outcome;
}

async function post(run: DetectionRun, force: boolean): Promise<Response | RunOutcome> {
  try {
    return await detectionStream.start(run.documentId, force, run.signal);
  } catch (failure) {
    if (isAbortError(failure) || run.signal.aborted) return 'cancelled';
    return fail(run, i18n.t('detection.networkError'), 'network');
  }
}

async function failureDetail(response: Response): Promise<string> {
  try {
    const body: unknown = await response.json();
    const detail = body !== null && typeof body === 'object' ? (body as Record<string, unknown>).detail : undefined;
    if (typeof detail === 'string' && detail !== '') return detail;
  } catch {
    // Not JSON: the generic text below.
  }
  return i18n.t('detection.failed');
}

/**
 * Starts the backend run; answers the response whose body is the event
 * stream, or the outcome that ends the run. A run the backend still holds
 * for the document (409) is replaced once, with `force`.
 */
export async function sendStart(run: DetectionRun): Promise<Response | RunOutcome> {
  if (!run.isActive() || run.signal.aborted) return 'cancelled';
  let response = await post(run, false);
  if (typeof response === 'string') return response;
  if (response.status === 409) {
    response.body?.cancel().catch(() => undefined);
    if (!run.isActive() || run.signal.aborted) return 'cancelled';
    response = await post(run, true);
    if (typeof response === 'string') return response;
  }
  if (!response.ok) return fail(run, await failureDetail(response), 'error');
  if (!response.body) return fail(run, i18n.t('detection.networkError'), 'network');
  return response;
}

/** Asks for the events after the last one taken; a connection failure is thrown. */
export function requestResume(run: DetectionRun, runId: string): Promise<Response> {
  return detectionStream.resume(run.documentId, runId, run.lastSequence, run.signal);
}
