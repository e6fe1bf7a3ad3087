// The answer as sent, its placeholders marked, beside the restored text.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { recognisedPieces, type ByteSpan } from './recognisedPlaceholders';

// Each text scrolls inside itself: as high as its text, at most 500 px, and no
// higher than the room the view leaves it, so its last line is always reachable.
const COLUMN = 'flex min-h-0 min-w-0 flex-1 basis-0 flex-col gap-1';
const TEXT =
  'max-h-[500px] min-h-0 overflow-auto rounded-md border p-3 font-mono text-sm break-words whitespace-pre-wrap';

export interface BeforeAfterViewProps {
  inputText: string;
  restoredText: string;
  recognisedSpans: readonly ByteSpan[] | null;
}

export function BeforeAfterView({ inputText, restoredText, recognisedSpans }: BeforeAfterViewProps) {
  const { t } = useTranslation();
  const pieces = useMemo(() => recognisedPieces(inputText, recognisedSpans), [inputText, recognisedSpans]);
  return (
    <div className="flex min-h-48 flex-1 gap-4">
      <div className={COLUMN}>
        <h3 className="shrink-0 text-sm font-medium">{t('deanonymize.inputLabel')}</h3>
        <div data-testid="deanonymize-input" className={TEXT}>
          {pieces.map((piece, index) =>
            piece.placeholder ? (
              <mark key={index} className="rounded bg-violet-100 px-0.5 font-semibold text-violet-900 dark:bg-violet-900/40 dark:text-violet-200">
                {piece.text}
              </mark>
            ) : (
              <span key={index}>{piece.text}</span>
            ),
          )}
        </div>
      </div>
      <div className={COLUMN}>
        <h3 className="shrink-0 text-sm font-medium">{t('deanonymize.restoredLabel')}</h3>
        <div data-testid="deanonymize-restored" className={TEXT}>
          {restoredText}
        </div>
      </div>
    </div>
  );
}
