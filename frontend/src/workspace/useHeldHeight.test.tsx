import { act, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useHeldHeight } from './useHeldHeight';

// A resize observer the test drives: `resize(h)` reports a new height to every observer.
let observers: { callback: ResizeObserverCallback; disconnected: boolean }[] = [];
function resize(height: number) {
  for (const observer of observers.filter((o) => !o.disconnected)) {
    observer.callback([{ borderBoxSize: [{ blockSize: height, inlineSize: 100 }], contentRect: { height } } as unknown as ResizeObserverEntry], {} as ResizeObserver);
  }
}

beforeEach(() => {
  observers = [];
  vi.stubGlobal(
    'ResizeObserver',
    class {
      private entry: { callback: ResizeObserverCallback; disconnected: boolean };
      constructor(callback: ResizeObserverCallback) {
        this.entry = { callback, disconnected: false };
        observers.push(this.entry);
      }
      observe() {}
      unobserve() {}
      disconnect() {
        this.entry.disconnected = true;
      }
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

function Strip({ hold, shown = true }: { hold: boolean; shown?: boolean }) {
  const { ref, minHeight } = useHeldHeight(hold);
  return shown ? <div ref={ref} data-testid="strip" data-min={minHeight ?? 'none'} /> : null;
}

const minOf = (container: HTMLElement) => container.querySelector('[data-testid="strip"]')?.getAttribute('data-min');

describe('useHeldHeight', () => {
  it('holds the height the strip had when the hold began, whatever the strip reports meanwhile, and lets go after', () => {
    const { container, rerender } = render(<Strip hold={false} />);
    act(() => resize(80));
    expect(minOf(container)).toBe('none');

    rerender(<Strip hold />);
    expect(minOf(container)).toBe('80');
    // The held strip's own reports (the progress strip is lower) change nothing.
    act(() => resize(49));
    expect(minOf(container)).toBe('80');

    rerender(<Strip hold={false} />);
    expect(minOf(container)).toBe('none');
    // The next hold takes the height the strip has by then.
    act(() => resize(60));
    rerender(<Strip hold />);
    expect(minOf(container)).toBe('60');
  });

  it('holds the most a strip reached during the hold, and starts the next hold from its last height', () => {
    // A first run: the strip was empty, then shows the progress strip, then nothing for one render.
    const { container, rerender } = render(<Strip hold={false} />);
    act(() => resize(0));
    rerender(<Strip hold />);
    expect(minOf(container)).toBe('0');
    act(() => resize(49));
    expect(minOf(container)).toBe('49');
    act(() => resize(0));
    expect(minOf(container)).toBe('49');

    // The review's strip is as high as the held one: the observer has nothing new to say after the hold.
    rerender(<Strip hold={false} />);
    act(() => resize(49));
    rerender(<Strip hold />);
    expect(minOf(container)).toBe('49');
  });

  it('holds nothing before the strip was ever measured, and stops observing a strip that goes', () => {
    const { container, rerender } = render(<Strip hold={false} shown={false} />);
    rerender(<Strip hold shown />);
    expect(minOf(container)).toBe('none');
    expect(observers.filter((o) => !o.disconnected)).toHaveLength(1);
    rerender(<Strip hold shown={false} />);
    expect(observers.filter((o) => !o.disconnected)).toHaveLength(0);
  });
});
