import { describe, expect, it } from 'vitest';
import { positionAt, sliderGeometry, stepped, sweepAt } from './sliderMath';

describe('the divider position', () => {
  it.each([
    [150, { left: 100, width: 200 }, 25],
    [100, { left: 100, width: 200 }, 0],
    [300, { left: 100, width: 200 }, 100],
    [40, { left: 100, width: 200 }, 0],
    [999, { left: 100, width: 200 }, 100],
    [150, { left: 100, width: 0 }, null],
  ])('pointer at %i over %j: %s', (x, box, position) => {
    expect(positionAt(x, box)).toBe(position);
  });

  it.each([
    [50, -1, 45],
    [50, 1, 55],
    [3, -1, 0],
    [98, 1, 100],
  ] as const)('%i moved by a key %i: %i', (from, direction, to) => {
    expect(stepped(from, direction)).toBe(to);
  });

  it.each([
    [0, 50],
    [600, 78],
    [1200, 50],
    [1800, 22],
    [2400, null],
    [5000, null],
  ])('the sweep after %i ms stands at %s', (elapsed, position) => {
    const at = sweepAt(elapsed);
    if (position === null) expect(at).toBeNull();
    else expect(at).toBeCloseTo(position, 6);
  });
});

describe('the clipping of the before image', () => {
  it.each([
    [50, 'inset(0 50% 0 0)', 'calc(50% - 1px)', 'calc(50% - 12px)'],
    [0, 'inset(0 100% 0 0)', 'calc(0% - 1px)', 'calc(0% - 12px)'],
    [100, 'inset(0 0% 0 0)', 'calc(100% - 1px)', 'calc(100% - 12px)'],
    [22.5, 'inset(0 77.5% 0 0)', 'calc(22.5% - 1px)', 'calc(22.5% - 12px)'],
  ])('at %s %%: cut %s, divider %s, handle %s', (position, beforeClip, dividerLeft, handleLeft) => {
    expect(sliderGeometry(position)).toEqual({ beforeClip, dividerLeft, handleLeft });
  });
});
