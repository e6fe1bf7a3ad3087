import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import { useRef } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import '../i18n/i18n';
import { i18n } from '../i18n/i18n';
import { SEARCH_MATCH_CAP } from './findSearchMatches';
import { SearchBar, type SearchBarProps } from './SearchBar';
import { SEARCH_SETTLE_MS, useDocumentSearch, type DocumentSearchInput } from './useDocumentSearch';
import { useSearchHighlights } from './useSearchHighlights';

beforeEach(async () => {
  await i18n.changeLanguage('en');
});

function renderBar(props: Partial<SearchBarProps>) {
  const handlers = { onNext: vi.fn(), onPrev: vi.fn(), onClose: vi.fn(), onQueryChange: vi.fn(), onToggleCase: vi.fn(), onToggleWholeWord: vi.fn() };
  render(<SearchBar query="anna" caseSensitive={false} wholeWord={false} matchCount={3} currentIndex={0} {...handlers} {...props} />);
  return handlers;
}

describe('SearchBar status', () => {
  it.each([
    { name: 'empty input', props: { query: '', matchCount: 0 }, status: '' },
    { name: 'no matches', props: { matchCount: 0 }, status: 'No results' },
    { name: 'current of total', props: { matchCount: 3, currentIndex: 1 }, status: '2 / 3' },
    { name: 'capped', props: { matchCount: SEARCH_MATCH_CAP, currentIndex: 0, capped: true }, status: `1 / ${SEARCH_MATCH_CAP}+ (first ${SEARCH_MATCH_CAP} shown)` },
    { name: 'disabled reason wins', props: { disabledReason: 'Search is available in the original view' }, status: 'Search is available in the original view' },
  ])('$name', ({ props, status }) => {
    renderBar(props);
    expect(document.querySelector('[aria-live]')?.textContent).toBe(status);
  });

  it('disables every control but close while a reason is given', () => {
    renderBar({ disabledReason: 'Search is available in the original view' });
    const disabled = screen.getAllByRole('button').map((button) => [button.getAttribute('aria-label'), (button as HTMLButtonElement).disabled]);
    expect(disabled).toEqual([
      ['Match case', true],
      ['Whole word', true],
      ['Previous match', true],
      ['Next match', true],
      ['Close search', false],
    ]);
    expect((screen.getByRole('textbox') as HTMLInputElement).disabled).toBe(true);
  });

  it.each([
    { key: 'Enter', shiftKey: false, handler: 'onNext' },
    { key: 'Enter', shiftKey: true, handler: 'onPrev' },
    { key: 'Escape', shiftKey: false, handler: 'onClose' },
  ] as const)('$key (shift $shiftKey) calls $handler', ({ key, shiftKey, handler }) => {
    const handlers = renderBar({});
    fireEvent.keyDown(screen.getByRole('textbox'), { key, shiftKey });
    expect(handlers[handler]).toHaveBeenCalledTimes(1);
  });
});

describe('useDocumentSearch', () => {
  const base: DocumentSearchInput = { documentId: 'doc', text: 'ab ab ab', resultShown: false, detectionStarted: false, viewMode: 'original' };

  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  const pressCtrlF = () => {
    const event = new KeyboardEvent('keydown', { key: 'f', ctrlKey: true, cancelable: true });
    act(() => {
      window.dispatchEvent(event);
    });
    return event.defaultPrevented;
  };

  it.each([
    { name: 'with text', input: {}, opens: true },
    { name: 'without text', input: { text: '' }, opens: false },
    { name: 'while the result is shown', input: { resultShown: true }, opens: false },
  ])('Ctrl+F $name opens: $opens', ({ input, opens }) => {
    const { result } = renderHook(() => useDocumentSearch({ ...base, ...input }));
    expect(pressCtrlF()).toBe(opens);
    expect(result.current.isOpen).toBe(opens);
  });

  it('searches the settled query and wraps next and previous', () => {
    const { result } = renderHook(() => useDocumentSearch(base));
    pressCtrlF();
    act(() => result.current.setQuery('ab'));
    expect(result.current.matches).toEqual([]);
    act(() => vi.advanceTimersByTime(SEARCH_SETTLE_MS));
    expect(result.current.matches).toEqual([[0, 2], [3, 5], [6, 8]]);
    act(() => result.current.previous());
    expect(result.current.currentIndex).toBe(2);
    act(() => result.current.next());
    expect(result.current.currentIndex).toBe(0);
  });

  it('finds nothing and names the reason while the preview is shown after detection', () => {
    const { result, rerender } = renderHook((input: DocumentSearchInput) => useDocumentSearch(input), { initialProps: { ...base, detectionStarted: true } });
    pressCtrlF();
    act(() => result.current.setQuery('ab'));
    act(() => vi.advanceTimersByTime(SEARCH_SETTLE_MS));
    expect(result.current.matches).toHaveLength(3);
    rerender({ ...base, detectionStarted: true, viewMode: 'anonymized' });
    expect([result.current.matches.length, result.current.disabled, result.current.active]).toEqual([0, true, false]);
  });

  it('caps a one-letter query on a long text and says so', () => {
    const text = 'a '.repeat(SEARCH_MATCH_CAP * 3);
    const { result } = renderHook(() => useDocumentSearch({ ...base, text }));
    pressCtrlF();
    act(() => result.current.setQuery('a'));
    act(() => vi.advanceTimersByTime(SEARCH_SETTLE_MS));
    expect([result.current.matches.length, result.current.capped]).toEqual([SEARCH_MATCH_CAP, true]);
  });

  it('closes and empties the query when the document changes', () => {
    const { result, rerender } = renderHook((input: DocumentSearchInput) => useDocumentSearch(input), { initialProps: base });
    pressCtrlF();
    act(() => result.current.setQuery('ab'));
    rerender({ ...base, documentId: 'other' });
    expect([result.current.isOpen, result.current.query]).toEqual([false, '']);
  });
});

describe('useSearchHighlights', () => {
  function Painted({ matches, current }: { matches: [number, number][]; current: number }) {
    const ref = useRef<HTMLDivElement>(null);
    const block = useRef<HTMLPreElement>(null);
    useSearchHighlights({
      containerRef: ref,
      matches,
      currentMatchIndex: current,
      locate: () => (block.current ? { element: block.current, base: 0 } : null),
      enabled: true,
      name: 'veskor-search-idle',
    });
    return (
      <div ref={ref}>
        <pre ref={block}>
          one <b>two</b> one
        </pre>
      </div>
    );
  }

  it('registers the matches and the current one under their names', () => {
    const registry = new Map<string, { ranges: Range[] }>();
    vi.stubGlobal('CSS', { highlights: registry });
    vi.stubGlobal('Highlight', class { ranges: Range[]; constructor(...ranges: Range[]) { this.ranges = ranges; } });
    const { unmount } = render(<Painted matches={[[0, 3], [4, 7], [8, 11]]} current={1} />);
    const texts = (name: string) => registry.get(name)?.ranges.map((range) => range.toString());
    expect([texts('veskor-search-idle'), texts('veskor-search-idle-current')]).toEqual([['one', 'one'], ['two']]);
    unmount();
    expect(registry.size).toBe(0);
  });

  it('selects the current match where custom highlights are missing', () => {
    vi.stubGlobal('CSS', {});
    const { rerender } = render(<Painted matches={[[0, 3], [4, 7]]} current={0} />);
    expect(window.getSelection()?.toString()).toBe('one');
    rerender(<Painted matches={[[0, 3], [4, 7]]} current={1} />);
    expect(window.getSelection()?.toString()).toBe('two');
  });
});
