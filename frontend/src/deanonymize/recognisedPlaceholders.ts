// The placeholders of a restore's input that the restore recognised, in
// every form it reads them ("[PERSON_2]", a bare "PERSON_2", "[Person 3]"),
// as pieces of the input to mark.
import { placeholderPieces, type TextPiece } from '../detection/placeholderPieces';

/** A recognised placeholder: its UTF-8 byte range in the input, as the backend counts. */
export interface ByteSpan {
  begin: number;
  end: number;
}

/** The spans of an answer's `placeholder_spans`, or null when the answer has none of that form. */
export function readByteSpans(value: unknown): ByteSpan[] | null {
  if (!Array.isArray(value)) return null;
  const spans: ByteSpan[] = [];
  for (const item of value) {
    const { begin, end } = (item ?? {}) as Record<string, unknown>;
    if (!Number.isInteger(begin) || !Number.isInteger(end) || (begin as number) < 0 || (end as number) <= (begin as number)) return null;
    spans.push({ begin: begin as number, end: end as number });
  }
  return spans;
}

const utf8Length = (codePoint: number) => (codePoint < 0x80 ? 1 : codePoint < 0x800 ? 2 : codePoint < 0x10000 ? 3 : 4);

/** The UTF-16 offset of every UTF-8 byte offset that starts a character (and of the end). */
function utf16Offsets(text: string): Map<number, number> {
  const offsets = new Map<number, number>();
  let bytes = 0;
  let index = 0;
  for (const character of text) {
    offsets.set(bytes, index);
    bytes += utf8Length(character.codePointAt(0)!);
    index += character.length;
  }
  offsets.set(bytes, index);
  return offsets;
}

/**
 * The input as plain and placeholder pieces: at the spans the restore
 * recognised, or, for an answer without them, at the bracketed exact forms.
 * A span that does not fall on character edges or overlaps the one before is
 * left out.
 */
export function recognisedPieces(input: string, spans: readonly ByteSpan[] | null): TextPiece[] {
  if (spans === null) return placeholderPieces(input);
  const offsets = utf16Offsets(input);
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const span of [...spans].sort((a, b) => a.begin - b.begin)) {
    const start = offsets.get(span.begin);
    const end = offsets.get(span.end);
    if (start === undefined || end === undefined || start < last) continue;
    if (start > last) pieces.push({ text: input.slice(last, start), placeholder: false });
    pieces.push({ text: input.slice(start, end), placeholder: true });
    last = end;
  }
  if (last < input.length) pieces.push({ text: input.slice(last), placeholder: false });
  return pieces;
}
