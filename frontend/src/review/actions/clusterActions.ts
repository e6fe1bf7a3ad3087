// Confirming or rejecting every occurrence of an entity at once. The statuses
// change on screen first and one request per detection follows. The backend
// anonymizes from its own statuses, so when any request fails the document's
// detections are read back from it: the screen must never show a finding as
// confirmed that the backend would leave in clear text.
import { toast } from 'sonner';
import { api } from '../../api/backendApi';
import type { Detection, DetectionStatus } from '../../api/records';
import { i18n } from '../../i18n/i18n';
import { useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { isStreamedDetection } from '../../stores/streamedDetections';
import { REVIEW_TOASTS } from './actionToasts';
import { mergePropagated } from './propagated';

export type ClusterTarget = Extract<DetectionStatus, 'confirmed' | 'rejected'>;

/** `none`: nothing to change; `ok`: every request succeeded; `failed`: some did and the list was restored from the backend. */
export type ClusterOutcome = 'none' | 'ok' | 'failed';

const stillOpen = (documentId: string) => useDocumentStore.getState().id === documentId;

/**
 * Puts the backend's view of the document back on screen. While the document
 * is still open and no detection run is filling the list: the stored list;
 * should even that read fail, the failed detections go back to the statuses
 * they had before (a refused change leaves the backend's status as it was).
 */
async function restoreFromBackend(documentId: string, failed: ReadonlyMap<string, DetectionStatus>): Promise<void> {
  try {
    const stored = await api.detection.getDetections(documentId);
    if (!stillOpen(documentId) || useDetectionStore.getState().isDetecting) return;
    useDetectionStore.getState()._replaceDetections(stored);
  } catch {
    if (!stillOpen(documentId)) return;
    const store = useDetectionStore.getState();
    for (const [id, status] of failed) store._updateDetection(id, { status });
  }
}

/** Sets every occurrence whose status differs from the target: on screen first, then one request each, sent together. */
export async function applyClusterStatus(
  documentId: string,
  occurrences: readonly Detection[],
  target: ClusterTarget,
): Promise<ClusterOutcome> {
  // Streamed detections carry ids the backend never issued: a run is still filling the list.
  if (useDetectionStore.getState().isDetecting) return 'none';
  const changing = occurrences.filter((detection) => detection.status !== target && !isStreamedDetection(detection));
  if (changing.length === 0) return 'none';
  const previous = new Map(changing.map((detection) => [detection.id, detection.status] as const));
  useDetectionStore.getState()._bulkUpdateStatus([...previous.keys()], target);

  const results = await Promise.allSettled(
    changing.map((detection) => api.detection.update(documentId, detection.id, { status: target })),
  );
  const failed = new Map<string, DetectionStatus>();
  results.forEach((result, index) => {
    if (result.status === 'rejected') failed.set(changing[index].id, previous.get(changing[index].id) ?? 'pending');
    else if (stillOpen(documentId)) mergePropagated(result.value);
  });

  if (failed.size === 0) {
    toast.success(i18n.t(REVIEW_TOASTS[target].success));
    return 'ok';
  }
  toast.error(i18n.t(REVIEW_TOASTS[target].failure));
  await restoreFromBackend(documentId, failed);
  return 'failed';
}
