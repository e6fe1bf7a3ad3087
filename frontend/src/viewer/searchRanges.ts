// Turning text offsets into DOM ranges for the search highlights.
import type { SearchMatch } from './findSearchMatches';

/** The element that holds a text position, and the absolute offset of its first character. */
export interface LocatedElement {
  element: Element;
  base: number;
}

export type SearchLocator = (position: number) => LocatedElement | null;

/** The DOM point at an offset inside an element's text, or null when the element has no text. */
export function domPointAt(element: Element, offset: number): { node: Text; offset: number } | null {
  const walker = element.ownerDocument.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  let total = 0;
  let last: Text | null = null;
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    const length = node.data.length;
    if (offset <= total + length) return { node, offset: Math.max(0, offset - total) };
    total += length;
    last = node;
  }
  return last ? { node: last, offset: last.data.length } : null;
}

/** The range of a match, both ends inside the element located for its start; null when it cannot be placed. */
export function rangeOfMatch(match: SearchMatch, locate: SearchLocator): Range | null {
  const located = locate(match[0]);
  if (!located) return null;
  const start = domPointAt(located.element, match[0] - located.base);
  const end = domPointAt(located.element, match[1] - located.base);
  if (!start || !end) return null;
  try {
    const range = located.element.ownerDocument.createRange();
    range.setStart(start.node, start.offset);
    range.setEnd(end.node, end.offset);
    return range;
  } catch {
    return null;
  }
}

/**
 * Brings a text span to the middle of the scroller: its line element when it
 * has one, else (a block of plain text) the span's own position.
 */
export function scrollPositionIntoView(scroller: Element, span: SearchMatch, locate: SearchLocator): void {
  const located = locate(span[0]);
  if (!located) return;
  const element = located.element;
  if (element.hasAttribute('data-paragraph-index')) {
    element.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    return;
  }
  const range = rangeOfMatch(span, locate);
  const rect = range?.getBoundingClientRect?.();
  if (!rect) {
    element.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    return;
  }
  const box = scroller.getBoundingClientRect();
  const top = scroller.scrollTop + rect.top - box.top - scroller.clientHeight / 2 + rect.height / 2;
  scroller.scrollTo?.({ top, behavior: 'smooth' });
}

/** Index of the last line whose start is not after the position (binary search); -1 when none. */
export function lineIndexAt(lineStarts: readonly { start: number }[], position: number): number {
  let low = 0;
  let high = lineStarts.length - 1;
  let found = -1;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (lineStarts[middle].start <= position) {
      found = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  return found;
}
