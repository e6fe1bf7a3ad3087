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
  // At most one popover per line is open.
  const [openId, setOpenId] = useState<string | null>(null);

  const segments = useMemo(() => {
    // A line without detections is its text alone, near or far, so coming into view changes nothing in the page.
    if (!isVisible || para.text === '' || detections.length === 0) return null;
    return viewMode === 'anonymized'
      ? buildPreviewSegments(para.text, para.start, detections, pseudonymMap)
      : buildSegments(para.text, para.start, detections);
  }, [isVisible, para, detections, viewMode, pseudonymMap]);

  const toggle = useCallback(
    (detection: Detection, element: HTMLElement) => {
      setOpenId((current) => (current === detection.id ? null : detection.id));
      onDetectionClick(detection, element);
    },
    [onDetectionClick],
  );
  const open = useCallback(
    (detection: Detection, element: HTMLElement) => {
      setOpenId(detection.id);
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
      return (
        <DetectionPopover
          key={`d${segment.start}-${detection.id}`}
          detection={detection}
          isOpen={openId === detection.id}
          onOpenChange={(isOpen) => setOpenId(isOpen ? detection.id : null)}
          onConfirm={() => onConfirm(detection)}
          onReject={() => onReject(detection)}
          onReclassify={(type, label) => onReclassify(detection, type, label)}
          customLabels={customLabels}
        >
          <HighlightMark detection={detection} isSelected={selectedDetectionId === detection.id} onClick={toggle} onActivate={open}>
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
