// The review's side panel. ReviewPanel reads its slices of the detection
// store and runs the review actions itself; ReviewPanelView draws them from props.
import { ArrowUp, Search } from 'lucide-react';
import { useCallback, useMemo } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';
import type { Detection } from '../../api/records';
import { selectReviewFilters, useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { applyClusterStatus } from '../actions/clusterActions';
import { setDetectionStatus } from '../actions/reviewActions';
import { DetectionRow } from './DetectionRow';
import { sortIntoPanel } from './panelGroups';
import { ResidualRiskBanner } from './ResidualRiskBanner';
import { ScopeNote } from './ScopeNote';
import { TypeGroup } from './TypeGroup';

export interface ReviewPanelProps {
  detections: Detection[];
  activeDetectionId: string | null;
  confidenceThreshold: number;
  enabledTypes: string[];
  disabledLabels?: string[];
  isDetectionComplete: boolean;
  onScrollTo: (detection: Detection) => void;
  onConfirm: (detection: Detection) => void;
  onReject: (detection: Detection) => void;
  onConfirmCluster: (detections: Detection[]) => void;
  onRejectCluster: (detections: Detection[]) => void;
  onPromote?: (detection: Detection) => void;
  /** True while a run streams: the cluster actions would address temporary ids. */
  clusterActionsLocked?: boolean;
}

const NO_LABELS: string[] = [];

/** The side panel of the review: the detections by type and label, the possible ones, and the residual-risk note. */
export function ReviewPanelView({
  detections,
  activeDetectionId,
  confidenceThreshold,
  enabledTypes,
  disabledLabels = NO_LABELS,
  isDetectionComplete,
  onScrollTo,
  onConfirm,
  onReject,
  onConfirmCluster,
  onRejectCluster,
  onPromote,
  clusterActionsLocked = false,
}: ReviewPanelProps) {
  const { t } = useTranslation();
  const { groups, possible, visibleCount } = useMemo(
    () => sortIntoPanel(detections, confidenceThreshold, enabledTypes, disabledLabels),
    [detections, confidenceThreshold, enabledTypes, disabledLabels],
  );

  let body;
  if (isDetectionComplete && detections.length === 0) {
    body = (
      <div className="flex flex-1 flex-col items-center justify-center gap-2 p-6 text-center text-sm text-muted-foreground">
        <Search aria-hidden="true" className="size-6" />
        <p>{t('detection.noDetections')}</p>
      </div>
    );
  } else if (visibleCount === 0 && possible.length === 0) {
    body = (
      <div className="flex flex-1 flex-col items-center justify-center gap-1 p-6 text-center text-sm text-muted-foreground">
        <p>{t('review.noDetectionsFilter')}</p>
        <p className="text-xs">{t('review.noDetectionsFilterHint')}</p>
      </div>
    );
  } else {
    body = (
      <div className="min-h-0 flex-1 overflow-y-auto p-2">
        {groups.map((group) => (
          <TypeGroup
            key={group.customLabel === undefined ? `type:${group.type}` : `label:${group.customLabel}`}
            type={group.type}
            customLabel={group.customLabel}
            detections={group.detections}
            activeDetectionId={activeDetectionId}
            onScrollTo={onScrollTo}
            onConfirm={onConfirm}
            onReject={onReject}
            onConfirmCluster={onConfirmCluster}
            onRejectCluster={onRejectCluster}
            clusterActionsLocked={clusterActionsLocked}
          />
        ))}
        {possible.length > 0 && (
          <section className="mt-2 border-t pt-2">
            <h3 className="px-2 text-xs font-semibold">{t('review.possiblePii')}</h3>
            <p className="px-2 pb-1 text-[11px] text-muted-foreground">{t('review.possiblePiiHint')}</p>
            <div className="opacity-50">
              {possible.map((detection) => (
                <div key={detection.id} className="group/possible flex items-center">
                  <div className="min-w-0 flex-1">
                    <DetectionRow
                      detection={detection}
                      isActive={detection.id === activeDetectionId}
                      onScrollTo={() => onScrollTo(detection)}
                      onConfirm={() => onConfirm(detection)}
                      onReject={() => onReject(detection)}
                    />
                  </div>
                  {onPromote && (
                    <button
                      type="button"
                      title={t('review.promote')}
                      aria-label={t('review.promote')}
                      className="shrink-0 rounded p-1 opacity-0 group-focus-within/possible:opacity-100 group-hover/possible:opacity-100 hover:bg-accent"
                      onClick={() => onPromote(detection)}
                    >
                      <ArrowUp aria-hidden="true" className="size-3.5" />
                    </button>
                  )}
                </div>
              ))}
            </div>
          </section>
        )}
      </div>
    );
  }

  return (
    <aside data-tour="review-panel" className="flex h-full min-h-0 flex-col">
      <header className="flex items-baseline justify-between border-b px-3 py-2">
        <h2 className="text-sm font-semibold">{t('review.detections')}</h2>
        {/* Entities, not occurrences: the hint says so, with the occurrences the groups hold. */}
        <span
          className="text-xs text-muted-foreground"
          title={t('review.itemsVisibleHint', { count: groups.reduce((sum, group) => sum + group.detections.length, 0) })}
        >
          {t('review.itemsVisible', { count: visibleCount })}
        </span>
      </header>
      <ResidualRiskBanner />
      {body}
      <ScopeNote />
    </aside>
  );
}

/** The panel of the open document's review; the viewer tells which detection is active and how to show one. */
export function ReviewPanel({ activeDetectionId, onScrollTo }: Pick<ReviewPanelProps, 'activeDetectionId' | 'onScrollTo'>) {
  const review = useDetectionStore(
    useShallow((state) => ({
      ...selectReviewFilters(state),
      isDetectionComplete: state.stage === 'complete' && !state.isDetecting,
      clusterActionsLocked: state.isDetecting,
    })),
  );
  const documentId = useDocumentStore((state) => state.id);
  const onConfirm = useCallback((item: Detection) => void setDetectionStatus(documentId, item, 'confirmed'), [documentId]);
  const onReject = useCallback((item: Detection) => void setDetectionStatus(documentId, item, 'rejected'), [documentId]);
  const onCluster = (target: 'confirmed' | 'rejected') => (items: Detection[]) => {
    if (documentId) void applyClusterStatus(documentId, items, target);
  };
  return (
    <ReviewPanelView
      {...review}
      activeDetectionId={activeDetectionId}
      onScrollTo={onScrollTo}
      onConfirm={onConfirm}
      onReject={onReject}
      onConfirmCluster={onCluster('confirmed')}
      onRejectCluster={onCluster('rejected')}
      onPromote={onConfirm}
    />
  );
}
