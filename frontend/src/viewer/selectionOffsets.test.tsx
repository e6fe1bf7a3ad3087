import { fireEvent, render, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n/i18n';
import { splitLines } from '../detection/segments';
import { detection } from '../test-support/detections';
import { installFakeIntersectionObserver } from '../test-support/fakeIntersectionObserver';
import { DocumentText } from './DocumentText';
import { LINE_BLOCK_SIZE } from './LineBlock';
import { selectionFromRange, snapToWordEdges } from './selectionOffsets';

const TEXT = 'Dear  Anna Schmidt,\n😀 call 030 1234\n\n  ';

function renderBody(onTextSelection = vi.fn(), viewMode: 'original' | 'anonymized' = 'original') {
  const view = render(
    <DocumentText
      text={TEXT}
      detections={[detection({ id: 'anna', start: 6, end: 10 })]}
      viewMode={viewMode}
      enabledTypes={['PERSON']}
      confidenceThreshold={0.5}
      selectedDetectionId={null}
      onDetectionClick={vi.fn()}
      onTextSelection={onTextSelection}
      onConfirm={vi.fn()}
      onReject={vi.fn()}
      onReclassify={vi.fn()}
      customLabels={[]}
    />,
  );
  return { ...view, onTextSelection };
}

/** The DOM point at a character offset inside a line element, walking its text nodes. */
function pointIn(line: Element, offset: number): [Node, number] {
  const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
  let left = offset;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const length = (node as Text).data.length;
    if (left <= length) return [node, left];
    left -= length;
  }
  throw new Error('offset beyond the line');
}

function rangeOver(container: HTMLElement, [startLine, startOffset]: [number, number], [endLine, endOffset]: [number, number]): Range {
  const line = (index: number) => container.querySelector(`[data-paragraph-index="${index}"]`)!;
  const range = document.createRange();
  range.setStart(...pointIn(line(startLine), startOffset));
  range.setEnd(...pointIn(line(endLine), endOffset));
  return range;
}

afterEach(() => {
  window.getSelection()?.removeAllRanges();
  delete (Range.prototype as { getBoundingClientRect?: unknown }).getBoundingClientRect;
});

describe('selectionFromRange', () => {
  beforeEach(() => {
    installFakeIntersectionObserver();
  });
  const lines = splitLines(TEXT);

  it.each<{ name: string; from: [number, number]; to: [number, number]; expected: { start: number; end: number; text: string } | null }>([
    { name: 'inside a mark and past it, with leading blanks trimmed', from: [0, 4], to: [0, 18], expected: { start: 6, end: 18, text: 'Anna Schmidt' } },
    { name: 'after an emoji, in UTF-16 code units', from: [1, 8], to: [1, 16], expected: { start: 28, end: 36, text: '030 1234' } },
    { name: 'across a line break', from: [0, 11], to: [1, 2], expected: { start: 11, end: 22, text: 'Schmidt,\n😀' } },
    { name: 'white space only', from: [3, 0], to: [3, 2], expected: null },
  ])('$name', async ({ from, to, expected }) => {
    const { container } = renderBody();
    await waitFor(() => expect(container.querySelector('mark')).not.toBeNull());
    expect(selectionFromRange(rangeOver(container, from, to), lines, TEXT)).toEqual(expected);
  });

  it('counts from the block start inside a block still without line elements', () => {
    const long = Array.from({ length: LINE_BLOCK_SIZE + 3 }, (_, index) => `row ${index}`).join('\n');
    const { container } = render(
      <DocumentText text={long} reviewing={false} detections={[]} viewMode="original" enabledTypes={[]} confidenceThreshold={0.5}
        selectedDetectionId={null} onDetectionClick={vi.fn()} onConfirm={vi.fn()} onReject={vi.fn()} onReclassify={vi.fn()} customLabels={[]} />,
    );
    const second = container.querySelector('[data-line-block="1"]')!;
    const range = document.createRange();
    range.setStart(...pointIn(second, 4));
    range.setEnd(...pointIn(second, 10));
    const start = long.indexOf(`row ${LINE_BLOCK_SIZE}`) + 4;
    expect(selectionFromRange(range, splitLines(long), long)).toEqual({ start, end: start + 6, text: `${LINE_BLOCK_SIZE}\nrow` });
  });

  it('offers nothing for a range outside any line', () => {
    const outside = document.createElement('div');
    outside.textContent = 'elsewhere';
    document.body.append(outside);
    const range = document.createRange();
    range.selectNodeContents(outside);
    expect(selectionFromRange(range, lines, TEXT)).toBeNull();
    outside.remove();
  });
});

