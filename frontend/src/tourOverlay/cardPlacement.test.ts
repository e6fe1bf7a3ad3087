import { describe, expect, it } from 'vitest';
import { cardWidth, dimRects, placeCard, spotlightOf, type Box } from './cardPlacement';

const box = (top: number, left: number, width: number, height: number): Box => ({ top, left, width, height });

describe('the card width', () => {
  it.each([
    [false, 500, 360],
    [false, 700, 360],
    [true, 700, 520],
    [true, 500, 468],
    [true, 552, 520],
  ])('wide %s in a window %i px wide: %i px', (wide, windowWidth, width) => {
    expect(cardWidth(wide, { width: windowWidth, height: 800 })).toBe(width);
  });
});

describe('placing the card', () => {
  const card = { width: 360, height: 200 };
  const big = { width: 1200, height: 800 };

  it.each([
    // name, spotlight, window, card, preferred side, expected corner
    ['centred without a spotlight', null, big, card, undefined, { top: 300, left: 420 }],
    ['centred, kept 16 px in when the card is larger than the window', null, { width: 300, height: 150 }, card, undefined, { top: 16, left: 16 }],
    ['below, centred under the spotlight', box(100, 400, 200, 40), big, card, 'bottom', { top: 154, left: 320 }],
    ['above', box(500, 400, 200, 40), big, card, 'top', { top: 286, left: 320 }],
    ['to the right, centred beside it', box(300, 100, 200, 100), big, card, 'right', { top: 250, left: 314 }],
    ['to the left', box(300, 800, 200, 100), big, card, 'left', { top: 250, left: 426 }],
    ['automatic: bottom first', box(100, 400, 200, 40), big, card, undefined, { top: 154, left: 320 }],
    ['a preferred right that does not fit falls back to bottom', box(300, 900, 100, 40), big, card, 'right', { top: 354, left: 770 }],
    ['near the right edge with bottom and top blocked: left', box(100, 1000, 180, 40), big, card, 'right', { top: 20, left: 626 }],
    ['a bottom that does not fit falls back to top', box(700, 400, 200, 60), big, card, 'bottom', { top: 486, left: 320 }],
    ['top and bottom blocked: right', box(150, 100, 100, 500), big, card, 'top', { top: 300, left: 214 }],
    ['only left fits', box(150, 800, 380, 500), big, card, 'bottom', { top: 300, left: 426 }],
    ['no side fits: centred', box(10, 10, 1180, 780), big, card, 'bottom', { top: 300, left: 420 }],
  ] as const)('%s', (_name, spotlight, window, size, preferred, expected) => {
    expect(placeCard(spotlight, size, window, preferred)).toEqual(expected);
  });

  it.each([
    // The export step (wide, below its anchor) in small windows: the card is as wide as the window allows.
    [700, 520, { top: 248, left: 90 }],
    [500, 468, { top: 248, left: 16 }],
  ])('a wide card in a window %i px wide is %i px and placed at %j', (windowWidth, width, corner) => {
    const window = { width: windowWidth, height: 900 };
    const size = { width: cardWidth(true, window), height: 400 };
    expect(size.width).toBe(width);
    const spotlight = spotlightOf(box(200, windowWidth / 2 - 100, 200, 28));
    expect(placeCard(spotlight, size, window, 'bottom')).toEqual(corner);
  });
});

describe('the dimmed areas', () => {
  const window = { width: 1000, height: 800 };

  it.each([
    ['the whole window without a spotlight', null, [box(0, 0, 1000, 800)]],
    [
      'four around a spotlight inside the window',
      box(100, 200, 300, 50),
      [box(0, 0, 1000, 100), box(150, 0, 1000, 650), box(100, 0, 200, 50), box(100, 500, 500, 50)],
    ],
    [
      'a spotlight over the top-left corner: clamped, empty areas dropped',
      box(-10, -10, 110, 60),
      [box(50, 0, 1000, 750), box(0, 100, 900, 50)],
    ],
    ['a spotlight beyond the window: the whole window', box(900, 1100, 50, 50), [box(0, 0, 1000, 800)]],
  ] as const)('%s', (_name, spotlight, rects) => {
    expect(dimRects(spotlight, window)).toEqual(rects);
  });

  it('grows the anchor by 6 px on every side for the spotlight', () => {
    expect(spotlightOf(box(100, 50, 20, 10))).toEqual(box(94, 44, 32, 22));
  });
});
