// A run of consecutive lines re-rendered as one unit: scrolling changes the
// visible set often, and only the blocks whose visible lines changed render again.
// Until a block gets its line elements it is one plain text element.
import { memo } from 'react';
import type { Detection } from '../api/records';
import type { TextLine } from '../detection/segments';
import type { ViewMode } from '../stores/detectionStore';
import { ParagraphView, type ParagraphViewProps } from './ParagraphView';
import { LINE_BLOCK_ATTRIBUTE } from './useLinedBlocks';

/** Lines per block. */
export const LINE_BLOCK_SIZE = 64;

const NO_PLACEHOLDERS: ReadonlyMap<string, string> = new Map();
const NO_LABELS: readonly string[] = [];

/**
 * The text of a block as one plain element shows it: its lines joined by their
 * line breaks, so offsets inside it are document offsets from its first line's
 * start. An empty last line gets one more break, which gives it its height.
 */
export function plainBlockText(text: string, lines: readonly TextLine[], block: number): string {
  const first = lines[block * LINE_BLOCK_SIZE];
  const last = lines[Math.min(lines.length, (block + 1) * LINE_BLOCK_SIZE) - 1];
  if (!first || !last) return '';
  return text.slice(first.start, last.end) + (last.text === '' ? '\n' : '');
}

function PlainLineBlockView({ index, text }: { index: number; text: string }) {
  return <div {...{ [LINE_BLOCK_ATTRIBUTE]: index }}>{text}</div>;
}

/** A block before it gets line elements: its text in one element, which lays out like its lines would. */
export const PlainLineBlock = memo(PlainLineBlockView);

const NO_DETECTIONS: readonly Detection[] = [];

/**
 * The detection lists a block far from view is given: its lines show plain
 * text whatever they hold, so a change of the detections (a run's start, its
 * batches, its end) renders none of them; the real lists come with the first
 * line of the block that comes near.
 */
export const FAR_BLOCK_DETECTIONS: readonly (readonly Detection[])[] = Array.from({ length: LINE_BLOCK_SIZE }, () => NO_DETECTIONS);

/** For each block, the visible line indexes inside it joined by ","; "" for a block with none. */
export function visibleKeysPerBlock(visible: ReadonlySet<number>, lineCount: number): string[] {
  const perBlock: number[][] = Array.from({ length: Math.ceil(lineCount / LINE_BLOCK_SIZE) }, () => []);
  for (const index of visible) {
    if (index >= 0 && index < lineCount) perBlock[Math.floor(index / LINE_BLOCK_SIZE)].push(index);
  }
  return perBlock.map((indexes) => indexes.sort((a, b) => a - b).join(','));
}

export interface LineBlockProps
  extends Pick<ParagraphViewProps, 'onDetectionClick' | 'onObserve' | 'onConfirm' | 'onReject' | 'onReclassify' | 'customLabels'> {
  lines: readonly TextLine[];
  /** The detection lists of this block's lines, in line order. */
  blockDetections: readonly (readonly Detection[])[];
  from: number;
  /** The visible lines of this block as "3,4,5" (see `visibleKeysPerBlock`). */
  visibleKey: string;
  viewMode: ViewMode;
  pseudonymMap: ReadonlyMap<string, string>;
  /** The selected id, given only to the blocks whose lines hold the selected detection. */
  selectedDetectionId: string | null;
}

function LineBlockView({ lines, blockDetections, from, visibleKey, viewMode, pseudonymMap, selectedDetectionId, ...callbacks }: LineBlockProps) {
  const visible = new Set(visibleKey === '' ? [] : visibleKey.split(',').map(Number));
  const to = Math.min(lines.length, from + LINE_BLOCK_SIZE);
  const views = [];
  for (let index = from; index < to; index += 1) {
    const line = lines[index];
    const list = blockDetections[index - from];
    // A line without findings gets the same values whatever happens around it, so it never renders again.
    const hasFindings = list.length > 0;
    const isVisible = hasFindings && visible.has(index);
    // Far lines render plain text; they get values that never change, so they never render again.
    const selected = isVisible && selectedDetectionId !== null && list.some((item) => item.id === selectedDetectionId) ? selectedDetectionId : null;
    views.push(
      <ParagraphView
        key={index}
        para={line}
        detections={list}
        isVisible={isVisible}
        viewMode={isVisible ? viewMode : 'original'}
        pseudonymMap={isVisible ? pseudonymMap : NO_PLACEHOLDERS}
        selectedDetectionId={selected}
        {...callbacks}
        customLabels={hasFindings ? callbacks.customLabels : NO_LABELS}
      />,
    );
  }
  return <>{views}</>;
}

export const LineBlock = memo(LineBlockView);
