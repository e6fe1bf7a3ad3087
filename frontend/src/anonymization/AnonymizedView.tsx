// The result view: the anonymized text with its counts, and the way back to the review.
import { ArrowLeft, FilePlus, ShieldCheck } from 'lucide-react';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { AnonymizedText } from './AnonymizedText';
import type { AnonymizationStats } from '../api/records';

export interface AnonymizedViewProps {
  anonymizedText: string;
  /** Copy and export of the result, shown beside the counts. */
  actions: ReactNode;
  stats: AnonymizationStats | null;
  onBackToReview: () => void;
  onClear: () => void;
}

/** The result view: counts, copy and export, and the text with its placeholders. */
export function AnonymizedView({
  anonymizedText,
  actions,
  stats,
  onBackToReview,
  onClear,
}: AnonymizedViewProps) {
  const { t } = useTranslation();
  // Tight strips above the text, so that a window of the smallest size still
  // shows a dozen lines of the result.
  return (
    <div className="flex h-full min-h-0 flex-col">
      <div className="flex flex-wrap items-center gap-x-3 gap-y-1 border-b px-4 py-1.5">
        <ShieldCheck aria-hidden="true" className="size-5 text-emerald-600" />
        <h2 className="flex-1 text-sm font-semibold">
          {t('anonymize.anonymized')}
          {stats && (
            <span className="font-normal text-muted-foreground">
              {' · '}
              {t('anonymize.replacements', { count: stats.total_replacements })}
              {' · '}
              {t('anonymize.entities', { count: stats.unique_entities })}
            </span>
          )}
        </h2>
        {actions}
      </div>
      <p className="border-b bg-emerald-50 px-4 py-1.5 text-xs text-emerald-900 dark:bg-emerald-950/30 dark:text-emerald-200">
        {t('anonymize.successBanner')}
      </p>
      <div className="flex gap-2 px-4 py-1.5">
        <Button variant="outline" size="sm" onClick={onBackToReview}>
          <ArrowLeft aria-hidden="true" className="size-4" />
          {t('anonymize.editDetections')}
        </Button>
        <Button variant="outline" size="sm" onClick={onClear}>
          <FilePlus aria-hidden="true" className="size-4" />
          {t('common.new')}
        </Button>
      </div>
      <div className="min-h-0 flex-1 overflow-auto px-4 pt-2 pb-4">
        <AnonymizedText text={anonymizedText} />
      </div>
    </div>
  );
}
