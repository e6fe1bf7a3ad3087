// Cutting the document text into lines, and a line into plain and detection segments.
import type { Detection } from '../api/records';

export interface TextLine {
  text: string;
  start: number;
  end: number;
  index: number;
}

export interface TextSegment {
  type: 'text' | 'detection';
  text: string;
  start: number;
  end: number;
  detection?: Detection;
}

/** The lines of a text, cut at every newline; a final newline leaves an empty last line. */
export function splitLines(text: string): TextLine[] {
  let start = 0;
  return text.split('\n').map((line, index) => {
    const entry = { text: line, start, end: start + line.length, index };
    start = entry.end + 1;
    return entry;
  });
}

/** The detections that reach into the line. */
export function detectionsInRange(line: TextLine, detections: readonly Detection[]): Detection[] {
  return detections.filter((detection) => detection.start < line.end && detection.end > line.start);
}

/** Rejected detections give way to the others where they overlap. */
const isRejected = (detection: Detection) => detection.status === 'rejected';

/**
 * The segments of one line. Detections are taken in start order and each
 * claims the characters no earlier one claimed: one that overlaps an earlier
 * one begins where the earlier ended, one covered entirely disappears. A
 * rejected detection claims only what no other detection covers, so a finding
 * marked inside a rejected one is drawn (the rejected one keeps the rest, on
 * either side). Offsets are offsets in the whole text.
 */
export function buildSegments(lineText: string, lineStart: number, detections: readonly Detection[]): TextSegment[] {
  const byStart = [...detections].sort((a, b) => a.start - b.start);
  const ordered = [...byStart.filter((detection) => !isRejected(detection)), ...byStart.filter(isRejected)];
  // The index in `ordered` of the detection owning each character, -1 for plain text.
  const owner = new Int32Array(lineText.length).fill(-1);
  ordered.forEach((detection, index) => {
    const from = Math.max(0, detection.start - lineStart);
    const to = Math.min(detection.end - lineStart, lineText.length);
    for (let at = from; at < to; at += 1) if (owner[at] === -1) owner[at] = index;
  });
  const segments: TextSegment[] = [];
  let runStart = 0;
  for (let at = 1; at <= lineText.length; at += 1) {
    if (at < lineText.length && owner[at] === owner[runStart]) continue;
    const detection = owner[runStart] === -1 ? undefined : ordered[owner[runStart]];
    segments.push({
      type: detection ? 'detection' : 'text',
      text: lineText.slice(runStart, at),
      start: lineStart + runStart,
      end: lineStart + at,
      ...(detection && { detection }),
    });
    runStart = at;
  }
  return segments;
}
