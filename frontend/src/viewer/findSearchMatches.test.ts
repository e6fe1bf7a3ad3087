import { describe, expect, it } from 'vitest';
import { escapeSearchQuery, findCappedSearchMatches, findSearchMatches, type SearchOptions } from './findSearchMatches';

const plain: SearchOptions = { caseSensitive: false, wholeWord: false };

describe('findSearchMatches', () => {
  it.each([
    { name: 'empty query', text: 'abc', query: '', options: plain, matches: [] },
    { name: 'any mix of case without match case', text: 'Anna ANNA anna', query: 'anna', options: plain, matches: [[0, 4], [5, 9], [10, 14]] },
    { name: 'only exact case with match case', text: 'Anna ANNA anna', query: 'anna', options: { caseSensitive: true, wholeWord: false }, matches: [[10, 14]] },
    { name: 'a dot matches only a dot', text: 'a.b axb', query: 'a.b', options: plain, matches: [[0, 3]] },
    { name: 'a star and brackets are literal', text: 'x*[1] x1', query: '*[1]', options: plain, matches: [[1, 5]] },
    { name: 'backslash, caret, dollar, braces, bar', text: 'q\\^${}|q', query: '\\^${}|', options: plain, matches: [[1, 7]] },
    { name: 'non-overlapping: two of three letters', text: 'aaa', query: 'aa', options: plain, matches: [[0, 2]] },
    { name: 'whole word drops a letter neighbour', text: 'Bern Berne xBern', query: 'bern', options: { caseSensitive: false, wholeWord: true }, matches: [[0, 4]] },
    { name: 'whole word drops digit and underscore neighbours', text: 'id1 _id id id', query: 'id', options: { caseSensitive: false, wholeWord: true }, matches: [[8, 10], [11, 13]] },
    { name: 'whole word treats umlauts as letters', text: 'Müller Mülleräcker', query: 'müller', options: { caseSensitive: false, wholeWord: true }, matches: [[0, 6]] },
    { name: 'accents are not folded', text: 'café cafe', query: 'cafe', options: plain, matches: [[5, 9]] },
    { name: 'offsets after an emoji are UTF-16 code units', text: '😀 Anna', query: 'anna', options: plain, matches: [[3, 7]] },
  ])('$name', ({ text, query, options, matches }) => {
    expect(findSearchMatches(text, query, options)).toEqual(matches);
  });

  it('escapes every regular-expression character', () => {
    expect(escapeSearchQuery('.*+?^${}()|[]\\')).toBe('\\.\\*\\+\\?\\^\\$\\{\\}\\(\\)\\|\\[\\]\\\\');
  });
});

describe('the match cap', () => {
  const long = 'e'.repeat(5000);

  it.each([
    { name: 'below the cap', text: 'e e e', cap: 10, count: 3, capped: false },
    { name: 'exactly the cap is not capped', text: 'e e e', cap: 3, count: 3, capped: false },
    { name: 'a one-letter query on a long text stops at the cap', text: long, cap: 1000, count: 1000, capped: true },
  ])('$name', ({ text, cap, count, capped }) => {
    const result = findCappedSearchMatches(text, 'e', plain, cap);
    expect(result.matches).toHaveLength(count);
    expect(result.capped).toBe(capped);
  });

  it('keeps the first matches in text order when capped', () => {
    expect(findCappedSearchMatches('a a a a', 'a', plain, 2).matches).toEqual([
      [0, 1],
      [2, 3],
    ]);
  });
});
