// Turning the window's text selection in the document body into document offsets.
import type { TextLine } from '../detection/segments';
import { PARAGRAPH_INDEX_ATTRIBUTE } from './useVisibleParagraphs';

export interface PendingSelection {
  start: number;
  end: number;
  text: string;
  anchorX: number;
  anchorY: number;
}

function lineElementOf(node: Node): Element | null {
  const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : (node as Element);
  return element?.closest?.(`[${PARAGRAPH_INDEX_ATTRIBUTE}]`) ?? null;
}

/** Length of the text from the start of the element up to the given DOM point. */
function textLengthBefore(element: Element, node: Node, offset: number): number {
  const range = element.ownerDocument.createRange();
  range.setStart(element, 0);
  range.setEnd(node, offset);
  return range.toString().length;
}

function absoluteOffset(node: Node, offset: number, lines: readonly TextLine[]): number | null {
  const element = lineElementOf(node);
  if (!element) return null;
  const raw = element.getAttribute(PARAGRAPH_INDEX_ATTRIBUTE);
  const line = raw === null || raw === '' ? undefined : lines[Number(raw)];
  if (!line) return null;
  return line.start + textLengthBefore(element, node, offset);
}

/**
 * The trimmed document offsets and text of a selection range inside the body,
 * or null when it lies outside any line or holds only white space.
 */
export function selectionFromRange(
  range: Pick<Range, 'startContainer' | 'startOffset' | 'endContainer' | 'endOffset'>,
  lines: readonly TextLine[],
  text: string,
): { start: number; end: number; text: string } | null {
  const rawStart = absoluteOffset(range.startContainer, range.startOffset, lines);
  const rawEnd = absoluteOffset(range.endContainer, range.endOffset, lines);
  if (rawStart === null || rawEnd === null) return null;
  const cut = text.slice(rawStart, rawEnd);
  const trimmed = cut.trim();
  if (trimmed === '') return null;
  const leading = cut.length - cut.trimStart().length;
  const trailing = cut.length - cut.trimEnd().length;
  return { start: rawStart + leading, end: rawEnd - trailing, text: trimmed };
}
