// The guided tour drawn over the running interface: the dimmed window, the
// spotlight on the current step's anchor, the card beside it, and the
// keyboard (Escape ends, arrows move, Tab stays inside the card or lightbox).
import { useEffect, useLayoutEffect, useRef, useState } from 'react';
import { useTourStore } from '../stores/tourStore';
import { TOUR_STEPS } from '../tour/tourSteps';
import { cardWidth, dimRects, INITIAL_CARD_HEIGHT, placeCard, spotlightOf } from './cardPlacement';
import { nextFocusTarget } from './focusTrap';
import { LIGHTBOX_TRAP } from './PaperIllustration';
import { TourCard } from './TourCard';
import { useAnchorRect } from './useAnchorRect';
import { prefersReducedMotion, useWindowSize } from './useWindowSize';

const HEIGHT_TOLERANCE = 0.5;

/** Remembers what had focus when the tour started and gives focus back when it ends. */
function useFocusReturn(running: boolean): void {
  useEffect(() => {
    if (!running) return;
    const before = document.activeElement;
    return () => {
      if (before instanceof HTMLElement && before.isConnected) before.focus();
    };
  }, [running]);
}

/** Measures the card's height whenever its size changes. */
function useCardHeight(card: React.RefObject<HTMLDivElement | null>, running: boolean): number {
  const [height, setHeight] = useState(INITIAL_CARD_HEIGHT);
  useLayoutEffect(() => {
    const element = card.current;
    if (!running || !element) return;
    const take = () => {
      const measured = element.getBoundingClientRect().height;
      if (measured > 0) setHeight((previous) => (Math.abs(previous - measured) >= HEIGHT_TOLERANCE ? measured : previous));
    };
    take();
    if (typeof ResizeObserver !== 'function') return;
    const observer = new ResizeObserver(take);
    observer.observe(element);
    return () => observer.disconnect();
  }, [card, running]);
  return height;
}

export function TourOverlay() {
  const running = useTourStore((state) => state.running);
  const index = useTourStore((state) => state.index);
  const busy = useTourStore((state) => state.busy);
  const step = running ? TOUR_STEPS[index] : undefined;
  const anchor = useAnchorRect(step?.anchor);
  const windowSize = useWindowSize();
  const card = useRef<HTMLDivElement>(null);
  const cardHeight = useCardHeight(card, running);
  const [reducedMotion] = useState(prefersReducedMotion);
  useFocusReturn(running);

  useEffect(() => {
    if (running) card.current?.focus();
  }, [running, index]);

  useEffect(() => {
    if (!running) return;
    const onKey = (event: KeyboardEvent) => {
      const tour = useTourStore.getState();
      const current = TOUR_STEPS[tour.index];
      if (event.key === 'Escape') {
        event.preventDefault();
        tour.finish();
      } else if (event.key === 'Tab') {
        event.preventDefault();
        const container = document.querySelector<HTMLElement>(`[data-tour-trap="${LIGHTBOX_TRAP}"]`) ?? card.current;
        container && nextFocusTarget(container, document.activeElement, event.shiftKey).focus();
      } else if (event.key === 'ArrowRight') {
        event.preventDefault();
        if (tour.busy) return;
        if (current.action) tour.runAction();
        else tour.next();
      } else if (event.key === 'ArrowLeft') {
        event.preventDefault();
        if (!tour.busy) tour.back();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [running]);

  if (!step) return null;
  const tour = useTourStore.getState();
  const spotlight = anchor ? spotlightOf(anchor) : null;
  const width = cardWidth(step.wide === true, windowSize);
  const position = placeCard(spotlight, { width, height: cardHeight }, windowSize, step.placement);
  const transition = reducedMotion ? undefined : 'all 0.2s ease';

  return (
    <div className="fixed inset-0 z-[120]" data-tour-overlay="">
      {dimRects(spotlight, windowSize).map((rect, n) => (
        <div key={n} className="absolute bg-background/75 backdrop-blur-[1px]" style={rect} />
      ))}
      {spotlight && (
        <div
          aria-hidden
          className="pointer-events-none absolute rounded-md border-2 border-primary"
          style={{ ...spotlight, transition }}
        />
      )}
      <TourCard
        ref={card}
        index={index}
        busy={busy}
        reducedMotion={reducedMotion}
        style={{ top: position.top, left: position.left, width }}
        onPrimary={() => (step.action ? tour.runAction() : tour.next())}
        onBack={tour.back}
        onSkipChapter={tour.skipChapter}
        onSkip={tour.finish}
      />
    </div>
  );
}
