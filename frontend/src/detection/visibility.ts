// Which detections the review shows, and the custom label of an OTHER detection.
import type { Detection } from '../api/records';

const customLabels = new WeakMap<Detection, string | null>();

function parseCustomLabel(metadataJson: string | null | undefined): string | null {
  if (!metadataJson) return null;
  try {
    const metadata: unknown = JSON.parse(metadataJson);
    if (metadata === null || typeof metadata !== 'object' || Array.isArray(metadata)) return null;
    const label = (metadata as Record<string, unknown>).custom_label;
    return typeof label === 'string' ? label : null;
  } catch {
    return null;
  }
}

/** The custom label in the detection's metadata, or null; parsed once per detection object. */
export function customLabelOf(detection: Detection): string | null {
  if (customLabels.has(detection)) return customLabels.get(detection) ?? null;
  const label = parseCustomLabel(detection.metadata_json);
  customLabels.set(detection, label);
  return label;
}

/**
 * A rejected detection is hidden; an OTHER detection with a custom label is
 * hidden only by disabling its label, any other by disabling its type; what
 * remains shows when confirmed or at least as confident as the threshold.
 */
export function isDetectionVisible(
  detection: Detection,
  enabledTypes: readonly string[],
  threshold: number,
  disabledLabels: readonly string[] = [],
): boolean {
  if (detection.status === 'rejected') return false;
  const label = detection.pii_type === 'OTHER' ? customLabelOf(detection) : null;
  if (label !== null) {
    if (disabledLabels.includes(label)) return false;
  } else if (!enabledTypes.includes(detection.pii_type)) {
    return false;
  }
  return detection.status === 'confirmed' || detection.confidence >= threshold;
}
