// Detections that arrive in the detection stream, before the stored list
// replaces them: their page-wide ids and the rule that keeps overlapping
// findings from being shown twice.
import type { Detection } from '../api/records';

/** What one detection of the stream carries. */
export type StreamedDetection = Pick<
  Detection,
  'start' | 'end' | 'original_start' | 'original_end' | 'text' | 'pii_type' | 'confidence' | 'source'
>;

// One counter for the whole page; never reset, so ids never repeat.
let lastLocalId = 0;

const LOCAL_ID_PREFIX = 'local-';

/** A detection of the live stream, which the backend does not know by this id. */
export function isStreamedDetection(detection: Pick<Detection, 'id'>): boolean {
  return detection.id.startsWith(LOCAL_ID_PREFIX);
}

function span(detection: StreamedDetection): [number, number] {
  return [detection.original_start ?? detection.start, detection.original_end ?? detection.end];
}

/** True when the overlap of the two spans is more than half of the shorter one. */
export function overlapsMostly(incoming: StreamedDetection, held: StreamedDetection): boolean {
  const [incomingStart, incomingEnd] = span(incoming);
  const [heldStart, heldEnd] = span(held);
  const overlap = Math.min(incomingEnd, heldEnd) - Math.max(incomingStart, heldStart);
  if (overlap <= 0) return false;
  const shorter = Math.min(incomingEnd - incomingStart, heldEnd - heldStart);
  return shorter > 0 && overlap > shorter / 2;
}

/**
 * The streamed detections to add, as held Detections in their incoming order:
 * each is dropped when it mostly overlaps one held before the call (the held
 * one always wins); detections of the same call never drop one another.
 */
export function mergeStreamedDetections(held: readonly Detection[], streamed: readonly StreamedDetection[]): Detection[] {
  const added: Detection[] = [];
  for (const incoming of streamed) {
    lastLocalId += 1;
    const detection: Detection = {
      id: `${LOCAL_ID_PREFIX}${lastLocalId}`,
      start: incoming.start,
      end: incoming.end,
      original_start: incoming.original_start,
      original_end: incoming.original_end,
      text: incoming.text,
      pii_type: incoming.pii_type,
      confidence: incoming.confidence,
      source: incoming.source,
      status: 'pending',
    };
    if (!held.some((existing) => overlapsMostly(detection, existing))) added.push(detection);
  }
  return added;
}
