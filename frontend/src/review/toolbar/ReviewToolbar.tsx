// The review controls under the document header. ReviewToolbar reads its
// slices of the detection store and runs the bulk actions itself;
// ReviewToolbarView draws them from props.
import { memo, useCallback, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useShallow } from 'zustand/react/shallow';
import type { Detection } from '../../api/records';
import { Spinner } from '../../components/ui/spinner';
import { selectReviewFilters, useDetectionStore, type ViewMode } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { resetAllAfterConfirmation, runBulkAction, type BulkAction } from '../actions/reviewActions';
import { AcceptMenu } from './AcceptMenu';
import { PreviewToggle } from './PreviewToggle';
import { ProfileSelect } from './ProfileSelect';
import { SensitivitySlider } from './SensitivitySlider';
import { countByStatus, StatusCounts } from './StatusCounts';
import { WIDE_BLOCK, WIDE_ONLY } from './toolbarWidth';
import { TypesMenu } from './TypesMenu';
import { useToolbarFit } from './useToolbarFit';

export interface ReviewToolbarProps {
  detections: readonly Detection[];
  confidenceThreshold: number;
  enabledTypes: readonly string[];
  customLabels: readonly string[];
  disabledLabels: readonly string[];
  onToggleLabel: (label: string) => void;
  viewMode: ViewMode;
  isDetecting: boolean;
  stage: string;
  durationMs: number | null;
  onSetThreshold: (value: number) => void;
  onTogglePiiType: (type: string) => void;
  onToggleAllTypes: (enabled: boolean) => void;
  onToggleViewMode: () => void;
  onConfirmAll: () => void;
  onConfirmHighConfidence: () => void;
  onConfirmAboveThreshold: () => void;
  onResetAll: () => void;
  isBulkLoading: boolean;
}

function RunStatus({ detections, isDetecting, stage, durationMs }: Pick<ReviewToolbarProps, 'detections' | 'isDetecting' | 'stage' | 'durationMs'>) {
  const { t } = useTranslation();
  if (isDetecting) {
    return (
      <span className="inline-flex shrink-0 items-center gap-2 text-sm text-muted-foreground">
        <Spinner className="size-4" />
        <span className={WIDE_ONLY}>{t('detection.candidatesFoundSoFar', { count: detections.length })}</span>
      </span>
    );
  }
  if (stage === 'complete') {
    const count = detections.length;
    const text =
      durationMs !== null && durationMs >= 100
        ? t('detection.piiDetectionsFound', { count, time: (durationMs / 1000).toFixed(1) })
        : t('detection.piiDetectionsFoundNoTime', { count });
    return (
      <span className="inline-flex shrink-0 items-center gap-3 text-sm">
        <span className={WIDE_ONLY} title={t('detection.foundHint')}>
          {text}
        </span>
        <StatusCounts detections={detections} />
      </span>
    );
  }
  return <StatusCounts detections={detections} />;
}

// The controls that do not show the detections keep their render while a run streams them in.
const TypesMenuControl = memo(TypesMenu);
const ProfileControl = memo(ProfileSelect);
const SensitivityControl = memo(SensitivitySlider);
const PreviewControl = memo(PreviewToggle);

const Divider = () => <span aria-hidden="true" className={`h-5 w-px shrink-0 bg-border ${WIDE_BLOCK}`} />;

/** The review controls under the document header: run status, bulk actions, filters, profile, sensitivity and preview. */
export function ReviewToolbarView(props: ReviewToolbarProps) {
  const counts = countByStatus(props.detections);
  const row = useRef<HTMLDivElement>(null);
  useToolbarFit(row);
  return (
    // One row that fits at every width: where the words do not fit, the
    // controls drop them step by step (screen readers still get them, the
    // icon buttons have tooltips); only as a last resort does the row wrap.
    // Nothing scrolls sideways or is cut off.
    <div
      ref={row}
      className="group/toolbar @container flex flex-nowrap items-center gap-2 overflow-hidden border-b bg-muted/40 px-4 py-2 data-[fit~=compact]:gap-1.5 data-[fit~=compact]:px-3 data-[fit~=tight]:gap-1 data-[fit~=tight]:px-2 data-[fit~=wrap]:flex-wrap"
      data-testid="review-toolbar"
    >
      <RunStatus detections={props.detections} isDetecting={props.isDetecting} stage={props.stage} durationMs={props.durationMs} />
      <Divider />
      <AcceptMenu
        onConfirmAll={props.onConfirmAll}
        onConfirmHighConfidence={props.onConfirmHighConfidence}
        onConfirmAboveThreshold={props.onConfirmAboveThreshold}
        currentThreshold={props.confidenceThreshold}
        onResetAll={props.onResetAll}
        pendingCount={counts.pending}
        totalCount={props.detections.length}
        disabled={props.isBulkLoading || props.isDetecting}
      />
      <TypesMenuControl
        enabledTypes={props.enabledTypes}
        onToggle={props.onTogglePiiType}
        onToggleAll={props.onToggleAllTypes}
        customLabels={props.customLabels}
        disabledLabels={props.disabledLabels}
        onToggleLabel={props.onToggleLabel}
      />
      <ProfileControl />
      <span className="flex-1" />
      <SensitivityControl value={props.confidenceThreshold} onChange={props.onSetThreshold} />
      <Divider />
      <PreviewControl viewMode={props.viewMode} onToggle={props.onToggleViewMode} />
    </div>
  );
}

/**
 * While a run streams, the run status shows its spinner whatever the stage is,
 * so the toolbar takes no stage then and the run's stage steps leave it alone.
 */
const STAGE_WHILE_DETECTING = 'detecting';

/** The toolbar of the open document's review; `customLabels` are the labels its detections and rules name. */
function ReviewToolbarContainer({ customLabels }: { customLabels: readonly string[] }) {
  const review = useDetectionStore(
    useShallow((state) => ({
      ...selectReviewFilters(state),
      viewMode: state.viewMode,
      isDetecting: state.isDetecting,
      stage: state.isDetecting ? STAGE_WHILE_DETECTING : state.stage,
      durationMs: state.durationMs,
      onToggleLabel: state.toggleLabel,
      onSetThreshold: state.setConfidenceThreshold,
      onTogglePiiType: state.togglePiiType,
      onToggleAllTypes: state.setAllTypesEnabled,
      setViewMode: state.setViewMode,
    })),
  );
  const documentId = useDocumentStore((state) => state.id);
  const [bulkBusy, setBulkBusy] = useState(false);
  const busyWhile = (work: () => Promise<void>) => async () => {
    if (!documentId) return;
    setBulkBusy(true);
    try {
      await work();
    } finally {
      setBulkBusy(false);
    }
  };
  const bulk = (action: BulkAction) => busyWhile(() => runBulkAction(documentId, action));
  const { setViewMode, ...fields } = review;
  const onToggleViewMode = useCallback(() => setViewMode(review.viewMode === 'original' ? 'anonymized' : 'original'), [setViewMode, review.viewMode]);
  return (
    <ReviewToolbarView
      {...fields}
      customLabels={customLabels}
      onToggleViewMode={onToggleViewMode}
      onConfirmAll={bulk('confirmAll')}
      onConfirmHighConfidence={bulk('confirmHighConfidence')}
      onConfirmAboveThreshold={bulk('confirmAboveThreshold')}
      onResetAll={busyWhile(() => resetAllAfterConfirmation(documentId))}
      isBulkLoading={bulkBusy}
    />
  );
}

/** Renders when its labels or its store slices change, not with every render of the viewer. */
export const ReviewToolbar = memo(ReviewToolbarContainer);
