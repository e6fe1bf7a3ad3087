import type { Detection } from '../api/records';
import { isDetectionVisible } from '../detection/visibility';

export interface AnonymizeCounts {
  confirmed: number;
  pending: number;
  rejected: number;
  ready: number;
}

/** What an anonymization would replace: visible confirmed and pending ones; rejected ones counted whether visible or not. */
export function anonymizeCounts(
  detections: readonly Detection[],
  enabledTypes: readonly string[],
  threshold: number,
  disabledLabels: readonly string[],
): AnonymizeCounts {
  let confirmed = 0;
  let pending = 0;
  let rejected = 0;
  for (const detection of detections) {
    if (detection.status === 'rejected') rejected += 1;
    else if (isDetectionVisible(detection, enabledTypes, threshold, disabledLabels)) {
      if (detection.status === 'confirmed') confirmed += 1;
      else pending += 1;
    }
  }
  return { confirmed, pending, rejected, ready: confirmed + pending };
}
