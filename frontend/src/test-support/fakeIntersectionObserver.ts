import { vi } from 'vitest';

/**
 * An IntersectionObserver for jsdom that reports elements as intersecting when
 * `isIntersecting(element)` says so; `reportAll` re-reports every observed element.
 */
export function installFakeIntersectionObserver(isIntersecting: (element: Element) => boolean = () => true) {
  const observers = new Set<FakeObserver>();

  class FakeObserver {
    readonly elements = new Set<Element>();
    readonly options: IntersectionObserverInit | undefined;
    private readonly callback: IntersectionObserverCallback;

    constructor(callback: IntersectionObserverCallback, options?: IntersectionObserverInit) {
      this.callback = callback;
      this.options = options;
      observers.add(this);
    }

    observe(element: Element) {
      this.elements.add(element);
      queueMicrotask(() => this.report([element]));
    }

    unobserve(element: Element) {
      this.elements.delete(element);
    }

    disconnect() {
      this.elements.clear();
      observers.delete(this);
    }

    takeRecords() {
      return [];
    }

    report(elements: Iterable<Element>) {
      const entries = [...elements]
        .filter((element) => this.elements.has(element))
        .map((target) => ({ target, isIntersecting: isIntersecting(target) }) as IntersectionObserverEntry);
      if (entries.length > 0) this.callback(entries, this as unknown as IntersectionObserver);
    }
  }

  vi.stubGlobal('IntersectionObserver', FakeObserver);
  return {
    observers,
    reportAll: () => {
      for (const observer of observers) observer.report(observer.elements);
    },
  };
}
