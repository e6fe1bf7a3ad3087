// The whole text in one block, before detection started; it paints the search matches itself.
import { useCallback, useRef } from 'react';
import type { SearchMatch } from './findSearchMatches';
import { useSearchHighlights } from './useSearchHighlights';

export interface PlainDocumentBodyProps {
  text: string;
  matches: readonly SearchMatch[];
  currentIndex: number;
  searchEnabled: boolean;
}

export function PlainDocumentBody({ text, matches, currentIndex, searchEnabled }: PlainDocumentBodyProps) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const blockRef = useRef<HTMLPreElement>(null);
  const locate = useCallback(() => (blockRef.current ? { element: blockRef.current, base: 0 } : null), []);
  useSearchHighlights({
    containerRef: scrollRef,
    matches,
    currentMatchIndex: currentIndex,
    locate,
    enabled: searchEnabled,
    name: 'veskor-search-idle',
  });
  return (
    <div ref={scrollRef} data-testid="document-scroll" className="min-h-0 flex-1 overflow-y-auto">
      <pre ref={blockRef} className="mx-auto w-full max-w-3xl px-6 py-6 font-mono text-sm break-words whitespace-pre-wrap">
        {text}
      </pre>
    </div>
  );
}
