// Which blocks of the document body show one element per line. The body starts
// with one plain text element per block, which mounts and lays out quickly;
// once the review is on, the blocks in the visible area get their line
// elements at once and the others follow while the page is idle, nearest first.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';

/** The attribute naming a plain block's index. */
export const LINE_BLOCK_ATTRIBUTE = 'data-line-block';

/** The most time one idle slice spends on line elements. */
const SLICE_BUDGET_MS = 8;
/** An idle slice runs at the latest this long after it was asked for, even on a busy page. */
const IDLE_TIMEOUT_MS = 250;

const NO_BLOCKS: ReadonlySet<number> = new Set();

interface IdleDeadline {
  timeRemaining: () => number;
}

/** Runs `work` when the page is idle (on the next task where idle callbacks are missing); answers the cancel function. */
function whenIdle(work: (deadline: IdleDeadline) => void): () => void {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(work, { timeout: IDLE_TIMEOUT_MS });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(() => {
    const until = performance.now() + SLICE_BUDGET_MS;
    work({ timeRemaining: () => Math.max(0, until - performance.now()) });
  }, 0);
  return () => clearTimeout(id);
}

/** The indexes of the plain blocks in the container's visible part. */
export function visiblePlainBlocks(container: Element): number[] {
  const box = container.getBoundingClientRect();
  const inView: number[] = [];
  for (const element of container.querySelectorAll(`[${LINE_BLOCK_ATTRIBUTE}]`)) {
    const rect = element.getBoundingClientRect();
    if (rect.bottom < box.top || rect.top > box.bottom) continue;
    const index = Number(element.getAttribute(LINE_BLOCK_ATTRIBUTE));
    if (Number.isInteger(index)) inView.push(index);
  }
  return inView;
}

/** The block without line elements nearest to the anchor, the later one on a tie; null when every block has them. */
export function nearestUnlined(lined: ReadonlySet<number>, count: number, anchor: number): number | null {
  for (let distance = 0; distance < count; distance += 1) {
    const after = anchor + distance;
    if (after < count && !lined.has(after)) return after;
    const before = anchor - distance;
    if (before >= 0 && before < count && !lined.has(before)) return before;
  }
  return null;
}

interface LinedState {
  /** What the set belongs to (the body's lines); another key starts from no block. */
  key: unknown;
  blocks: ReadonlySet<number>;
}

function withBlocks(current: LinedState, key: unknown, indexes: Iterable<number>): LinedState {
  const base = current.key === key ? current.blocks : NO_BLOCKS;
  let next: Set<number> | null = null;
  for (const index of indexes) {
    if (!(next ?? base).has(index)) (next ??= new Set(base)).add(index);
  }
  if (next) return { key, blocks: next };
  return current.key === key ? current : { key, blocks: base };
}

/**
 * The blocks that show line elements. Nothing is lined until `active`; from
 * then on, for the same `key`, blocks are only ever added, so a line once
 * shown as an element stays one.
 */
export function useLinedBlocks(
  containerRef: RefObject<HTMLElement | null>,
  key: unknown,
  blockCount: number,
  active: boolean,
  /** Hears of the blocks lined because they were in view, before the first paint with their lines. */
  onLinedInView?: (blocks: readonly number[]) => void,
): ReadonlySet<number> {
  const [state, setState] = useState<LinedState>(() => ({ key, blocks: NO_BLOCKS }));
  const lined = state.key === key ? state.blocks : NO_BLOCKS;
  // Where the idle work starts and spreads from: the middle of the blocks that were in view.
  const anchor = useRef(0);
  const onInView = useRef(onLinedInView);
  useLayoutEffect(() => {
    onInView.current = onLinedInView;
  });

  // Before the first paint of the review: the blocks in view get their lines in the same frame.
  useLayoutEffect(() => {
    const container = containerRef.current;
    if (!active || !container) return;
    const inView = visiblePlainBlocks(container);
    if (inView.length === 0) return;
    anchor.current = inView[Math.floor(inView.length / 2)];
    setState((current) => withBlocks(current, key, inView));
    // An area without a height was never laid out: its blocks are not known to be in view.
    if (container.clientHeight > 0) onInView.current?.(inView);
  }, [containerRef, key, active]);

  const started = active || lined.size > 0;
  const finished = lined.size >= blockCount;
  useEffect(() => {
    if (!started || finished) return undefined;
    let stopped = false;
    let cancel = () => {};
    const slice = (deadline: IdleDeadline) => {
      const until = performance.now() + SLICE_BUDGET_MS;
      let added = false;
      // At least one block per slice, so a page that is never idle still gets there.
      do {
        added = false;
        flushSync(() =>
          setState((current) => {
            const next = nearestUnlined(current.key === key ? current.blocks : NO_BLOCKS, blockCount, anchor.current);
            if (next === null) return current;
            added = true;
            return withBlocks(current, key, [next]);
          }),
        );
      } while (added && !stopped && deadline.timeRemaining() > 1 && performance.now() < until);
      if (added && !stopped) cancel = whenIdle(slice);
    };
    cancel = whenIdle(slice);
    return () => {
      stopped = true;
      cancel();
    };
  }, [started, finished, key, blockCount]);

  return lined;
}
