// Findings the anonymization would leave in clear text: confirmed or pending
// ones that the review's threshold or type and label filters hide.
import type { Detection } from '../api/records';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { customLabelOf, isDetectionVisible } from '../detection/visibility';

export interface ExcludedFindings {
  count: number;
  /** Type codes in their usual order, then custom labels in the order first met. */
  types: string[];
}

export function excludedFindings(
  detections: readonly Detection[],
  enabledTypes: readonly string[],
  threshold: number,
  disabledLabels: readonly string[],
): ExcludedFindings {
  let count = 0;
  const types = new Set<string>();
  const labels = new Set<string>();
  for (const detection of detections) {
    if (detection.status === 'rejected' || isDetectionVisible(detection, enabledTypes, threshold, disabledLabels)) continue;
    count += 1;
    const label = detection.pii_type === 'OTHER' ? customLabelOf(detection) : null;
    if (label !== null) labels.add(label);
    else types.add(detection.pii_type);
  }
  const ordered = ALL_PII_TYPES.filter((type) => types.has(type));
  const unknown = [...types].filter((type) => !(ALL_PII_TYPES as readonly string[]).includes(type));
  return { count, types: [...ordered, ...unknown, ...labels] };
}
