// The document body, before detection and in the review alike, so starting a
// run keeps the text, its elements and the scroll position: blocks of plain
// text that get one element per line once the review is on (near the visible
// area first), marks on the lines near the visible area, selection capture and
// the search paint.
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef } from 'react';
import type { Detection } from '../api/records';
import { previewPlaceholders } from '../detection/placeholders';
import { splitLines } from '../detection/segments';
import { overridesByKey, useEntityLabelStore } from '../stores/entityLabelStore';
import type { ViewMode } from '../stores/detectionStore';
import { blockSlices, detectionsPerLine, reuseUnchangedLists, sortByStart } from './documentLines';
import type { SearchMatch } from './findSearchMatches';
import { FAR_BLOCK_DETECTIONS, LINE_BLOCK_SIZE, LineBlock, PlainLineBlock, plainBlockText, visibleKeysPerBlock } from './LineBlock';
import { lineIndexAt, scrollPositionIntoView, type LocatedElement } from './searchRanges';
import { selectionFromRange, snapToWordEdges } from './selectionOffsets';
import { LINE_BLOCK_ATTRIBUTE, useLinedBlocks } from './useLinedBlocks';
import { useSearchHighlights } from './useSearchHighlights';
import { PARAGRAPH_INDEX_ATTRIBUTE, useVisibleParagraphs } from './useVisibleParagraphs';
import './highlights.css';

/** The keys that, held with Shift, change the selection character by character or line by line. */
const SELECTION_KEYS = new Set(['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Home', 'End']);

export interface DocumentTextProps {
  text: string;
  detections: readonly Detection[];
  viewMode: ViewMode;
  enabledTypes: readonly string[];
  confidenceThreshold: number;
  disabledLabels?: readonly string[];
  selectedDetectionId: string | null;
  onDetectionClick: (detection: Detection, element: HTMLElement) => void;
  onTextSelection?: (start: number, end: number, text: string, anchorX: number, anchorY: number, belowY: number) => void;
  onConfirm: (detection: Detection) => void;
  onReject: (detection: Detection) => void;
  onReclassify: (detection: Detection, type: string, customLabel?: string) => void;
  customLabels: readonly string[];
  searchMatches?: readonly SearchMatch[];
  searchCurrentIndex?: number;
  searchEnabled?: boolean;
  /**
   * False before detection: the plain text without marks or selection capture.
   * Lines get their own elements from the first time it is true.
   */
  reviewing?: boolean;
}

const NO_LABELS: readonly string[] = [];
const NO_MATCHES: readonly SearchMatch[] = [];
const NO_DETECTIONS: readonly Detection[] = [];
const NO_PLACEHOLDERS: ReadonlyMap<string, string> = new Map();

/** Keeps a callback's identity while always calling its latest version, so line views need not re-render. */
function useStableCallback<Args extends unknown[], Result>(callback: (...args: Args) => Result): (...args: Args) => Result {
  const latest = useRef(callback);
  useEffect(() => {
    latest.current = callback;
  });
  return useCallback((...args: Args) => latest.current(...args), []);
}

