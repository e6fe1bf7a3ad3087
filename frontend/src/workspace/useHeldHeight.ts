// Keeps a strip of the page from shrinking while something runs: the strip's
// height before the run is the least it takes until the run ends, and it only
// grows meanwhile, so the content below it stays where it was while the
// strip's own content changes.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

export interface HeldHeight {
  /** The callback ref for the strip. */
  ref: (element: HTMLElement | null) => (() => void) | undefined;
  /** The least height (px) while holding; undefined otherwise. */
  minHeight: number | undefined;
}

/**
 * Holds the strip's height while `hold` is true: the height it had when the
 * hold began, or the most it has reached since. Heights come from resize
 * observations, never from a forced layout.
 */
export function useHeldHeight(hold: boolean): HeldHeight {
  // The strip's height as last observed, held or not: after a hold ends, the
  // observer reports again only when the height changes.
  const [observed, setObserved] = useState<number | undefined>(undefined);
  const [heldHeight, setHeldHeight] = useState<number | undefined>(undefined);
  const [wasHolding, setWasHolding] = useState(hold);
  if (wasHolding !== hold) {
    setWasHolding(hold);
    setHeldHeight(hold ? observed : undefined);
  }

  const holding = useRef(hold);
  useLayoutEffect(() => {
    holding.current = hold;
  }, [hold]);

  const ref = useCallback((element: HTMLElement | null) => {
    if (!element || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver((entries) => {
      const entry = entries[entries.length - 1];
      const height = entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height;
      setObserved(height);
      // Content that grows during the hold (the progress strip after an empty one) is held too.
      if (holding.current) setHeldHeight((held) => Math.max(held ?? 0, height));
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return { ref, minHeight: hold ? heldHeight : undefined };
}
