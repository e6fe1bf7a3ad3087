import { ChevronDown, ChevronRight } from 'lucide-react';
import { useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { Detection } from '../../api/records';
import { piiColorClasses } from '../../detection/piiTypes';
import { cn } from '../../lib/cn';
import { ClusterRow } from './ClusterRow';
import { DetectionRow } from './DetectionRow';
import { groupEntries, statusCounts } from './panelGroups';

export interface TypeGroupProps {
  type: string;
  customLabel?: string;
  detections: Detection[];
  activeDetectionId: string | null;
  onScrollTo: (detection: Detection) => void;
  onConfirm: (detection: Detection) => void;
  onReject: (detection: Detection) => void;
  onConfirmCluster: (detections: Detection[]) => void;
  onRejectCluster: (detections: Detection[]) => void;
  clusterActionsLocked?: boolean;
}

/** The detections of one type or custom label, repeated entities folded into one row. */
export function TypeGroup({
  type,
  customLabel,
  detections,
  activeDetectionId,
  onScrollTo,
  onConfirm,
  onReject,
  onConfirmCluster,
  onRejectCluster,
  clusterActionsLocked = false,
}: TypeGroupProps) {
  const { t } = useTranslation();
  const [folded, setFolded] = useState(false);
  const entries = useMemo(() => groupEntries(detections), [detections]);
  const { confirmed, pending } = useMemo(() => statusCounts(detections), [detections]);
  const colors = piiColorClasses(type);

  return (
    <section className="mb-1">
      <button
        type="button"
        aria-expanded={!folded}
        onClick={() => setFolded((value) => !value)}
        className="flex w-full items-center gap-1.5 rounded-md px-2 py-1 text-xs font-semibold hover:bg-accent"
      >
        {folded ? (
          <ChevronRight aria-hidden="true" className="size-3.5" />
        ) : (
          <ChevronDown aria-hidden="true" className="size-3.5" />
        )}
        <span aria-hidden="true" className={cn('size-2 rounded-full border', colors.bg, colors.border)} />
        <span className="flex-1 truncate text-left">{customLabel ?? t(`piiTypes.${type}`, { defaultValue: type })}</span>
        <span className="flex items-center gap-1.5" title={t('review.groupCountsHint', { confirmed, pending })}>
          {confirmed > 0 && (
            <span className="rounded bg-green-100 px-1 text-[10px] text-green-800 dark:bg-green-900/40 dark:text-green-300">
              {confirmed} ✓
            </span>
          )}
          {pending > 0 && <span className="rounded bg-muted px-1 text-[10px] text-muted-foreground">{pending}</span>}
        </span>
      </button>
      {!folded &&
        entries.map((entry) =>
          entry.occurrences.length > 1 ? (
            <ClusterRow
              key={`cluster:${entry.key}`}
              occurrences={entry.occurrences}
              activeDetectionId={activeDetectionId}
              onScrollTo={onScrollTo}
              onConfirmCluster={onConfirmCluster}
              onRejectCluster={onRejectCluster}
              locked={clusterActionsLocked}
            />
          ) : (
            <DetectionRow
              key={`single:${entry.occurrences[0].id}`}
              detection={entry.occurrences[0]}
              isActive={entry.occurrences[0].id === activeDetectionId}
              onScrollTo={() => onScrollTo(entry.occurrences[0])}
              onConfirm={() => onConfirm(entry.occurrences[0])}
              onReject={() => onReject(entry.occurrences[0])}
            />
          ),
        )}
    </section>
  );
}
