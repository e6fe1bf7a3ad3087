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

  it('holds nothing for a strip never measured, and measures a strip that appears later', () => {
    const { container, rerender } = render(<Strip hold={false} shown={false} />);
    rerender(<Strip hold shown />);
    expect(minOf(container)).toBe('none');
    rerender(<Strip hold={false} shown />);
    act(() => resize(49));
    rerender(<Strip hold shown />);
    expect(minOf(container)).toBe('49');
  });
});
