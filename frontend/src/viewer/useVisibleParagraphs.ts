// Which lines lie within three container heights of the visible area. Only
// those lines get their marks; all others stay one plain text node each.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

export const PARAGRAPH_INDEX_ATTRIBUTE = 'data-paragraph-index';

/** The new set after the observer's entries, or the old set itself when nothing changed. */
export function nextVisibleSet(
  current: ReadonlySet<number>,
  entries: readonly Pick<IntersectionObserverEntry, 'target' | 'isIntersecting'>[],
): ReadonlySet<number> {
  let next: Set<number> | null = null;
  for (const entry of entries) {
    const raw = entry.target.getAttribute(PARAGRAPH_INDEX_ATTRIBUTE);
    const index = raw === null || raw.trim() === '' ? Number.NaN : Number(raw);
    if (Number.isNaN(index)) continue;
    const held = (next ?? current).has(index);
    if (entry.isIntersecting === held) continue;
    next ??= new Set(current);
    if (entry.isIntersecting) next.add(index);
    else next.delete(index);
  }
  return next ?? current;
}

export function useVisibleParagraphs(
  containerRef: RefObject<HTMLElement | null>,
  lineCount: number,
): {
  visible: ReadonlySet<number>;
  observe: (element: Element | null) => void;
  /** Counts lines known to be in view as near until the observer reports on them. */
  assumeNear: (indexes: Iterable<number>) => void;
} {
  const [visible, setVisible] = useState<ReadonlySet<number>>(() => new Set());
  const observerRef = useRef<IntersectionObserver | null>(null);

  useEffect(() => {
    const container = containerRef.current;
    if (!container || lineCount === 0 || typeof IntersectionObserver === 'undefined') return undefined;
    const observer = new IntersectionObserver(
      (entries) => setVisible((current) => nextVisibleSet(current, entries)),
      { root: container, rootMargin: '300% 0px', threshold: 0 },
    );
    observerRef.current = observer;
    for (const element of container.querySelectorAll(`[${PARAGRAPH_INDEX_ATTRIBUTE}]`)) observer.observe(element);
    return () => {
      observer.disconnect();
      if (observerRef.current === observer) observerRef.current = null;
    };
  }, [containerRef, lineCount]);

  const observe = useCallback((element: Element | null) => {
    if (element) observerRef.current?.observe(element);
  }, []);

  const assumeNear = useCallback((indexes: Iterable<number>) => {
    setVisible((current) => {
      let next: Set<number> | null = null;
      for (const index of indexes) {
        if (!(next ?? current).has(index)) (next ??= new Set(current)).add(index);
      }
      return next ?? current;
    });
  }, []);

  return { visible, observe, assumeNear };
}
