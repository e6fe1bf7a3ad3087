// Where the tour's card and its dimmed areas go, from the spotlighted box and
// the window's size.
import type { CardSide } from '../tour/tourSteps';

export interface Box {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface WindowSize {
  width: number;
  height: number;
}

export const CARD_WIDTH = 360;
export const WIDE_CARD_WIDTH = 520;
export const SPOTLIGHT_MARGIN = 6;
export const CARD_GAP = 14;
export const WINDOW_MARGIN = 16;
export const INITIAL_CARD_HEIGHT = 220;

export const cardWidth = (wide: boolean, window: WindowSize): number =>
  wide ? Math.min(WIDE_CARD_WIDTH, window.width - 2 * WINDOW_MARGIN) : CARD_WIDTH;

/** The anchor's box grown by the spotlight margin on every side. */
export const spotlightOf = (anchor: Box): Box => ({
  top: anchor.top - SPOTLIGHT_MARGIN,
  left: anchor.left - SPOTLIGHT_MARGIN,
  width: anchor.width + 2 * SPOTLIGHT_MARGIN,
  height: anchor.height + 2 * SPOTLIGHT_MARGIN,
});

/** The dimmed rectangles around the spotlight: the whole window without one, else up to four around it. */
export function dimRects(spotlight: Box | null, window: WindowSize): Box[] {
  if (!spotlight) return [{ top: 0, left: 0, width: window.width, height: window.height }];
  const clamp = (value: number, limit: number) => Math.min(Math.max(value, 0), limit);
  const top = clamp(spotlight.top, window.height);
  const bottom = clamp(spotlight.top + spotlight.height, window.height);
  const left = clamp(spotlight.left, window.width);
  const right = clamp(spotlight.left + spotlight.width, window.width);
  return [
    { top: 0, left: 0, width: window.width, height: top },
    { top: bottom, left: 0, width: window.width, height: window.height - bottom },
    { top, left: 0, width: left, height: bottom - top },
    { top, left: right, width: window.width - right, height: bottom - top },
  ].filter((rect) => rect.width > 0 && rect.height > 0);
}

const AUTOMATIC_ORDER: readonly CardSide[] = ['bottom', 'top', 'right', 'left'];

function positionOn(side: CardSide, s: Box, width: number, height: number): { top: number; left: number } {
  const besideTop = s.top + s.height / 2 - height / 2;
  const belowLeft = s.left + s.width / 2 - width / 2;
  switch (side) {
    case 'bottom':
      return { top: s.top + s.height + CARD_GAP, left: belowLeft };
    case 'top':
      return { top: s.top - CARD_GAP - height, left: belowLeft };
    case 'right':
      return { top: besideTop, left: s.left + s.width + CARD_GAP };
    case 'left':
      return { top: besideTop, left: s.left - CARD_GAP - width };
  }
}

/** The card's top-left corner: the preferred side when it fits, then bottom, top, right, left, else centred. */
export function placeCard(
  spotlight: Box | null,
  card: { width: number; height: number },
  window: WindowSize,
  preferred?: CardSide,
): { top: number; left: number } {
  const centred = {
    top: Math.max(WINDOW_MARGIN, (window.height - card.height) / 2),
    left: Math.max(WINDOW_MARGIN, (window.width - card.width) / 2),
  };
  if (!spotlight) return centred;
  const sides = preferred ? [preferred, ...AUTOMATIC_ORDER.filter((side) => side !== preferred)] : AUTOMATIC_ORDER;
  for (const side of sides) {
    const position = positionOn(side, spotlight, card.width, card.height);
    const fits =
      position.top >= WINDOW_MARGIN &&
      position.left >= WINDOW_MARGIN &&
      position.top + card.height <= window.height - WINDOW_MARGIN &&
      position.left + card.width <= window.width - WINDOW_MARGIN;
    if (fits) return position;
  }
  return centred;
}
