// Keeps a strip of the page from shrinking while something runs: the strip's
// height before the run is the least it takes until the run ends, so the
// content below it stays where it was while the strip's own content changes.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

export interface HeldHeight {
  /** The callback ref for the strip. */
  ref: (element: HTMLElement | null) => (() => void) | undefined;
  /** The least height (px) while holding: the strip's height when the hold began; undefined otherwise. */
  minHeight: number | undefined;
}

/** Holds the strip's height while `hold` is true. Heights come from resize observations, never from a forced layout. */
export function useHeldHeight(hold: boolean): HeldHeight {
  const [freeHeight, setFreeHeight] = useState<number | undefined>(undefined);
  const [heldHeight, setHeldHeight] = useState<number | undefined>(undefined);
  const [wasHolding, setWasHolding] = useState(hold);
  if (wasHolding !== hold) {
    setWasHolding(hold);
    setHeldHeight(hold ? freeHeight : undefined);
  }

  const holding = useRef(hold);
  useLayoutEffect(() => {
    holding.current = hold;
  }, [hold]);

  const ref = useCallback((element: HTMLElement | null) => {
    if (!element || typeof ResizeObserver === 'undefined') return undefined;
    const observer = new ResizeObserver((entries) => {
      // A held strip's height is its hold, not its content's: only a free strip is measured.
      if (holding.current) return;
      const entry = entries[entries.length - 1];
      setFreeHeight(entry.borderBoxSize?.[0]?.blockSize ?? entry.contentRect.height);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  return { ref, minHeight: hold ? heldHeight : undefined };
}
