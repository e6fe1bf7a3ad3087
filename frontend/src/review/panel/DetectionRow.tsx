import { Check, X } from 'lucide-react';
import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../../api/records';
import { piiColorClasses } from '../../detection/piiTypes';
import { customLabelOf } from '../../detection/visibility';
import { cn } from '../../lib/cn';
import { confidenceColorClass, confidencePercent } from './confidenceColor';
import { formatSources } from '../../detection/formatSources';
import { activateOnKey } from './rowKeys';
import { ConfirmedBadge, CustomLabelBadge, RuleBadge } from './RowBadges';

export interface DetectionRowProps {
  detection: Detection;
  isActive: boolean;
  onScrollTo: () => void;
  onConfirm: () => void;
  onReject: () => void;
}

/** The actions must not select the row as well. */
const only = (action: () => void) => (event: MouseEvent) => {
  event.stopPropagation();
  action();
};

/** One detection of the panel: click to scroll to it, confirm or reject it on hover. */
export function DetectionRow({ detection, isActive, onScrollTo, onConfirm, onReject }: DetectionRowProps) {
  const { t } = useTranslation();
  const rejected = detection.status === 'rejected';
  const confirmed = detection.status === 'confirmed';
  const label = detection.pii_type === 'OTHER' ? customLabelOf(detection) : null;
  const colors = piiColorClasses(detection.pii_type);

  return (
    <div
      role="button"
      tabIndex={0}
      data-detection-id={detection.id}
      data-focus-inset=""
      onClick={onScrollTo}
      onKeyDown={activateOnKey(onScrollTo)}
      className={cn(
        'group flex items-start gap-1.5 rounded-md px-2 py-1.5 text-sm hover:bg-accent',
        isActive && 'bg-accent ring-2 ring-primary',
        rejected && 'opacity-50',
      )}
    >
      <span aria-hidden="true" className="w-3.5 shrink-0" />
      <span aria-hidden="true" className={cn('mt-1.5 size-2 shrink-0 rounded-full border', colors.bg, colors.border)} />
      <div className="min-w-0 flex-1">
        <p className={cn('truncate', rejected && 'text-muted-foreground line-through')}>{detection.text}</p>
        <div className="mt-0.5 flex flex-wrap items-center gap-1.5 text-[11px] text-muted-foreground">
          <span className={confidenceColorClass(detection.confidence)}>{confidencePercent(detection.confidence)}</span>
          <span>{formatSources(detection.source, t)}</span>
          {confirmed && <ConfirmedBadge />}
          {detection.rule_id && <RuleBadge />}
          {label !== null && <CustomLabelBadge label={label} />}
        </div>
      </div>
      {rejected ? (
        <button
          type="button"
          title={t('review.restore')}
          aria-label={t('review.restore')}
          className="shrink-0 rounded p-1 hover:bg-green-100 dark:hover:bg-green-900/40"
          onClick={only(onConfirm)}
        >
          <Check aria-hidden="true" className="size-3.5 text-green-600" />
        </button>
      ) : (
        <div className="flex shrink-0 gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          {!confirmed && (
            <button
              type="button"
              title={t('review.confirm')}
              aria-label={t('review.confirm')}
              className="rounded p-1 hover:bg-green-100 dark:hover:bg-green-900/40"
              onClick={only(onConfirm)}
            >
              <Check aria-hidden="true" className="size-3.5 text-green-600" />
            </button>
          )}
          <button
            type="button"
            title={t('review.reject')}
            aria-label={t('review.reject')}
            className="rounded p-1 hover:bg-red-100 dark:hover:bg-red-900/40"
            onClick={only(onReject)}
          >
            <X aria-hidden="true" className="size-3.5 text-red-600" />
          </button>
        </div>
      )}
    </div>
  );
}
