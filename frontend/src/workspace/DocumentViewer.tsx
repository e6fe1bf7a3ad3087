// The open document on the Anonymize tab: it picks the review or the result
// layout and wires the document body to the review actions. The toolbar and
// the panel read their own slices of the stores.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { useShallow } from 'zustand/react/shallow';
import type { Detection } from '../api/records';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { AnonymizeBar } from '../anonymization/AnonymizeBar';
import { AnonymizedView } from '../anonymization/AnonymizedView';
import { cancelActiveDetection, confirmLeaveRunningDetection } from '../detectionRun/activeRun';
import { useDetectionRun } from '../detectionRun/useDetectionRun';
import { ExportActions } from '../export/ExportActions';
import { useClipboard } from '../hooks/useClipboard';
import { MappingPanel } from '../mapping/MappingPanel';
import { addManualDetection, reclassifyDetection, setDetectionStatus } from '../review/actions/reviewActions';
import { ReviewPanel } from '../review/panel/ReviewPanel';
import { DetectionWarningsBanner } from '../review/toolbar/DetectionWarningsBanner';
import { ReviewToolbar } from '../review/toolbar/ReviewToolbar';
import { selectReviewFilters, useDetectionStore } from '../stores/detectionStore';
import { closeDocument } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useSettingsStore } from '../stores/settingsStore';
import { DocumentText } from '../viewer/DocumentText';
import { ManualSelectionPopover } from '../viewer/ManualSelectionPopover';
import { DetectionErrorBanner, DocumentWarningsBanner, ProgressBanner, RedetectBanner } from '../viewer/ReviewBanners';
import { SearchBar } from '../viewer/SearchBar';
import type { PendingSelection } from '../viewer/selectionOffsets';
import { useDocumentSearch } from '../viewer/useDocumentSearch';
import { inputsDrifted, useLabelLists } from '../viewer/useReviewDerived';
import { useRuleLabels } from '../viewer/useRuleLabels';
import { ViewerHeader } from '../viewer/ViewerHeader';
import '../viewer/highlights.css';
import { useBackgroundShown } from './useBackgroundShown';
import { RunStrip } from './RunStrip';

/** After a run completes, the first mark is brought into view this long later. */
const FIRST_MARK_DELAY_MS = 100;

