// The banners of the review: detection progress, re-detect advice, detection error, document warnings.
import { Info, Loader2, TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import type { DocumentWarning } from '../api/records';
import { isOcrExtraction } from '../lib/ocr';
import { Button } from '../components/ui/button';
import { documentWarningText } from '../lib/warningText';

const STAGE_NAMES = new Set(['queue', 'patterns', 'ner', 'slm']);

/**
 * The run's progress, in the strip the anonymize bar takes once the run is
 * done and as high as it is (a small button's height inside the same
 * padding); in a strip held higher it fills the room, leaving no blank band.
 */
export function ProgressBanner({ stage, stageMessage }: { stage: string; stageMessage: string }) {
  const { t } = useTranslation();
  return (
    <div className="box-content flex min-h-8 flex-1 items-center gap-2 border-b bg-muted/40 px-6 py-2 text-sm" role="status">
      <Loader2 className="size-4 animate-spin" aria-hidden="true" />
      {STAGE_NAMES.has(stage) && (
        <span className="font-medium">
          {t(`detection.stageName.${stage}`)} —
        </span>
      )}
      <span className="text-muted-foreground">{stageMessage || t('detection.stages.starting')}</span>
    </div>
  );
}

export function RedetectBanner({ onRedetect }: { onRedetect: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-3 border-b bg-blue-50 px-6 py-2 text-sm text-blue-900 dark:bg-blue-950/40 dark:text-blue-100">
      <Info className="size-4 shrink-0" aria-hidden="true" />
      <span className="flex-1">{t('review.redetectPending')}</span>
      <Button size="sm" variant="outline" onClick={onRedetect}>
        {t('review.redetectNow')}
      </Button>
    </div>
  );
}

export function DetectionErrorBanner({ message }: { message: string }) {
  return (
    <div className="flex items-center gap-2 border-b bg-red-50 px-6 py-2 text-sm text-red-800 dark:bg-red-950/40 dark:text-red-200" role="alert">
      <TriangleAlert className="size-4 shrink-0" aria-hidden="true" />
      <span>{message}</span>
    </div>
  );
}

/** The warnings to show: the document's own, with an OCR notice first when the text was recognised and none says so. */
export function documentWarningsToShow(
  warnings: readonly DocumentWarning[],
  extractionMethod: string | null,
  translate: (key: string) => string,
): DocumentWarning[] {
  const shown = [...warnings];
  if (isOcrExtraction(extractionMethod) && !warnings.some((warning) => warning.code.startsWith('OCR_APPLIED'))) {
    const code = extractionMethod === 'pdf_ocr' ? 'OCR_APPLIED' : 'OCR_APPLIED_PARTIAL';
    shown.unshift({ code, message: translate(`warnings.${code}`) });
  }
  return shown;
}

export function DocumentWarningsBanner({ warnings, extractionMethod }: { warnings: readonly DocumentWarning[]; extractionMethod: string | null }) {
  const { t } = useTranslation();
  const shown = documentWarningsToShow(warnings, extractionMethod, t);
  if (shown.length === 0) return null;
  return (
    <div className="space-y-1 border-b bg-amber-50 px-6 py-2 text-sm text-amber-900 dark:bg-amber-950/40 dark:text-amber-100">
      {shown.map((warning, index) => (
        <p key={`${warning.code}-${index}`}>
          {documentWarningText(t, warning)}
        </p>
      ))}
    </div>
  );
}
