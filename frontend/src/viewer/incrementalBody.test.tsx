import { act, cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Detection } from '../api/records';
import '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { detection } from '../test-support/detections';
import { installFakeIntersectionObserver } from '../test-support/fakeIntersectionObserver';
import { DocumentText, type DocumentTextProps } from './DocumentText';
import { LINE_BLOCK_SIZE } from './LineBlock';

// Every render of a line view, by line index: the real view, behind a memo that compares as its own does.
const lineRenders = vi.hoisted(() => new Map<number, number>());
vi.mock('./ParagraphView', async (importOriginal) => {
  const real = await importOriginal<typeof import('./ParagraphView')>();
  const { createElement, memo } = await import('react');
  function CountedLine(props: import('./ParagraphView').ParagraphViewProps) {
    lineRenders.set(props.para.index, (lineRenders.get(props.para.index) ?? 0) + 1);
    return createElement(real.ParagraphView, props);
  }
  return { ...real, ParagraphView: memo(CountedLine) };
});

const ALL_TYPES = ['PERSON'];

function body(props: Partial<DocumentTextProps> & Pick<DocumentTextProps, 'text' | 'detections'>) {
  return (
    <DocumentText
      viewMode="original"
      enabledTypes={ALL_TYPES}
      confidenceThreshold={0.5}
      selectedDetectionId={null}
      onDetectionClick={vi.fn()}
      onConfirm={vi.fn()}
      onReject={vi.fn()}
      onReclassify={vi.fn()}
      customLabels={[]}
      {...props}
    />
  );
}

const markIds = (root: ParentNode) => [...root.querySelectorAll('mark')].map((mark) => mark.getAttribute('data-detection-id'));
const plainBlocks = (root: ParentNode) => [...root.querySelectorAll('[data-line-block]')].map((element) => Number(element.getAttribute('data-line-block')));
/** The body's text as shown: its blocks and lines, one after the other. */
const shownText = (root: ParentNode) => [...root.querySelectorAll('[data-line-block], [data-paragraph-index]')].map((element) => element.textContent).join('\n');
const lineCount = (root: ParentNode) => root.querySelectorAll('[data-paragraph-index]').length;

/** Idle callbacks held until the test runs them, each with the time it says is left. */
function installIdleQueue() {
  const queue = new Map<number, IdleRequestCallback>();
  let lastId = 0;
  vi.stubGlobal('requestIdleCallback', (callback: IdleRequestCallback) => {
    lastId += 1;
    queue.set(lastId, callback);
    return lastId;
  });
  vi.stubGlobal('cancelIdleCallback', (id: number) => queue.delete(id));
  const run = (left: number) => {
    const due = [...queue.values()];
    queue.clear();
    for (const callback of due) act(() => callback({ didTimeout: false, timeRemaining: () => left }));
  };
  return {
    pending: () => queue.size,
    /** Runs the callbacks asked for so far, each with `left` ms to spend. */
    run,
    /** Runs callbacks, with time to spare, until none is asked for. */
    runAll() {
      while (queue.size > 0) run(50);
    },
  };
}

/** The layout of a scroll area 100 px high at the top of block 0, each plain block 1,000 px high. */
function installBlockLayout() {
  const original = Element.prototype.getBoundingClientRect;
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const block = this.getAttribute('data-line-block');
    if (block !== null) {
      const top = Number(block) * 1000;
      return { top, bottom: top + 1000, height: 1000, left: 0, right: 100, width: 100, x: 0, y: top, toJSON: () => ({}) };
    }
    if (this.getAttribute('data-testid') === 'document-scroll') {
      return { top: 0, bottom: 100, height: 100, left: 0, right: 100, width: 100, x: 0, y: 0, toJSON: () => ({}) };
    }
    return original.call(this);
  });
}

// Four blocks of lines; a finding on the first line and one on the last block's first line.
const LINES = Array.from({ length: LINE_BLOCK_SIZE * 3 + 10 }, (_, index) => `line ${String(index).padStart(3, '0')}`);
const TEXT = LINES.join('\n');
const offsetOfLine = (index: number) => LINES.slice(0, index).reduce((sum, line) => sum + line.length + 1, 0);
const NEAR = detection({ id: 'near', start: 0, end: 4 });
const FAR = detection({ id: 'far', start: offsetOfLine(LINE_BLOCK_SIZE * 3), end: offsetOfLine(LINE_BLOCK_SIZE * 3) + 4 });

