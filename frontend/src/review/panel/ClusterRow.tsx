import { Check, ChevronDown, ChevronRight, X } from 'lucide-react';
import { useState, type MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../../api/records';
import { piiColorClasses } from '../../detection/piiTypes';
import { cn } from '../../lib/cn';
import { confidenceColorClass, confidencePercent } from './confidenceColor';
import { activateOnKey } from './rowKeys';
import { ConfirmedBadge, RuleBadge } from './RowBadges';

export interface ClusterRowProps {
  occurrences: Detection[];
  activeDetectionId: string | null;
  onScrollTo: (detection: Detection) => void;
  onConfirmCluster: (detections: Detection[]) => void;
  onRejectCluster: (detections: Detection[]) => void;
  /** The cluster actions are disabled (a detection run is streaming). */
  locked?: boolean;
}

/** The longest text (the first of the longest on a tie). */
function longestText(occurrences: readonly Detection[]): string {
  return occurrences.reduce((longest, detection) => (detection.text.length > longest.length ? detection.text : longest), '');
}

/** One entity that occurs several times: shown once, with actions for all its occurrences. */
export function ClusterRow({ occurrences, activeDetectionId, onScrollTo, onConfirmCluster, onRejectCluster, locked = false }: ClusterRowProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const toggle = () => setOpen((value) => !value);

  const allConfirmed = occurrences.every((detection) => detection.status === 'confirmed');
  const allRejected = occurrences.every((detection) => detection.status === 'rejected');
  const anyActive = occurrences.some((detection) => detection.id === activeDetectionId);
  const anyRule = occurrences.some((detection) => detection.rule_id);
  const confidence = Math.max(...occurrences.map((detection) => detection.confidence));
  const colors = piiColorClasses(occurrences[0].pii_type);
  const only = (action: () => void) => (event: MouseEvent) => {
    event.stopPropagation();
    action();
  };

  return (
    <div>
      <div
        role="button"
        tabIndex={0}
        aria-expanded={open}
        data-focus-inset=""
        onClick={toggle}
        onKeyDown={activateOnKey(toggle)}
        className={cn(
          'group flex items-start gap-1.5 rounded-md px-2 py-1.5 text-sm hover:bg-accent',
          anyActive && !open && 'bg-accent ring-2 ring-primary',
          allRejected && 'opacity-50',
        )}
      >
        {open ? (
          <ChevronDown aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
        ) : (
          <ChevronRight aria-hidden="true" className="mt-0.5 size-3.5 shrink-0" />
        )}
        <span aria-hidden="true" className={cn('mt-1.5 size-2 shrink-0 rounded-full border', colors.bg, colors.border)} />
        <div className="min-w-0 flex-1">
          <p className={cn('truncate', allRejected && 'text-muted-foreground line-through')}>{longestText(occurrences)}</p>
          <div className="mt-0.5 flex flex-wrap items-center gap-1.5 text-[11px] text-muted-foreground">
            <span className={confidenceColorClass(confidence)}>{confidencePercent(confidence)}</span>
            <span title={t('review.occurrences', { n: occurrences.length })} className="rounded bg-muted px-1 font-medium">
              ×{occurrences.length}
            </span>
            {allConfirmed && <ConfirmedBadge />}
            {anyRule && <RuleBadge />}
          </div>
        </div>
        <div className="flex shrink-0 gap-0.5 opacity-0 group-focus-within:opacity-100 group-hover:opacity-100">
          {!allConfirmed && (
            <button
              type="button"
              title={t('review.confirmEntity')}
              aria-label={t('review.confirmEntity')}
              disabled={locked}
              className="rounded p-1 hover:bg-green-100 dark:hover:bg-green-900/40"
              onClick={only(() => onConfirmCluster(occurrences))}
            >
              <Check aria-hidden="true" className="size-3.5 text-green-600" />
            </button>
          )}
          {!allRejected && (
            <button
              type="button"
              title={t('review.rejectEntity')}
              aria-label={t('review.rejectEntity')}
              disabled={locked}
              className="rounded p-1 hover:bg-red-100 dark:hover:bg-red-900/40"
              onClick={only(() => onRejectCluster(occurrences))}
            >
              <X aria-hidden="true" className="size-3.5 text-red-600" />
            </button>
          )}
        </div>
      </div>
      {open && (
        <ol className="ml-6 border-l pl-2">
          {occurrences.map((detection, index) => {
            const rejected = detection.status === 'rejected';
            const select = () => onScrollTo(detection);
            return (
              <li
                key={detection.id}
                role="button"
                tabIndex={0}
                data-detection-id={detection.id}
                data-focus-inset=""
                onClick={select}
                onKeyDown={activateOnKey(select)}
                className={cn(
                  'flex items-center gap-1.5 rounded px-2 py-1 text-xs hover:bg-accent',
                  detection.id === activeDetectionId && 'bg-accent',
                  rejected && 'opacity-50',
                )}
              >
                <span className="text-muted-foreground">{index + 1}.</span>
                <span className={cn('min-w-0 flex-1 truncate', rejected && 'line-through')}>{detection.text}</span>
                {detection.status === 'confirmed' && <Check aria-hidden="true" className="size-3 text-green-600" />}
                {rejected && <X aria-hidden="true" className="size-3 text-red-600" />}
              </li>
            );
          })}
        </ol>
      )}
    </div>
  );
}