function DocumentTextView({
  text,
  detections: reviewDetections,
  viewMode: reviewViewMode,
  enabledTypes,
  confidenceThreshold,
  disabledLabels = NO_LABELS,
  selectedDetectionId,
  onDetectionClick,
  onTextSelection,
  onConfirm,
  onReject,
  onReclassify,
  customLabels,
  searchMatches = NO_MATCHES,
  searchCurrentIndex = 0,
  searchEnabled = false,
  reviewing = true,
}: DocumentTextProps) {
  const detections = reviewing ? reviewDetections : NO_DETECTIONS;
  const viewMode = reviewing ? reviewViewMode : 'original';
  const containerRef = useRef<HTMLDivElement>(null);
  const lines = useMemo(() => splitLines(text), [text]);
  const blockCount = Math.ceil(lines.length / LINE_BLOCK_SIZE);
  const { visible, observe, assumeNear } = useVisibleParagraphs(containerRef, lines.length);
  // Lines lined because they are in view carry their marks from their first paint, not a frame later.
  const linedInView = useCallback(
    (blocks: readonly number[]) =>
      assumeNear(blocks.flatMap((block) => lines.slice(block * LINE_BLOCK_SIZE, (block + 1) * LINE_BLOCK_SIZE).map((line) => line.index))),
    [assumeNear, lines],
  );
  const linedBlocks = useLinedBlocks(containerRef, lines, blockCount, reviewing, linedInView);
  const plainTexts = useMemo(
    () => Array.from({ length: blockCount }, (_, block) => plainBlockText(text, lines, block)),
    [text, lines, blockCount],
  );
  const previousLists = useRef<(readonly Detection[])[] | null>(null);
  const previousBlocks = useRef<(readonly (readonly Detection[])[])[] | null>(null);
  const blockDetections = useMemo(() => {
    const lists = reuseUnchangedLists(previousLists.current, detectionsPerLine(lines, sortByStart(detections)));
    previousLists.current = lists;
    const blocks = blockSlices(lists, LINE_BLOCK_SIZE, previousBlocks.current);
    previousBlocks.current = blocks;
    return blocks;
  }, [lines, detections]);
  // The blocks whose lines hold the selected detection; only they hear of the selection.
  const selectedBlocks = useMemo(() => {
    const selected = selectedDetectionId === null ? undefined : detections.find((item) => item.id === selectedDetectionId);
    if (!selected) return null;
    const first = Math.max(0, lineIndexAt(lines, selected.start));
    const last = Math.max(first, lineIndexAt(lines, Math.max(selected.start, selected.end - 1)));
    return { from: Math.floor(first / LINE_BLOCK_SIZE), to: Math.floor(last / LINE_BLOCK_SIZE) };
  }, [selectedDetectionId, detections, lines]);

  const overrides = useEntityLabelStore((state) => state.overrides);
  const pseudonymMap = useMemo(
    () =>
      viewMode === 'anonymized'
        ? previewPlaceholders(detections, enabledTypes, confidenceThreshold, disabledLabels, overridesByKey(overrides))
        : NO_PLACEHOLDERS,
    [viewMode, detections, enabledTypes, confidenceThreshold, disabledLabels, overrides],
  );

  const handleDetectionClick = useStableCallback(onDetectionClick);
  const handleConfirm = useStableCallback(onConfirm);
  const handleReject = useStableCallback(onReject);
  const handleReclassify = useStableCallback(onReclassify);

  const columnRef = useRef<HTMLDivElement>(null);
  // Read by the element lookup, which keeps its identity while blocks get their lines.
  const linedRef = useRef(linedBlocks);
  useLayoutEffect(() => {
    linedRef.current = linedBlocks;
  }, [linedBlocks]);
  // The column's children are, in order, one element per plain block and one per line of a lined
  // block, so the element holding a line is found by counting instead of a search of the DOM.
  const locate = useCallback(
    (position: number): LocatedElement | null => {
      const index = lineIndexAt(lines, position);
      const column = columnRef.current;
      if (index < 0 || !column) return null;
      const block = Math.floor(index / LINE_BLOCK_SIZE);
      const lined = linedRef.current;
      let child = 0;
      for (let earlier = 0; earlier < block; earlier += 1) {
        child += lined.has(earlier) ? Math.min(LINE_BLOCK_SIZE, lines.length - earlier * LINE_BLOCK_SIZE) : 1;
      }
      if (lined.has(block)) {
        const element = column.children[child + index - block * LINE_BLOCK_SIZE];
        const found =
          element?.getAttribute(PARAGRAPH_INDEX_ATTRIBUTE) === String(index)
            ? element
            : column.querySelector(`[${PARAGRAPH_INDEX_ATTRIBUTE}="${index}"]`);
        return found ? { element: found, base: lines[index].start } : null;
      }
      const element = column.children[child];
      const found =
        element?.getAttribute(LINE_BLOCK_ATTRIBUTE) === String(block) ? element : column.querySelector(`[${LINE_BLOCK_ATTRIBUTE}="${block}"]`);
      return found ? { element: found, base: lines[block * LINE_BLOCK_SIZE].start } : null;
    },
    [lines],
  );
  // A line's text nodes are replaced when its block gets line elements and when it switches
  // between plain and marked rendering.
  const layoutVersion = useMemo(() => [visible, linedBlocks], [visible, linedBlocks]);
  useSearchHighlights({
    containerRef,
    matches: searchMatches,
    currentMatchIndex: searchCurrentIndex,
    locate,
    enabled: searchEnabled,
    layoutVersion,
    name: reviewing ? 'veskor-search' : 'veskor-search-idle',
  });

  // A selection made with the pointer snaps to whole words (a drag rarely
  // starts and ends exactly at a word's edge); one made or changed with the
  // keyboard is taken as it is, so part of a word can still be marked.
  const takeSelection = (snap: boolean) => {
    if (!onTextSelection || !reviewing || viewMode === 'anonymized') return;
    const selection = window.getSelection();
    const container = containerRef.current;
    if (!selection || selection.isCollapsed || selection.rangeCount === 0 || !container) return;
    const range = selection.getRangeAt(0);
    if (!container.contains(range.commonAncestorContainer)) return;
    const rect = range.getBoundingClientRect();
    if (rect.width === 0 && rect.height === 0) return;
    const exact = selectionFromRange(range, lines, text);
    if (!exact) return;
    const chosen = snap ? snapToWordEdges(exact, text) : exact;
    const anchorX = rect.left + window.scrollX + rect.width / 2;
    const anchorY = rect.top + window.scrollY - 8;
    const belowY = rect.bottom + window.scrollY + 8;
    onTextSelection(chosen.start, chosen.end, chosen.text, anchorX, anchorY, belowY);
  };
  const handleMouseUp = () => takeSelection(true);
  const latestTakeSelection = useRef(takeSelection);
  useEffect(() => {
    latestTakeSelection.current = takeSelection;
  });
  useEffect(() => {
    const onKeyUp = (event: KeyboardEvent) => {
      if (event.shiftKey && SELECTION_KEYS.has(event.key)) latestTakeSelection.current(false);
    };
    window.document.addEventListener('keyup', onKeyUp);
    return () => window.document.removeEventListener('keyup', onKeyUp);
  }, []);

  // Scroll to a newly selected detection: its mark, or, when its line is too far away to carry
  // marks yet, the line itself (the mark then appears as the line comes near), or its text
  // while its block has no line elements yet.
  const latestDetections = useRef(detections);
  useEffect(() => {
    latestDetections.current = detections;
  }, [detections]);
  useEffect(() => {
    if (!selectedDetectionId) return;
    const marks = containerRef.current?.querySelectorAll<HTMLElement>('[data-detection-id]') ?? [];
    const mark = [...marks].find((element) => element.getAttribute('data-detection-id') === selectedDetectionId);
    if (mark) {
      mark.scrollIntoView?.({ behavior: 'smooth', block: 'center' });
      return;
    }
    const selected = latestDetections.current.find((item) => item.id === selectedDetectionId);
    const container = containerRef.current;
    if (selected && container) scrollPositionIntoView(container, [selected.start, selected.end], locate);
    // Only a change of selection scrolls; text and detection changes must not move the view.
  }, [selectedDetectionId]);

  const visibleKeys = useMemo(() => visibleKeysPerBlock(visible, lines.length), [visible, lines.length]);

  return (
    <div
      ref={containerRef}
      data-testid="document-scroll"
      className="h-full min-h-0 flex-1 overflow-y-auto"
      onMouseUp={handleMouseUp}
    >
      <div ref={columnRef} className="mx-auto w-full max-w-3xl px-6 py-6 font-mono text-sm leading-relaxed break-words whitespace-pre-wrap">
        {visibleKeys.map((visibleKey, block) =>
          !linedBlocks.has(block) ? (
            <PlainLineBlock key={block} index={block} text={plainTexts[block]} />
          ) : (
          <LineBlock
            key={block}
            lines={lines}
            blockDetections={visibleKey === '' ? FAR_BLOCK_DETECTIONS : blockDetections[block]}
            from={block * LINE_BLOCK_SIZE}
            visibleKey={visibleKey}
            viewMode={viewMode}
            pseudonymMap={pseudonymMap}
            selectedDetectionId={selectedBlocks && block >= selectedBlocks.from && block <= selectedBlocks.to ? selectedDetectionId : null}
            onDetectionClick={handleDetectionClick}
            onObserve={observe}
            onConfirm={handleConfirm}
            onReject={handleReject}
            onReclassify={handleReclassify}
            customLabels={customLabels}
          />
          ),
        )}
      </div>
    </div>
  );
}

/** The body renders only when its own props change: a run's progress events leave it alone. */
export const DocumentText = memo(DocumentTextView);
