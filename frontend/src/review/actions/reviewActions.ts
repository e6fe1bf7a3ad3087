// The review's single and bulk requests against the backend and how their
// answers reach the detection store.
import { toast } from 'sonner';
import { api } from '../../api/backendApi';
import type { Detection, DetectionStatus, JsonObject } from '../../api/records';
import { i18n } from '../../i18n/i18n';
import { showConfirmation } from '../../platform/desktopServices';
import { useDetectionStore } from '../../stores/detectionStore';
import { isStreamedDetection } from '../../stores/streamedDetections';
import { REVIEW_TOASTS } from './actionToasts';
import { mergePropagated } from './propagated';

/**
 * Confirms or rejects one detection; the store changes only after the answer.
 * A detection of the live stream is left alone: the backend does not know its id.
 */
export async function setDetectionStatus(
  documentId: string | null,
  detection: Detection,
  status: Extract<DetectionStatus, 'confirmed' | 'rejected'>,
): Promise<void> {
  if (!documentId || detection.status === status || isStreamedDetection(detection)) return;
  const texts = REVIEW_TOASTS[status];
  try {
    const answer = await api.detection.update(documentId, detection.id, { status });
    useDetectionStore.getState()._updateDetection(detection.id, { status: answer.status });
    mergePropagated(answer);
    toast.success(i18n.t(texts.success));
  } catch {
    toast.error(i18n.t(texts.failure));
  }
}

export async function reclassifyDetection(
  documentId: string | null,
  detection: Detection,
  type: string,
  customLabel?: string,
): Promise<void> {
  if (!documentId || isStreamedDetection(detection)) return;
  const body: JsonObject = { pii_type: type };
  if (customLabel !== undefined) body.custom_label = customLabel;
  try {
    const answer = await api.detection.update(documentId, detection.id, body);
    useDetectionStore.getState()._updateDetection(detection.id, {
      pii_type: answer.pii_type,
      status: answer.status,
      metadata_json: answer.metadata_json,
    });
    mergePropagated(answer);
    toast.success(i18n.t(REVIEW_TOASTS.reclassify.success));
  } catch {
    toast.error(i18n.t(REVIEW_TOASTS.reclassify.failure));
  }
}

export async function addManualDetection(
  documentId: string | null,
  start: number,
  end: number,
  text: string,
  type: string,
  customLabel?: string,
): Promise<void> {
  if (!documentId) return;
  const body: JsonObject = { start, end, text, pii_type: type };
  if (customLabel) body.custom_label = customLabel;
  try {
    const added = await api.detection.create(documentId, body);
    const store = useDetectionStore.getState();
    store._addDetection(added);
    mergePropagated(added);
    store.setPendingSelection(null);
    toast.success(i18n.t(REVIEW_TOASTS.manual.success));
  } catch {
    toast.error(i18n.t(REVIEW_TOASTS.manual.failure));
  }
}

export type BulkAction = 'confirmAll' | 'confirmHighConfidence' | 'confirmAboveThreshold' | 'resetAll';

/** Confidence at which "accept high confidence" confirms. */
export const HIGH_CONFIDENCE = 0.7;

interface BulkPlan {
  body: JsonObject;
  ids: string[];
  status: DetectionStatus;
}

/** The request of a bulk action and the ids it changes, from the list held when it started. */
export function planBulkAction(action: BulkAction, detections: readonly Detection[], threshold: number): BulkPlan {
  const pendingAtLeast = (minimum: number) =>
    detections.filter((detection) => detection.status === 'pending' && detection.confidence >= minimum).map((detection) => detection.id);
  switch (action) {
    case 'confirmAll':
      return {
        body: { action: 'confirm_all' },
        ids: detections.filter((detection) => detection.status === 'pending').map((detection) => detection.id),
        status: 'confirmed',
      };
    case 'confirmHighConfidence':
    case 'confirmAboveThreshold': {
      const minimum = action === 'confirmHighConfidence' ? HIGH_CONFIDENCE : threshold;
      return {
        body: { action: 'confirm_high_confidence', confidence_threshold: minimum },
        ids: pendingAtLeast(minimum),
        status: 'confirmed',
      };
    }
    case 'resetAll':
      return {
        body: { action: 'reset_all' },
        ids: detections.filter((detection) => detection.status !== 'pending').map((detection) => detection.id),
        status: 'pending',
      };
  }
}

/** Sets every decision of the document back to pending, once the user has agreed; declining changes nothing. */
export async function resetAllAfterConfirmation(documentId: string | null): Promise<void> {
  if (!documentId || useDetectionStore.getState().isDetecting) return;
  if (!(await showConfirmation(i18n.t('review.resetToPendingConfirm')))) return;
  await runBulkAction(documentId, 'resetAll');
}

/** Runs a bulk action; the store changes only after the answer. */
export async function runBulkAction(documentId: string | null, action: BulkAction): Promise<void> {
  // While a run streams, the held ids are temporary and the run's end would undo the change.
  if (!documentId || useDetectionStore.getState().isDetecting) return;
  const { detections, confidenceThreshold } = useDetectionStore.getState();
  const plan = planBulkAction(action, detections, confidenceThreshold);
  try {
    const answer = await api.detection.bulkUpdate(documentId, plan.body);
    useDetectionStore.getState()._bulkUpdateStatus(plan.ids, plan.status);
    mergePropagated(answer);
    toast.success(i18n.t(REVIEW_TOASTS[action].success, { count: answer.updated_count }));
  } catch {
    toast.error(i18n.t(REVIEW_TOASTS[action].failure));
  }
}