describe('snapToWordEdges', () => {
  // "[" and "]" mark where a drag started and ended.
  it.each([
    { name: 'both edges inside words', marked: 'Die Lieferung wurde be[stätigt d]ie Ware kam.', snapped: 'bestätigt die' },
    { name: 'edges already at word edges', marked: 'Sehr geehrte [Anna Schmidt],', snapped: 'Anna Schmidt' },
    { name: 'an edge on punctuation', marked: 'Herr [Müller-Lü]denscheidt rief an.', snapped: 'Müller-Lüdenscheidt' },
    { name: 'digits of a number', marked: 'Telefon 030 12[34 56]78', snapped: '1234 5678' },
    { name: 'a word after an emoji', marked: '😀Gr[ü]ße', snapped: 'Grüße' },
    { name: 'Chinese, written without spaces: each character alone', marked: '东京都[港区]六本木', snapped: '港区' },
    { name: 'Japanese kana', marked: 'やまだ[たろ]う', snapped: 'たろ' },
  ])('$name', ({ marked, snapped }) => {
    const start = marked.indexOf('[');
    const end = marked.indexOf(']') - 1;
    const text = marked.replace('[', '').replace(']', '');
    const result = snapToWordEdges({ start, end }, text);
    expect(result.text).toBe(snapped);
    expect(text.slice(result.start, result.end)).toBe(snapped);
  });
});

describe('selection capture on mouse-up', () => {
  const rect = { left: 100, top: 50, width: 40, height: 10, right: 140, bottom: 60, x: 100, y: 50, toJSON: () => ({}) };

  it.each([
    { viewMode: 'original' as const, calls: [[6, 18, 'Anna Schmidt', 120, 42, 68]] },
    { viewMode: 'anonymized' as const, calls: [] },
  ])('in the $viewMode view calls back $calls.length time(s)', async ({ viewMode, calls }) => {
    installFakeIntersectionObserver();
    // jsdom does not lay out text; the range measures as the browser would report it.
    Object.defineProperty(Range.prototype, 'getBoundingClientRect', { configurable: true, value: () => rect });
    const { container, onTextSelection } = renderBody(vi.fn(), viewMode);
    await waitFor(() => expect(container.querySelector('mark')).not.toBeNull());
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(rangeOver(container, [0, 4], [0, 18]));
    fireEvent.mouseUp(container.firstElementChild!);
    expect(onTextSelection.mock.calls).toEqual(calls);
  });

  it('widens a drag to whole words, and takes a selection changed with the keyboard as it is', async () => {
    installFakeIntersectionObserver();
    Object.defineProperty(Range.prototype, 'getBoundingClientRect', { configurable: true, value: () => rect });
    const { container, onTextSelection } = renderBody();
    await waitFor(() => expect(container.querySelector('mark')).not.toBeNull());
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    // "An[na Schm]idt"
    selection.addRange(rangeOver(container, [0, 8], [0, 15]));
    fireEvent.mouseUp(container.firstElementChild!);
    fireEvent.keyUp(document, { key: 'ArrowLeft', shiftKey: true });
    fireEvent.keyUp(document, { key: 'ArrowLeft' });
    expect(onTextSelection.mock.calls).toEqual([
      [6, 18, 'Anna Schmidt', 120, 42, 68],
      [8, 15, 'na Schm', 120, 42, 68],
    ]);
  });
});
