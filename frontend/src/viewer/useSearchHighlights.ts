// Paints the search matches with CSS custom highlights; where those are
// missing, the current match becomes the window's selection instead.
import { useEffect, type RefObject } from 'react';
import type { SearchMatch } from './findSearchMatches';
import { rangeOfMatch, scrollPositionIntoView, type SearchLocator } from './searchRanges';

export interface SearchHighlightOptions {
  containerRef: RefObject<HTMLElement | null>;
  matches: readonly SearchMatch[];
  currentMatchIndex: number;
  locate: SearchLocator;
  enabled: boolean;
  layoutVersion?: unknown;
  name?: string;
}

interface HighlightRegistry {
  set: (name: string, highlight: unknown) => void;
  delete: (name: string) => void;
}
type HighlightConstructor = new (...ranges: Range[]) => unknown;

/** The page's highlight registry and constructor, or null where custom highlights are missing. */
export function customHighlightSupport(): { registry: HighlightRegistry; Highlight: HighlightConstructor } | null {
  const registry = (globalThis.CSS as { highlights?: HighlightRegistry } | undefined)?.highlights;
  const Highlight = (globalThis as { Highlight?: HighlightConstructor }).Highlight;
  return registry && Highlight ? { registry, Highlight } : null;
}

export function useSearchHighlights({
  containerRef,
  matches,
  currentMatchIndex,
  locate,
  enabled,
  layoutVersion,
  name = 'veskor-search',
}: SearchHighlightOptions): void {
  const currentName = `${name}-current`;

  useEffect(() => {
    const support = customHighlightSupport();
    const container = containerRef.current;
    if (!enabled || matches.length === 0 || !container) {
      support?.registry.delete(name);
      support?.registry.delete(currentName);
      return undefined;
    }
    if (support) {
      const others: Range[] = [];
      let current: Range | null = null;
      matches.forEach((match, index) => {
        const range = rangeOfMatch(match, locate);
        if (!range) return;
        if (index === currentMatchIndex) current = range;
        else others.push(range);
      });
      support.registry.set(name, new support.Highlight(...others));
      support.registry.set(currentName, current ? new support.Highlight(current) : new support.Highlight());
      return () => {
        support.registry.delete(name);
        support.registry.delete(currentName);
      };
    }
    const match = matches[currentMatchIndex];
    const range = match ? rangeOfMatch(match, locate) : null;
    const selection = window.getSelection();
    if (range && selection) {
      selection.removeAllRanges();
      selection.addRange(range);
    }
    return () => window.getSelection()?.removeAllRanges();
    // layoutVersion: a line's text nodes are replaced when it switches between plain and marked rendering.
  }, [containerRef, matches, currentMatchIndex, locate, enabled, layoutVersion, name, currentName]);

  useEffect(() => {
    if (!enabled || matches.length === 0) return;
    const match = matches[currentMatchIndex];
    if (!match) return;
    const scroller = containerRef.current;
    if (scroller) scrollPositionIntoView(scroller, match, locate);
    // Deliberately not on layoutVersion: scrolling must not repeat when lines re-render.
  }, [matches, currentMatchIndex, locate, enabled]);
}
