// The restored answer: what was restored, what was not, and the ways to take it along.
import { AlertTriangle, CheckCircle2, Copy, Download, Info, RotateCcw } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { Button } from '../components/ui/button';
import { useClipboard } from '../hooks/useClipboard';
import { saveBase64File, saveTextFile, type SaveOutcome } from '../platform/saveFiles';
import { BeforeAfterView } from './BeforeAfterView';
import type { RestoreOutcome } from './restoreOutcome';
import { restoreWarningText } from './restoreWarnings';

const RESTORED_TEXT_FILE_NAME = 'restored_text.txt';
// A restored answer holds original values: the saved file is readable by its owner only.
const OWNER_ONLY = { ownerOnly: true };
const RESTORED_TONE =
  'border-green-300 bg-green-50 text-green-900 dark:border-green-800 dark:bg-green-950 dark:text-green-100';
// The amber of a result with something left: the header and its notices.
const PARTIAL_TONE =
  'border-amber-300 bg-amber-50 text-amber-900 dark:border-amber-800 dark:bg-amber-950 dark:text-amber-100';

export function DeanonymizeResultView({ outcome, onStartOver }: { outcome: RestoreOutcome; onStartOver: () => void }) {
  const { t } = useTranslation();
  const { copyToClipboard } = useClipboard();
  const download = outcome.fileDownload;
  // Green only when nothing placeholder-shaped was left: the backend names
  // every placeholder it could not restore.
  const left = outcome.unmatchedPlaceholders.length;
  const allRestored = left === 0;

  const tellSaved = async (saving: Promise<SaveOutcome>) => {
    if ((await saving).saved) toast.success(t('deanonymize.downloaded'));
  };

  return (
    // The view fills the tab: the notices keep their height, the two texts take
    // the rest and scroll inside themselves; when the notices leave them too
    // little room, the tab scrolls.
    <div className="mx-auto flex h-full w-full max-w-6xl flex-col gap-4 p-6 *:shrink-0">
      <div
        data-testid="deanonymize-header"
        data-outcome={allRestored ? 'restored' : 'partial'}
        className={`flex flex-wrap items-center gap-3 rounded-md border p-3 ${allRestored ? RESTORED_TONE : PARTIAL_TONE}`}
      >
        {allRestored ? (
          <CheckCircle2 aria-hidden="true" className="size-5 flex-none" />
        ) : (
          <AlertTriangle aria-hidden="true" className="size-5 flex-none" />
        )}
        <span className="flex-1 font-medium">{t('deanonymize.restoredCount', { count: outcome.replacementsMade })}</span>
        <Button size="sm" variant="outline" onClick={() => void copyToClipboard(outcome.restoredText)}>
          <Copy aria-hidden="true" className="size-4" />
          {t('deanonymize.copyResult')}
        </Button>
        {download && (
          <Button
            size="sm"
            variant="outline"
            onClick={() =>
              void tellSaved(saveBase64File(download.file_base64, download.mime_type, download.filename, OWNER_ONLY))
            }
          >
            <Download aria-hidden="true" className="size-4" />
            {t('deanonymize.downloadRestored', { ext: download.format })}
          </Button>
        )}
        <Button
          size="sm"
          variant="outline"
          onClick={() => void tellSaved(saveTextFile(outcome.restoredText, RESTORED_TEXT_FILE_NAME, OWNER_ONLY))}
        >
          <Download aria-hidden="true" className="size-4" />
          .txt
        </Button>
        <Button size="sm" variant="ghost" onClick={onStartOver}>
          <RotateCcw aria-hidden="true" className="size-4" />
          {t('deanonymize.pasteAnother')}
        </Button>
      </div>
      {outcome.exactRestore && (
        <div className="flex items-start gap-2 rounded-md border border-blue-300 bg-blue-50 p-3 text-sm text-blue-900 dark:border-blue-800 dark:bg-blue-950 dark:text-blue-100">
          <Info aria-hidden="true" className="mt-0.5 size-4 flex-none" />
          {t('deanonymize.exactRestore')}
        </div>
      )}
      {outcome.warnings.length > 0 && (
        <div role="alert" className={`flex flex-col gap-1 rounded-md border p-3 text-sm ${PARTIAL_TONE}`}>
          {outcome.warnings.map((warning, index) => (
            <p key={index}>{restoreWarningText(t, warning)}</p>
          ))}
        </div>
      )}
      {left > 0 && (
        <div role="alert" className={`flex items-start gap-2 rounded-md border p-3 text-sm ${PARTIAL_TONE}`}>
          <AlertTriangle aria-hidden="true" className="mt-0.5 size-4 flex-none" />
          <p>
            <strong>{t('deanonymize.unmatched', { count: left })}</strong>{' '}
            {t('deanonymize.unmatchedDetail', { placeholders: outcome.unmatchedPlaceholders.join(', ') })}
          </p>
        </div>
      )}
      <BeforeAfterView inputText={outcome.inputText} restoredText={outcome.restoredText} recognisedSpans={outcome.recognisedSpans} />
    </div>
  );
}
