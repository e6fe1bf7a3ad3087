// The per-line detection lists of the document body, computed once per change of text or detections.
import type { Detection } from '../api/records';
import type { TextLine } from '../detection/segments';
import { lineIndexAt } from './searchRanges';

const NO_DETECTIONS: readonly Detection[] = Object.freeze([]);

/** Detections sorted by start, stable, so equal starts keep their list order. */
export function sortByStart(detections: readonly Detection[]): Detection[] {
  return [...detections].sort((a, b) => a.start - b.start);
}

/**
 * For each line, the detections that reach into it (start below the line's end,
 * end above its start), in start order. Lines without any share one empty list,
 * so their views are not re-rendered when other lines' detections change.
 */
export function detectionsPerLine(lines: readonly TextLine[], sorted: readonly Detection[]): (readonly Detection[])[] {
  const perLine: (Detection[] | null)[] = lines.map(() => null);
  for (const detection of sorted) {
    if (detection.end <= detection.start) continue;
    let index = Math.max(0, lineIndexAt(lines, detection.start));
    for (; index < lines.length && lines[index].start < detection.end; index += 1) {
      const line = lines[index];
      if (detection.start < line.end && detection.end > line.start) (perLine[index] ??= []).push(detection);
    }
  }
  return perLine.map((list) => list ?? NO_DETECTIONS);
}

function sameList(a: readonly Detection[], b: readonly Detection[]): boolean {
  return a.length === b.length && a.every((detection, index) => detection === b[index]);
}

/** The new per-line lists with every list equal to the previous one replaced by that previous list. */
export function reuseUnchangedLists(
  previous: readonly (readonly Detection[])[] | null,
  next: (readonly Detection[])[],
): (readonly Detection[])[] {
  if (!previous || previous.length !== next.length) return next;
  return next.map((list, index) => (sameList(previous[index], list) ? previous[index] : list));
}

/**
 * The per-line lists cut into blocks of `size` lines; a block whose lists are
 * all the same as before keeps its previous slice, so its view need not render.
 */
export function blockSlices(
  lists: readonly (readonly Detection[])[],
  size: number,
  previous: readonly (readonly (readonly Detection[])[])[] | null,
): (readonly (readonly Detection[])[])[] {
  const blocks: (readonly (readonly Detection[])[])[] = [];
  for (let from = 0, block = 0; from < lists.length; from += size, block += 1) {
    const slice = lists.slice(from, from + size);
    const before = previous?.[block];
    blocks.push(before && before.length === slice.length && before.every((list, index) => list === slice[index]) ? before : slice);
  }
  return blocks;
}
