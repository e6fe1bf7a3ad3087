// The strip under the review: what an anonymization will replace, what the
// filters leave in clear text, and the button that starts it.
import { EyeOff, Loader2, ShieldCheck } from 'lucide-react';
import { useEffect, useMemo, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../api/records';
import { Button } from '../components/ui/button';
import { anonymizeCounts } from './anonymizeCounts';
import { excludedFindings } from './excludedFindings';

export interface AnonymizeBarProps {
  detections: Detection[];
  enabledTypes: string[];
  confidenceThreshold: number;
  disabledLabels: string[];
  isAnonymizing: boolean;
  onAnonymize: () => void;
  /** Told the Anonymize button once the bar has come. */
  onShown?: (anonymizeButton: HTMLButtonElement) => void;
}

/** The strip under the review: what will be replaced, and the button that does it. */
export function AnonymizeBar({
  detections,
  enabledTypes,
  confidenceThreshold,
  disabledLabels,
  isAnonymizing,
  onAnonymize,
  onShown,
}: AnonymizeBarProps) {
  const { t } = useTranslation();
  const anonymizeButton = useRef<HTMLButtonElement>(null);
  const shownTo = useRef(onShown);
  useEffect(() => {
    if (anonymizeButton.current) shownTo.current?.(anonymizeButton.current);
  }, []);
  const counts = useMemo(
    () => anonymizeCounts(detections, enabledTypes, confidenceThreshold, disabledLabels),
    [detections, enabledTypes, confidenceThreshold, disabledLabels],
  );
  const excluded = useMemo(
    () => excludedFindings(detections, enabledTypes, confidenceThreshold, disabledLabels),
    [detections, enabledTypes, confidenceThreshold, disabledLabels],
  );
  const excludedTypes = excluded.types.map((type) => t(`piiTypes.${type}`, { defaultValue: type })).join(', ');

  return (
    <div data-tour="anonymize-bar" className="border-b bg-emerald-50/60 px-4 py-2 dark:bg-emerald-950/20">
      {isAnonymizing ? (
        <div className="flex flex-col gap-2" role="status">
          <div className="flex items-center gap-2 text-sm">
            <Loader2 aria-hidden="true" className="size-4 animate-spin text-emerald-600" />
            <span>{t('anonymize.progressWorking')}</span>
          </div>
          <div className="h-1 overflow-hidden rounded bg-emerald-100 dark:bg-emerald-900/40">
            <div className="shimmer-bar-emerald h-full w-1/3 rounded bg-emerald-500" />
          </div>
        </div>
      ) : (
        <div className="flex items-center gap-3">
          <p className="flex-1 text-sm" title={t('anonymize.readyHint')}>
            {t('anonymize.readyCount', { count: counts.ready })}
            {counts.confirmed > 0 && (
              <span className="text-muted-foreground">
                {' '}
                {t('anonymize.readyDetail', { confirmed: counts.confirmed, pending: counts.pending })}
              </span>
            )}
            {counts.rejected > 0 && (
              <span className="text-muted-foreground">
                {' · '}
                {t('anonymize.rejectedCount', { count: counts.rejected })}
              </span>
            )}
          </p>
          <Button ref={anonymizeButton} size="sm" onClick={onAnonymize} disabled={counts.ready === 0}>
            <ShieldCheck aria-hidden="true" className="size-4" />
            {t('anonymize.anonymize')}
          </Button>
        </div>
      )}
      {!isAnonymizing && excluded.count > 0 && (
        <p role="note" data-testid="excluded-findings" className="mt-1 flex items-start gap-1.5 text-xs text-amber-700 dark:text-amber-400">
          <EyeOff aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
          {t('anonymize.excludedNotice', { count: excluded.count, types: excludedTypes })}
        </p>
      )}
    </div>
  );
}
