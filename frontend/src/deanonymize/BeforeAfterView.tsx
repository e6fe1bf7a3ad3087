// The answer as sent, its placeholders marked, beside the restored text.
import { useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { placeholderPieces } from '../detection/placeholderPieces';

const COLUMN = 'max-h-[500px] overflow-auto rounded-md border p-3 font-mono text-sm break-words whitespace-pre-wrap';

export function BeforeAfterView({ inputText, restoredText }: { inputText: string; restoredText: string }) {
  const { t } = useTranslation();
  const pieces = useMemo(() => placeholderPieces(inputText), [inputText]);
  return (
    <div className="grid grid-cols-2 gap-4">
      <div className="flex min-w-0 flex-col gap-1">
        <h3 className="text-sm font-medium">{t('deanonymize.inputLabel')}</h3>
        <div data-testid="deanonymize-input" className={COLUMN}>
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
      <div className="flex min-w-0 flex-col gap-1">
        <h3 className="text-sm font-medium">{t('deanonymize.restoredLabel')}</h3>
        <div data-testid="deanonymize-restored" className={COLUMN}>
          {restoredText}
        </div>
      </div>
    </div>
  );
}
