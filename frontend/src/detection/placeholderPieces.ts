// Cutting a result text into plain pieces and placeholders.

/** "[" + an upper-case label (letters A–Z and underscores, starting with a letter) + "_" + a number + "]". */
export const PLACEHOLDER_PATTERN = /\[[A-Z][A-Z_]*_\d+\]/g;

export interface TextPiece {
  text: string;
  placeholder: boolean;
}

/** The text as alternating plain and placeholder pieces, scanned from the start without overlaps. */
export function placeholderPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let last = 0;
  for (const match of text.matchAll(PLACEHOLDER_PATTERN)) {
    const start = match.index;
    if (start > last) pieces.push({ text: text.slice(last, start), placeholder: false });
    pieces.push({ text: match[0], placeholder: true });
    last = start + match[0].length;
  }
  if (last < text.length) pieces.push({ text: text.slice(last), placeholder: false });
  return pieces;
}
