// One line of the document body: plain text while far from view, marks when near.
import { memo, useCallback, useMemo, useState, type ReactNode } from 'react';
import type { Detection } from '../api/records';
import { buildPreviewSegments } from '../detection/placeholders';
import { buildSegments, type TextLine } from '../detection/segments';
import type { ViewMode } from '../stores/detectionStore';
import { DetectionPopover } from './DetectionPopover';
import { HighlightMark } from './HighlightMark';
import { PARAGRAPH_INDEX_ATTRIBUTE } from './useVisibleParagraphs';

export interface ParagraphViewProps {
  para: TextLine;
  detections: readonly Detection[];
  isVisible: boolean;
  viewMode: ViewMode;
  pseudonymMap: ReadonlyMap<string, string>;
  selectedDetectionId: string | null;
  onDetectionClick: (detection: Detection, element: HTMLElement) => void;
  onObserve: (element: Element | null) => void;
  onConfirm: (detection: Detection) => void;
  onReject: (detection: Detection) => void;
  onReclassify: (detection: Detection, type: string, customLabel?: string) => void;
  customLabels: readonly string[];
}

const NO_BREAK_SPACE = '\u00a0';

function hasTextSelection(): boolean {
  const selection = window.getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString().trim() !== '';
}

function ParagraphViewLine({
  para,
  detections,
  isVisible,
  viewMode,
  pseudonymMap,
  selectedDetectionId,
  onDetectionClick,
  onObserve,
  onConfirm,
  onReject,
  onReclassify,
  customLabels,
}: ParagraphViewProps) {
  // At most one popover per line is open, named by its segment: a rejected
  // finding cut in two by a finding marked inside it has a mark on each side.
  const [openKey, setOpenKey] = useState<string | null>(null);

  const segments = useMemo(() => {
    // A line without detections is its text alone, near or far, so coming into view changes nothing in the page.
    if (!isVisible || para.text === '' || detections.length === 0) return null;
    return viewMode === 'anonymized'
      ? buildPreviewSegments(para.text, para.start, detections, pseudonymMap)
      : buildSegments(para.text, para.start, detections);
  }, [isVisible, para, detections, viewMode, pseudonymMap]);

  const toggle = useCallback(
    (key: string, detection: Detection, element: HTMLElement) => {
      // A press that selected text asks to mark the selection: its own bar
      // offers that, and a mark's form would cover it.
      if (hasTextSelection()) {
        setOpenKey(null);
        return;
      }
      setOpenKey((current) => (current === key ? null : key));
      onDetectionClick(detection, element);
    },
    [onDetectionClick],
  );
  const open = useCallback(
    (key: string, detection: Detection, element: HTMLElement) => {
      setOpenKey(key);
      onDetectionClick(detection, element);
    },
    [onDetectionClick],
  );

  let content: ReactNode;
  if (para.text === '') content = NO_BREAK_SPACE;
  else if (!segments) content = para.text;
  else {
    content = segments.map((segment) => {
      const detection = segment.detection;
      if (segment.type !== 'detection' || !detection) return <span key={`t${segment.start}`}>{segment.text}</span>;
      const key = `d${segment.start}-${detection.id}`;
      return (
        <DetectionPopover
          key={key}
          detection={detection}
          isOpen={openKey === key}
          onOpenChange={(isOpen) => setOpenKey(isOpen ? key : null)}
          onConfirm={() => onConfirm(detection)}
          onReject={() => onReject(detection)}
          onReclassify={(type, label) => onReclassify(detection, type, label)}
          customLabels={customLabels}
        >
          <HighlightMark
            detection={detection}
            isSelected={selectedDetectionId === detection.id}
            onClick={(clicked, element) => toggle(key, clicked, element)}
            onActivate={(clicked, element) => open(key, clicked, element)}
          >
            {segment.text}
          </HighlightMark>
        </DetectionPopover>
      );
    });
  }

  return (
    <p ref={onObserve} {...{ [PARAGRAPH_INDEX_ATTRIBUTE]: para.index }} className="min-h-[1.5em]">
      {content}
    </p>
  );
}

export const ParagraphView = memo(ParagraphViewLine);
