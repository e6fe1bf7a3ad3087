// A run of consecutive lines re-rendered as one unit: scrolling changes the
// visible set often, and only the blocks whose visible lines changed render again.
import { memo } from 'react';
import type { Detection } from '../api/records';
import type { TextLine } from '../detection/segments';
import type { ViewMode } from '../stores/detectionStore';
import { ParagraphView, type ParagraphViewProps } from './ParagraphView';

/** Lines per block. */
export const LINE_BLOCK_SIZE = 64;

const NO_PLACEHOLDERS: ReadonlyMap<string, string> = new Map();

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
    const isVisible = visible.has(index);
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
      />,
    );
  }
  return <>{views}</>;
}

export const LineBlock = memo(LineBlockView);
