// What a run reads back from the backend once the backend holds its result:
// the stored detections and the document's quality record.
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { applyDocumentQuality } from '../stores/applyDocumentQuality';
import type { DetectionRun, RunOutcome } from './runState';

/**
 * Replaces the streamed detections by the stored ones (while the run is live);
 * the new marks take the review filters' classes as they render. Answers the
 * number of stored detections; a failure is thrown.
 */
export async function reloadDetections(run: DetectionRun): Promise<number> {
  const detections = await api.detection.getDetections(run.documentId, run.signal);
  if (run.isLive()) {
    useDetectionStore.getState()._replaceDetections(detections);
  }
  return detections.length;
}

/** After `complete`: the stored detections and the document's quality; failures leave the streamed state. */
export async function loadStoredResult(run: DetectionRun): Promise<void> {
  try {
    await reloadDetections(run);
  } catch {
    // The run stays complete with the streamed detections.
  }
  try {
    const record = await api.documents.get(run.documentId, run.signal);
    if (run.isLive()) applyDocumentQuality(record);
  } catch {
    // Quality warnings are advisory; the result stands without them.
  }
}

/**
 * After the backend forgot the run (404 or 410): the document's status tells
 * whether the run ended meanwhile. Answers the outcome that settles the run,
 * or null when it is still open (the caller then starts it anew).
 */
export async function settleFromDocument(run: DetectionRun): Promise<RunOutcome | null> {
  let record;
  try {
    record = await api.documents.get(run.documentId, run.signal);
  } catch {
    return null;
  }
  if (!run.isLive()) return 'cancelled';
  const store = useDetectionStore.getState();
  if (record.status === 'detected') {
    run.finish('complete');
    let count = 0;
    try {
      count = await reloadDetections(run);
    } catch {
      count = 0;
    }
    if (!run.isLive()) return 'cancelled';
    store._setComplete(count, 0);
    applyDocumentQuality(record);
    return 'complete';
  }
  if (record.status === 'error') {
    run.finish('error');
    store._setError(i18n.t('detection.failed'));
    return 'error';
  }
  return null;
}
