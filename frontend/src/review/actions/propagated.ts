// Confirming a value (or marking it by hand) makes the backend confirm every
// other whole-word occurrence of it too; its answer lists those new records
// under `propagated`, and they join the review as findings of the same cluster.
import type { Detection } from '../../api/records';
import { useDetectionStore } from '../../stores/detectionStore';

const isRecord = (value: unknown): value is Detection =>
  value !== null && typeof value === 'object' && typeof (value as Detection).id === 'string' && typeof (value as Detection).start === 'number';

/** The detection records an answer lists under `propagated`; none when it lists none. */
export function propagatedOf(answer: unknown): Detection[] {
  if (answer === null || typeof answer !== 'object') return [];
  const list = (answer as { propagated?: unknown }).propagated;
  return Array.isArray(list) ? list.filter(isRecord) : [];
}

/** Merges the answer's propagated records into the held detections. */
export function mergePropagated(answer: unknown): void {
  const records = propagatedOf(answer);
  if (records.length > 0) useDetectionStore.getState()._mergeDetections(records);
}
