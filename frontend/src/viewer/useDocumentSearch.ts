// The state of the in-document search, held by the document viewer.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { findCappedSearchMatches, SEARCH_MATCH_CAP, type SearchMatch } from './findSearchMatches';

/** How long the typed query must stay unchanged before the text is searched. */
export const SEARCH_SETTLE_MS = 120;

export interface DocumentSearchInput {
  documentId: string | null;
  text: string | null;
  /** The anonymized result is shown: the search closes and the key is left to the page. */
  resultShown: boolean;
  /** Detection has started (the document body is shown instead of the plain text). */
  detectionStarted: boolean;
  viewMode: 'original' | 'anonymized';
}

export interface DocumentSearch {
  isOpen: boolean;
  query: string;
  setQuery: (query: string) => void;
  caseSensitive: boolean;
  setCaseSensitive: (pressed: boolean) => void;
  wholeWord: boolean;
  setWholeWord: (pressed: boolean) => void;
  matches: readonly SearchMatch[];
  /** The text holds more matches than the cap; only the first are counted and painted. */
  capped: boolean;
  cap: number;
  currentIndex: number;
  next: () => void;
  previous: () => void;
  close: () => void;
  /** Open, and neither the result nor the placeholder preview hides the original text. */
  active: boolean;
  /** Open while the preview is shown after detection started. */
  disabled: boolean;
}

const NO_MATCHES: readonly SearchMatch[] = [];

export function useDocumentSearch({ documentId, text, resultShown, detectionStarted, viewMode }: DocumentSearchInput): DocumentSearch {
  const [isOpen, setOpen] = useState(false);
  const [query, setQuery] = useState('');
  const [settledQuery, setSettledQuery] = useState('');
  const [caseSensitive, setCaseSensitive] = useState(false);
  const [wholeWord, setWholeWord] = useState(false);
  const [currentIndex, setCurrentIndex] = useState(0);

  const close = useCallback(() => {
    setOpen(false);
    setQuery('');
    setSettledQuery('');
    setCurrentIndex(0);
  }, []);

  useEffect(() => {
    const timer = setTimeout(() => setSettledQuery(query), SEARCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [query]);

  // Another document: start over.
  useEffect(() => close, [documentId, close]);

  // The result hides the text: the bar closes and keeps its query.
  useEffect(() => {
    if (resultShown) setOpen(false);
  }, [resultShown]);

  const hasText = Boolean(text);
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || (event.key !== 'f' && event.key !== 'F')) return;
      if (!hasText || resultShown) return;
      event.preventDefault();
      setOpen(true);
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [hasText, resultShown]);

  const active = isOpen && !resultShown && (!detectionStarted || viewMode === 'original');
  const disabled = isOpen && detectionStarted && viewMode === 'anonymized';

  const { matches, capped } = useMemo(() => {
    if (!active || settledQuery === '' || !text) return { matches: NO_MATCHES, capped: false };
    return findCappedSearchMatches(text, settledQuery, { caseSensitive, wholeWord }, SEARCH_MATCH_CAP);
  }, [active, settledQuery, text, caseSensitive, wholeWord]);

  // Every new match list starts at the first match.
  useEffect(() => setCurrentIndex(0), [matches]);

  const count = matches.length;
  const next = useCallback(() => setCurrentIndex((index) => (count === 0 ? 0 : (index + 1) % count)), [count]);
  const previous = useCallback(() => setCurrentIndex((index) => (count === 0 ? 0 : (index - 1 + count) % count)), [count]);

  return {
    isOpen,
    query,
    setQuery,
    caseSensitive,
    setCaseSensitive,
    wholeWord,
    setWholeWord,
    matches,
    capped,
    cap: SEARCH_MATCH_CAP,
    currentIndex,
    next,
    previous,
    close,
    active,
    disabled,
  };
}