beforeEach(() => {
  lineRenders.clear();
  useDetectionStore.setState({ confidenceThreshold: 0.5, enabledTypes: ALL_TYPES, disabledLabels: [] });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  vi.unstubAllGlobals();
});

describe('line elements of a long body', () => {
  beforeEach(() => {
    installFakeIntersectionObserver();
    installBlockLayout();
  });

  it('before the review: plain text in blocks, no line elements, nothing waiting for idle time', async () => {
    const idle = installIdleQueue();
    const { container } = render(body({ text: TEXT, detections: [NEAR, FAR], reviewing: false }));
    await act(async () => {});
    expect([plainBlocks(container), lineCount(container), markIds(container), idle.pending()]).toEqual([[0, 1, 2, 3], 0, [], 0]);
    expect(shownText(container)).toBe(TEXT);
  });

  it('the block in view gets its lines and marks first; the others follow when idle, nearest first', async () => {
    const idle = installIdleQueue();
    const { container, rerender } = render(body({ text: TEXT, detections: [NEAR, FAR], reviewing: false }));
    const scroller = container.querySelector('[data-testid="document-scroll"]');
    rerender(body({ text: TEXT, detections: [NEAR, FAR], reviewing: true }));
    await act(async () => {});
    expect([plainBlocks(container), lineCount(container), markIds(container)]).toEqual([[1, 2, 3], LINE_BLOCK_SIZE, ['near']]);

    // A slice with no time left still lines one block: the nearest.
    idle.run(0);
    expect(plainBlocks(container)).toEqual([2, 3]);
    idle.runAll();
    await act(async () => {});
    expect([plainBlocks(container), lineCount(container), markIds(container), idle.pending()]).toEqual([[], LINES.length, ['near', 'far'], 0]);
    // The same scroll area and text all along.
    expect([container.querySelector('[data-testid="document-scroll"]') === scroller, shownText(container)]).toEqual([true, TEXT]);
  });

  it('marks the lines of the block in view in the same commit that gives them their elements', () => {
    installIdleQueue();
    // A laid-out scroll area: its blocks in view are known to be near before the observer reports.
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return this.getAttribute('data-testid') === 'document-scroll' ? 100 : 0;
    });
    const { container, rerender } = render(body({ text: TEXT, detections: [NEAR, FAR], reviewing: false }));
    rerender(body({ text: TEXT, detections: [NEAR, FAR], reviewing: true }));
    // No microtask ran yet, so the observer has reported nothing.
    expect([plainBlocks(container), markIds(container)]).toEqual([[1, 2, 3], ['near']]);
  });

  it('finds search matches and selected detections inside blocks still without lines', async () => {
    installIdleQueue();
    const registry = new Map<string, { ranges: Range[] }>();
    vi.stubGlobal('CSS', { highlights: registry });
    vi.stubGlobal('Highlight', class { ranges: Range[]; constructor(...ranges: Range[]) { this.ranges = ranges; } });
    // jsdom does not lay out text; a range measures as the browser would report it.
    Object.defineProperty(Range.prototype, 'getBoundingClientRect', {
      configurable: true,
      value: () => ({ top: 2050, bottom: 2070, height: 20, left: 0, right: 50, width: 50, x: 0, y: 2050, toJSON: () => ({}) }),
    });
    const scrolledTo: number[] = [];
    Element.prototype.scrollTo = function (options?: ScrollToOptions | number) {
      scrolledTo.push(typeof options === 'object' ? (options.top ?? 0) : 0);
    } as Element['scrollTo'];
    const farLine = LINE_BLOCK_SIZE * 2 + 5;
    const match: [number, number] = [offsetOfLine(farLine), offsetOfLine(farLine) + 8];
    const props = { text: TEXT, detections: [NEAR, FAR], searchMatches: [match], searchEnabled: true };
    const { container, rerender } = render(body(props));
    await act(async () => {});
    expect(plainBlocks(container)).toEqual([1, 2, 3]);
    const [range] = registry.get('veskor-search-current')!.ranges;
    expect([range.toString(), range.startContainer.parentElement?.getAttribute('data-line-block')]).toEqual([LINES[farLine], '2']);
    rerender(body({ ...props, selectedDetectionId: 'far' }));
    // Both times the text's own position, brought to the middle.
    expect(scrolledTo).toEqual([2060, 2060]);
    delete (Element.prototype as { scrollTo?: unknown }).scrollTo;
    delete (Range.prototype as { getBoundingClientRect?: unknown }).getBoundingClientRect;
  });
});

