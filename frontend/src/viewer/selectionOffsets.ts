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
  /** Just above the selection. */
  anchorY: number;
  /** Just below the selection, for a bar that has no room above it. */
  belowY?: number;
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

// A word is a run of letters, marks and digits. Scripts written without
// spaces between words (Chinese, Japanese, Thai and their neighbours) have no
// edges to snap to: there each character stands alone.
const WORD_CHARACTER = /^[\p{L}\p{M}\p{N}]$/u;
const UNSPACED_SCRIPT = /^[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Thai}\p{Script=Lao}\p{Script=Khmer}\p{Script=Myanmar}]$/u;

/** The character (a whole code point) that begins at `index`, or ''. */
function characterAt(text: string, index: number): string {
  const code = text.codePointAt(index);
  return code === undefined ? '' : String.fromCodePoint(code);
}

/** The character (a whole code point) that ends at `index`, or ''. */
function characterBefore(text: string, index: number): string {
  if (index <= 0) return '';
  const low = text.charCodeAt(index - 1);
  const pair = index >= 2 && low >= 0xdc00 && low <= 0xdfff && text.charCodeAt(index - 2) >= 0xd800 && text.charCodeAt(index - 2) <= 0xdbff;
  return text.slice(pair ? index - 2 : index - 1, index);
}

const inWord = (character: string) => WORD_CHARACTER.test(character) && !UNSPACED_SCRIPT.test(character);

/**
 * A pointer selection widened to whole words: an edge that falls inside a
 * word moves to that word's edge ("be[stätigt d]ie" becomes "bestätigt die").
 * Edges between words stay where they are.
 */
export function snapToWordEdges(selection: { start: number; end: number }, text: string): { start: number; end: number; text: string } {
  let { start, end } = selection;
  if (inWord(characterBefore(text, start)) && inWord(characterAt(text, start))) {
    while (inWord(characterBefore(text, start))) start -= characterBefore(text, start).length;
  }
  if (inWord(characterBefore(text, end)) && inWord(characterAt(text, end))) {
    while (inWord(characterAt(text, end))) end += characterAt(text, end).length;
  }
  return { start, end, text: text.slice(start, end) };
}
