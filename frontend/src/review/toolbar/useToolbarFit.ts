// Keeps the review toolbar inside its row: after every change of its width or
// of its content (a language, a count, a profile name), it tries the fit steps
// from the most room down and keeps the first at which nothing overflows.
import { useLayoutEffect, type RefObject } from 'react';
import { FIT_STEPS } from './toolbarWidth';

/** Marks the first fit step at which the row's content is no wider than the row; answers its index. */
export function fitRow(row: HTMLElement): number {
  for (let step = 0; step < FIT_STEPS.length - 1; step += 1) {
    row.dataset.fit = FIT_STEPS[step];
    if (row.scrollWidth <= row.clientWidth) return step;
  }
  row.dataset.fit = FIT_STEPS[FIT_STEPS.length - 1];
  return FIT_STEPS.length - 1;
}

export function useToolbarFit(ref: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const row = ref.current;
    if (!row) return;
    fitRow(row);
    let frame = 0;
    let width = row.clientWidth;
    // One measurement per frame, however many changes the frame brought.
    const refit = () => {
      if (frame) return;
      frame = requestAnimationFrame(() => {
        frame = 0;
        fitRow(row);
      });
    };
    const resizes = typeof ResizeObserver === 'function' ? new ResizeObserver(() => {
      // A wrap changes the height only: the width decides.
      if (row.clientWidth === width) return;
      width = row.clientWidth;
      refit();
    }) : null;
    resizes?.observe(row);
    const changes = new MutationObserver(refit);
    changes.observe(row, { subtree: true, childList: true, characterData: true });
    return () => {
      resizes?.disconnect();
      changes.disconnect();
      if (frame) cancelAnimationFrame(frame);
    };
  }, [ref]);
}
