// Turning the window's text selection in the document body into document offsets.
import type { TextLine } from '../detection/segments';
import { LINE_BLOCK_SIZE } from './LineBlock';
import { LINE_BLOCK_ATTRIBUTE } from './useLinedBlocks';
import { PARAGRAPH_INDEX_ATTRIBUTE } from './useVisibleParagraphs';

export interface PendingSelection {
  start: number;
  end: number;
  text: string;
  anchorX: number;
  anchorY: number;
}

/** The line element, or the plain block element, holding a node. */
function lineElementOf(node: Node): Element | null {
  const element = node.nodeType === Node.TEXT_NODE ? node.parentElement : (node as Element);
  return element?.closest?.(`[${PARAGRAPH_INDEX_ATTRIBUTE}], [${LINE_BLOCK_ATTRIBUTE}]`) ?? null;
}

/** The index of the first line an element holds: its own line, or a plain block's first. */
function firstLineOf(element: Element): number | null {
  const line = element.getAttribute(PARAGRAPH_INDEX_ATTRIBUTE);
  if (line !== null) return line.trim() === '' ? null : Number(line);
  const block = element.getAttribute(LINE_BLOCK_ATTRIBUTE);
  return block === null || block.trim() === '' ? null : Number(block) * LINE_BLOCK_SIZE;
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
  const first = firstLineOf(element);
  const line = first === null ? undefined : lines[first];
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
