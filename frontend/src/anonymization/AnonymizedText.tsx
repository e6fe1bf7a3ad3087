import { useMemo } from 'react';
import { placeholderPieces } from '../detection/placeholderPieces';

/** The result text with its placeholders marked. */
export function AnonymizedText({ text }: { text: string }) {
  const pieces = useMemo(() => placeholderPieces(text), [text]);
  return (
    <div data-testid="anonymized-text" className="mx-auto max-w-3xl font-mono text-sm leading-relaxed break-words whitespace-pre-wrap">
      {pieces.map((piece, index) =>
        piece.placeholder ? (
          <mark
            key={index}
            className="rounded bg-violet-100 px-0.5 font-semibold text-violet-900 dark:bg-violet-900/40 dark:text-violet-200"
          >
            {piece.text}
          </mark>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </div>
  );
}