describe('renders of line views', () => {
  it('never renders a line without findings again, whatever happens around it', async () => {
    let inView = (_line: number) => true;
    const observer = installFakeIntersectionObserver((element) => inView(Number(element.getAttribute('data-paragraph-index'))));
    const text = Array.from({ length: 10 }, (_, index) => `line ${index}`).join('\n');
    const onLine = (line: number, id: string): Detection => detection({ id, start: line * 7, end: line * 7 + 4 });
    const first = [onLine(2, 'two')];
    const { container, rerender } = render(body({ text, detections: first, reviewing: false }));
    rerender(body({ text, detections: first }));
    await act(async () => {});
    expect(markIds(container)).toEqual(['two']);
    const before = new Map(lineRenders);

    // A new finding on another line, new labels, a selection, lines leaving and coming back into view.
    const second = [...first, onLine(5, 'five')];
    rerender(body({ text, detections: second, customLabels: ['KUNDE'] }));
    rerender(body({ text, detections: second, customLabels: ['KUNDE'], selectedDetectionId: 'five' }));
    rerender(body({ text, detections: second, customLabels: ['KUNDE'], selectedDetectionId: 'five', viewMode: 'anonymized' }));
    for (const shown of [(line: number) => line > 4, () => true]) {
      inView = shown;
      act(() => observer.reportAll());
    }
    await act(async () => {});
    expect(markIds(container)).toEqual(['two', 'five']);

    const renderedAgain = (line: number) => (lineRenders.get(line) ?? 0) - (before.get(line) ?? 0);
    const withoutFindings = [0, 1, 3, 4, 6, 7, 8, 9];
    expect(withoutFindings.map(renderedAgain)).toEqual(withoutFindings.map(() => 0));
    expect([renderedAgain(2) > 0, renderedAgain(5) > 0]).toEqual([true, true]);
  });

  it('renders no line of a block far from view when the detections change, and gives a block its findings when it comes near', async () => {
    let near = (line: number) => line < LINE_BLOCK_SIZE;
    const observer = installFakeIntersectionObserver((element) => near(Number(element.getAttribute('data-paragraph-index'))));
    const text = Array.from({ length: LINE_BLOCK_SIZE * 3 }, (_, index) => `row ${String(index).padStart(3, '0')}`).join('\n');
    const onLine = (line: number, id: string): Detection => detection({ id, start: line * 8, end: line * 8 + 3 });
    const farLine = LINE_BLOCK_SIZE * 2 + 3;
    const first = [onLine(1, 'near'), onLine(farLine, 'far')];
    const { container, rerender } = render(body({ text, detections: first, reviewing: false }));
    rerender(body({ text, detections: first }));
    await act(async () => {});
    expect(markIds(container)).toEqual(['near']);
    const before = new Map(lineRenders);

    // A run's start clears the findings, its batches bring new ones, far ones among them.
    for (const detections of [[], [onLine(farLine + 1, 'far-new')], [onLine(1, 'near-again'), onLine(farLine + 1, 'far-new')]]) {
      rerender(body({ text, detections }));
      await act(async () => {});
    }
    const farBlock = Array.from({ length: LINE_BLOCK_SIZE }, (_, index) => LINE_BLOCK_SIZE * 2 + index);
    const renderedAgain = (line: number) => (lineRenders.get(line) ?? 0) - (before.get(line) ?? 0);
    expect(farBlock.filter((line) => renderedAgain(line) > 0)).toEqual([]);
    expect(markIds(container)).toEqual(['near-again']);

    // Scrolled near, the far block's line shows the finding it holds now.
    near = (line) => line >= LINE_BLOCK_SIZE * 2;
    act(() => observer.reportAll());
    await act(async () => {});
    expect(markIds(container)).toEqual(['far-new']);
  });
});