export function DocumentViewer() {
  const { t } = useTranslation();
  const document_ = useDocumentStore(
    useShallow((state) => ({
      id: state.id,
      text: state.text,
      filename: state.filename,
      mimeType: state.mimeType,
      charCount: state.charCount,
      pageCount: state.pageCount,
      warnings: state.warnings,
      extractionMethod: state.extractionMethod,
    })),
  );
  const detection = useDetectionStore(
    useShallow((state) => ({
      ...selectReviewFilters(state),
      isDetecting: state.isDetecting,
      stage: state.stage,
      stageMessage: state.stageMessage,
      error: state.error,
      detectedInputs: state.detectedInputs,
      viewMode: state.viewMode,
      pendingSelection: state.pendingSelection,
      setPendingSelection: state.setPendingSelection,
    })),
  );
  const settings = useSettingsStore(
    useShallow((state) => ({
      detectionLanguage: state.detectionLanguage,
      detectionDepth: state.detectionDepth,
      publicAuthoritiesArePii: state.publicAuthoritiesArePii,
    })),
  );
  const { anonymizedText, mapping, stats, isAnonymizing, anonymize, clearAnonymization } = useAnonymizationStore(
    useShallow((state) => ({
      anonymizedText: state.anonymizedText,
      mapping: state.mapping,
      stats: state.stats,
      isAnonymizing: state.isAnonymizing,
      anonymize: state.anonymize,
      clearAnonymization: state.clearAnonymization,
    })),
  );
  const setHasActiveMapping = useProjectStore((state) => state.setHasActiveMapping);
  const { startDetection, cancelDetection } = useDetectionRun();
  // The header copies the document as it was opened: label and toast say it is the original.
  const { copyToClipboard } = useClipboard('toast.originalCopied');

  const documentId = document_.id;
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const rules = useRuleLabels(documentId);
  const { detectionLabels, allLabels } = useLabelLists(detection.detections, rules.labels);

  const resultShown = anonymizedText !== null;
  // From the press on: a new run keeps the review's toolbar and marks' body instead of leaving and re-entering the review.
  const reviewStarted = (detection.stage !== 'idle' || detection.isDetecting) && !resultShown;
  // What a finished run adds (the panel, the anonymize bar) comes in one background render:
  // the marks already streamed reach the screen first.
  const runComplete = reviewStarted && detection.stage === 'complete';
  const complete = useBackgroundShown(runComplete);
  const search = useDocumentSearch({
    documentId,
    text: document_.text,
    resultShown,
    detectionStarted: detection.stage !== 'idle',
    viewMode: detection.viewMode,
  });

  // Leaving a document cancels its run, unless another document is merely loading.
  useEffect(
    () => () => {
      if (documentId && useDocumentStore.getState().id !== documentId) cancelActiveDetection(documentId);
    },
    [documentId],
  );

  useEffect(() => {
    if (detection.stage !== 'complete') return undefined;
    const timer = setTimeout(() => {
      window.document.querySelector('.veskor-highlight')?.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
    }, FIRST_MARK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [detection.stage]);

  // What had the focus when the user started a run (the Detect button, mostly).
  // Once the run's review shows, its next step, Anonymize, takes the focus,
  // unless the user moved it elsewhere meanwhile: the pressed button itself
  // gave way to the review's header, which leaves the focus nowhere.
  const runStartFocus = useRef<Element | null | undefined>(undefined);
  const detect = useCallback(() => {
    if (!documentId) return;
    runStartFocus.current = window.document.activeElement;
    void startDetection(documentId);
  }, [documentId, startDetection]);
  const focusNextStep = useCallback((anonymizeButton: HTMLButtonElement) => {
    const before = runStartFocus.current;
    runStartFocus.current = undefined;
    if (before === undefined) return;
    const now = window.document.activeElement;
    if (now === null || now === window.document.body || now === before) anonymizeButton.focus();
  }, []);

  const clearFlow = useCallback(async () => {
    const leave = await confirmLeaveRunningDetection(t('detection.leaveRunningConfirm'));
    if (!leave) return;
    closeDocument();
  }, [t]);

  const documentText = document_.text;
  const copyOriginal = useCallback(() => void copyToClipboard(documentText ?? ''), [copyToClipboard, documentText]);
  const startNew = useCallback(() => void clearFlow(), [clearFlow]);

  const onConfirm = useCallback((item: Detection) => void setDetectionStatus(documentId, item, 'confirmed'), [documentId]);
  const onReject = useCallback((item: Detection) => void setDetectionStatus(documentId, item, 'rejected'), [documentId]);
  const onReclassify = useCallback(
    (item: Detection, type: string, label?: string) => void reclassifyDetection(documentId, item, type, label),
    [documentId],
  );
  const onMark = useCallback(
    (start: number, end: number, text: string, type: string, label?: string) =>
      void addManualDetection(documentId, start, end, text, type, label),
    [documentId],
  );

  const onAnonymize = async () => {
    if (!documentId) return;
    const { enabledTypes, confidenceThreshold, disabledLabels } = detection;
    const outcome = await anonymize(documentId, { enabledTypes, confidenceThreshold, disabledLabels });
    if (outcome === 'ok') setHasActiveMapping(true);
    else if (outcome === 'error') toast.error(t('anonymize.failed'));
  };
  const onReanonymize = async () => {
    if (!documentId) return null;
    // The result's own options, so a label change never drops what the result replaced.
    const { enabledTypes, confidenceThreshold, disabledLabels } = useDetectionStore.getState();
    const outcome = await useAnonymizationStore.getState().reanonymize(documentId, { enabledTypes, confidenceThreshold, disabledLabels });
    if (outcome === 'ok') {
      setHasActiveMapping(true);
      return useAnonymizationStore.getState().mapping;
    }
    if (outcome === 'cancelled') return null;
    toast.error(t('anonymize.failed'));
    throw new Error(`reanonymize_${outcome}`);
  };

  const onTextSelection = useCallback((start: number, end: number, text: string, anchorX: number, anchorY: number, belowY: number) => {
    useDetectionStore.getState().setPendingSelection({ start, end, text, anchorX, anchorY, belowY } satisfies PendingSelection);
  }, []);
  const onDetectionClick = useCallback((item: Detection) => setSelectedId(item.id), []);

  if (!document_.text) return null;

  if (resultShown && documentId) {
    return (
      <div className="flex h-full min-h-0 flex-1">
        <div className="flex min-w-0 flex-1 flex-col">
          <AnonymizedView
            anonymizedText={anonymizedText}
            actions={
              <ExportActions
                anonymizedText={anonymizedText}
                documentId={documentId}
                filename={document_.filename}
                mimeType={document_.mimeType ?? 'text/plain'}
              />
            }
            stats={stats}
            onBackToReview={clearAnonymization}
            onClear={() => void clearFlow()}
          />
        </div>
        <div className="w-80 shrink-0 border-l">
          <MappingPanel mapping={mapping} stats={stats} onReanonymize={onReanonymize} />
        </div>
      </div>
    );
  }

  const drifted = inputsDrifted(detection.detectedInputs, {
    detectionLanguage: settings.detectionLanguage,
    detectionDepth: settings.detectionDepth,
    publicAuthoritiesArePii: settings.publicAuthoritiesArePii,
    ruleSignature: rules.signature,
    rulesLoaded: rules.loaded,
  });

  return (
    <div className="flex h-full min-h-0 flex-1">
      <div className="relative flex min-w-0 flex-1 flex-col">
        {search.isOpen && (
          <SearchBar
            query={search.query}
            onQueryChange={search.setQuery}
            caseSensitive={search.caseSensitive}
            onToggleCase={search.setCaseSensitive}
            wholeWord={search.wholeWord}
            onToggleWholeWord={search.setWholeWord}
            matchCount={search.matches.length}
            capped={search.capped}
            currentIndex={search.currentIndex}
            onNext={search.next}
            onPrev={search.previous}
            onClose={search.close}
            disabledReason={search.disabled ? t('search.originalOnly') : null}
          />
        )}
        <ViewerHeader
          reviewStarted={reviewStarted}
          filename={document_.filename}
          charCount={document_.charCount}
          pageCount={document_.pageCount}
          hasDocumentId={documentId !== null}
          isDetecting={detection.isDetecting}
          onDetect={detect}
          onCancel={cancelDetection}
          onCopy={copyOriginal}
          onNew={startNew}
        />
        {reviewStarted && (
          <ReviewToolbar customLabels={detectionLabels} />
        )}
        {/* Held from a run's start until its review shows (a background render after the run's end). */}
        <RunStrip hold={detection.isDetecting || (runComplete && !complete)}>
          {detection.isDetecting && <ProgressBanner stage={detection.stage} stageMessage={detection.stageMessage} />}
          <DetectionWarningsBanner />
          {complete && !detection.isDetecting && drifted && <RedetectBanner onRedetect={detect} />}
          {complete && !detection.isDetecting && detection.detections.length > 0 && (
            <AnonymizeBar
              detections={detection.detections}
              enabledTypes={detection.enabledTypes}
              confidenceThreshold={detection.confidenceThreshold}
              disabledLabels={detection.disabledLabels}
              isAnonymizing={isAnonymizing}
              onAnonymize={() => void onAnonymize()}
              onShown={focusNextStep}
            />
          )}
          {detection.stage === 'error' && detection.error && <DetectionErrorBanner message={detection.error} />}
        </RunStrip>
        <DocumentWarningsBanner warnings={document_.warnings} extractionMethod={document_.extractionMethod} />
        {/* One body before and during the review: starting a run keeps its elements and scroll position. */}
        <div className="flex min-h-0 flex-1 flex-col" data-tour={reviewStarted ? 'document-body' : undefined}>
          <DocumentText
            text={document_.text}
            reviewing={reviewStarted}
            detections={detection.detections}
            viewMode={detection.viewMode}
            enabledTypes={detection.enabledTypes}
            confidenceThreshold={detection.confidenceThreshold}
            disabledLabels={detection.disabledLabels}
            selectedDetectionId={selectedId}
            onDetectionClick={onDetectionClick}
            onTextSelection={onTextSelection}
            onConfirm={onConfirm}
            onReject={onReject}
            onReclassify={onReclassify}
            customLabels={allLabels}
            searchMatches={search.matches}
            searchCurrentIndex={search.currentIndex}
            searchEnabled={search.active}
          />
          {reviewStarted && (
            <ManualSelectionPopover
              selection={detection.pendingSelection as PendingSelection | null}
              customLabels={allLabels}
              onMark={onMark}
              onDismiss={() => detection.setPendingSelection(null)}
            />
          )}
        </div>
      </div>
      {/* The panel's room is kept from the start of a run, so the text never narrows (and lays out anew) when the panel comes. */}
      {(runComplete || detection.isDetecting) && (
        <div data-testid="review-panel-room" className="w-80 shrink-0 border-l">
          {complete && <ReviewPanel activeDetectionId={selectedId} onScrollTo={onDetectionClick} />}
        </div>
      )}
    </div>
  );
}
