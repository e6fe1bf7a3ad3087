// Two images of the same page stacked, the upper one cut at a divider the
// user drags (pointer or arrow keys); it can sweep once by itself when shown.
import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent } from 'react';
import { positionAt, sliderGeometry, SLIDER_START, stepped, sweepAt } from './sliderMath';
import { prefersReducedMotion } from './useWindowSize';

export interface BeforeAfterSliderProps {
  before: { src: string; label: string };
  after: { src: string; label: string };
  handleLabel: string;
  /** The largest height of the images, as a CSS length. */
  maxHeight: string;
  autoSweep: boolean;
}

export function BeforeAfterSlider({ before, after, handleLabel, maxHeight, autoSweep }: BeforeAfterSliderProps) {
  const [position, setPosition] = useState(SLIDER_START);
  const touched = useRef(false);
  const box = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!autoSweep || prefersReducedMotion()) return;
    let frame = 0;
    const began = performance.now();
    const tick = (now: number) => {
      if (touched.current) return;
      const swept = sweepAt(now - began);
      setPosition(swept ?? SLIDER_START);
      if (swept !== null) frame = requestAnimationFrame(tick);
    };
    frame = requestAnimationFrame(tick);
    return () => cancelAnimationFrame(frame);
  }, [autoSweep]);

  const follow = (clientX: number) => {
    const element = box.current;
    if (!element) return;
    const next = positionAt(clientX, element.getBoundingClientRect());
    if (next !== null) setPosition(next);
  };

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    touched.current = true;
    event.currentTarget.setPointerCapture?.(event.pointerId);
    follow(event.clientX);
  };
  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    if (event.buttons !== 0) follow(event.clientX);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return;
    event.preventDefault();
    event.stopPropagation();
    event.nativeEvent.stopImmediatePropagation();
    touched.current = true;
    setPosition((current) => stepped(current, event.key === 'ArrowLeft' ? -1 : 1));
  };

  const geometry = sliderGeometry(position);
  return (
    <div
      ref={box}
      role="slider"
      aria-label={handleLabel}
      aria-valuemin={0}
      aria-valuemax={100}
      aria-valuenow={Math.round(position)}
      tabIndex={0}
      data-tour-slider=""
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onKeyDown={onKeyDown}
      className="relative inline-block cursor-ew-resize touch-none select-none overflow-hidden rounded border bg-white"
    >
      <img src={after.src} alt={after.label} draggable={false} style={{ maxHeight, width: 'auto' }} className="block" />
      <img
        src={before.src}
        alt={before.label}
        draggable={false}
        style={{ clipPath: geometry.beforeClip }}
        className="absolute inset-0 h-full w-full"
      />
      <div className="absolute inset-y-0 w-0.5 bg-primary" style={{ left: geometry.dividerLeft }} />
      <div
        className="absolute top-1/2 flex size-6 -translate-y-1/2 items-center justify-center rounded-full bg-primary text-primary-foreground shadow"
        style={{ left: geometry.handleLeft }}
      >
        <ChevronLeft className="size-3" aria-hidden />
        <ChevronRight className="-ml-1 size-3" aria-hidden />
      </div>
      <span className="absolute left-1 top-1 rounded bg-background/90 px-1.5 py-0.5 text-[10px] font-medium">{before.label}</span>
      <span className="absolute right-1 top-1 rounded bg-background/90 px-1.5 py-0.5 text-[10px] font-medium">{after.label}</span>
    </div>
  );
}
