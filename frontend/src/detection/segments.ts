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

/**
 * The segments of one line. Detections are taken in start order; one that
 * overlaps an earlier one begins where the earlier ended, one covered
 * entirely disappears. Offsets are offsets in the whole text.
 */
export function buildSegments(lineText: string, lineStart: number, detections: readonly Detection[]): TextSegment[] {
  const sorted = [...detections].sort((a, b) => a.start - b.start);
  const segments: TextSegment[] = [];
  let position = 0;
  for (const detection of sorted) {
    const clippedStart = Math.max(0, detection.start - lineStart);
    const clippedEnd = Math.min(detection.end - lineStart, lineText.length);
    if (clippedEnd <= position || clippedEnd <= clippedStart) continue;
    const segmentStart = Math.max(clippedStart, position);
    if (segmentStart > position) {
      segments.push({ type: 'text', text: lineText.slice(position, segmentStart), start: lineStart + position, end: lineStart + segmentStart });
    }
    segments.push({
      type: 'detection',
      text: lineText.slice(segmentStart, clippedEnd),
      start: lineStart + segmentStart,
      end: lineStart + clippedEnd,
      detection,
    });
    position = clippedEnd;
  }
  if (position < lineText.length) {
    segments.push({ type: 'text', text: lineText.slice(position), start: lineStart + position, end: lineStart + lineText.length });
  }
  return segments;
}
