// The placeholder preview: what the anonymized text would show for the visible detections.
import type { Detection } from '../api/records';
import { shortLabelOf } from './piiTypes';
import { buildSegments, type TextSegment } from './segments';
import { customLabelOf, isDetectionVisible } from './visibility';

/** White space runs collapsed to one blank, ends trimmed, lower case. */
export function normalizeSurface(text: string): string {
  return text
    .split(/\s+/)
    .filter((piece) => piece !== '')
    .join(' ')
    .toLowerCase();
}

/** The key of a placeholder label override: type, a bar, the normalised surface. */
export function entityLabelKey(type: string, surface: string): string {
  return `${type}|${normalizeSurface(surface)}`;
}

/** Placeholder text per visible detection id, numbered per label in start order. */
export function previewPlaceholders(
  detections: readonly Detection[],
  enabledTypes: readonly string[],
  threshold: number,
  disabledLabels: readonly string[] = [],
  overrides: ReadonlyMap<string, string> = new Map(),
): Map<string, string> {
  const visible = detections
    .filter((detection) => isDetectionVisible(detection, enabledTypes, threshold, disabledLabels))
    .sort((a, b) => a.start - b.start);
  const counters = new Map<string, number>();
  const placeholders = new Map<string, string>();
  for (const detection of visible) {
    const label =
      overrides.get(entityLabelKey(detection.pii_type, detection.text)) ??
      (detection.pii_type === 'OTHER' ? customLabelOf(detection) : null) ??
      shortLabelOf(detection.pii_type);
    const number = (counters.get(label) ?? 0) + 1;
    counters.set(label, number);
    placeholders.set(detection.id, `[${label}_${number}]`);
  }
  return placeholders;
}

/** The segments of a line with placeholders in place of visible detections; hidden ones stay plain text. */
export function buildPreviewSegments(
  lineText: string,
  lineStart: number,
  detections: readonly Detection[],
  placeholders: ReadonlyMap<string, string>,
): TextSegment[] {
  return buildSegments(lineText, lineStart, detections).map((segment) => {
    if (segment.type !== 'detection' || !segment.detection) return segment;
    const placeholder = placeholders.get(segment.detection.id);
    if (placeholder === undefined) return { type: 'text', text: segment.text, start: segment.start, end: segment.end };
    return { ...segment, text: placeholder };
  });
}
