// The arithmetic of the before/after slider: where the divider stands and how
// much of the upper image shows.

export const SLIDER_START = 50;
export const SLIDER_KEY_STEP = 5;
export const SWEEP_DURATION_MS = 2400;
export const SWEEP_AMPLITUDE = 28;

const clampPercent = (value: number) => Math.min(100, Math.max(0, value));

/** The divider's position for a pointer at `pointerX`; null while the box has no width. */
export function positionAt(pointerX: number, box: { left: number; width: number }): number | null {
  if (box.width <= 0) return null;
  return clampPercent(((pointerX - box.left) / box.width) * 100);
}

export const stepped = (position: number, direction: -1 | 1): number => clampPercent(position + direction * SLIDER_KEY_STEP);

/** The auto sweep's position after `elapsedMs`, or null once the sweep is over (the divider then rests at the start). */
export function sweepAt(elapsedMs: number): number | null {
  const t = elapsedMs / SWEEP_DURATION_MS;
  if (t >= 1) return null;
  return SLIDER_START + SWEEP_AMPLITUDE * Math.sin(2 * Math.PI * t);
}

/** The styles that follow the position: the before image cut at p %, the divider and the handle centred on it. */
export function sliderGeometry(position: number) {
  return {
    beforeClip: `inset(0 ${100 - position}% 0 0)`,
    dividerLeft: `calc(${position}% - 1px)`,
    handleLeft: `calc(${position}% - 12px)`,
  };
}
