import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useBackgroundShown } from './useBackgroundShown';

describe('useBackgroundShown', () => {
  it('is on from the start with its condition, off at once, and on again only after a render of its own', () => {
    const seen: boolean[] = [];
    const { rerender } = renderHook(
      ({ on }) => {
        const shown = useBackgroundShown(on);
        seen.push(shown);
        return shown;
      },
      { initialProps: { on: true } },
    );
    expect(seen).toEqual([true]);
    act(() => rerender({ on: false }));
    expect(seen.at(-1)).toBe(false);
    seen.length = 0;
    act(() => rerender({ on: true }));
    // The render that turns the condition on still shows nothing; the next one does.
    expect([seen[0], seen.at(-1)]).toEqual([false, true]);
  });
});
