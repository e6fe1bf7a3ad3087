// Follows the box of the element the current tour step points at. Polling is
// how a step waits for a tab or a lazily loaded view to draw its anchor.
import { useEffect, useState } from 'react';
import type { Box } from './cardPlacement';

export const ANCHOR_POLL_MS = 150;
const MOVE_TOLERANCE = 0.5;

function measure(anchor: string | undefined): Box | null {
  if (!anchor) return null;
  const element = [...document.querySelectorAll<HTMLElement>('[data-tour]')].find((candidate) => candidate.dataset.tour === anchor);
  if (!element) return null;
  const { top, left, width, height } = element.getBoundingClientRect();
  if (width === 0 && height === 0) return null;
  return { top, left, width, height };
}

export function boxMoved(previous: Box | null, next: Box | null): boolean {
  if (previous === null || next === null) return previous !== next;
  return (['top', 'left', 'width', 'height'] as const).some((side) => Math.abs(previous[side] - next[side]) >= MOVE_TOLERANCE);
}

export function useAnchorRect(anchor: string | undefined): Box | null {
  const [box, setBox] = useState<Box | null>(() => measure(anchor));
  useEffect(() => {
    const update = () => setBox((previous) => {
      const next = measure(anchor);
      return boxMoved(previous, next) ? next : previous;
    });
    update();
    const timer = window.setInterval(update, ANCHOR_POLL_MS);
    window.addEventListener('resize', update);
    document.addEventListener('scroll', update, true);
    return () => {
      window.clearInterval(timer);
      window.removeEventListener('resize', update);
      document.removeEventListener('scroll', update, true);
    };
  }, [anchor]);
  return box;
}
