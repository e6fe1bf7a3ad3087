// Literal search in the document text. Offsets are UTF-16 code units, end exclusive.

export type SearchMatch = [start: number, end: number];

export interface SearchOptions {
  caseSensitive: boolean;
  wholeWord: boolean;
}

/**
 * The most matches the viewer highlights. A one-letter query on a long
 * document would otherwise make tens of thousands of ranges and stall the page.
 */
export const SEARCH_MATCH_CAP = 1000;

const SPECIAL_CHARACTERS = /[.*+?^${}()|[\]\\]/g;
const WORD_UNIT = /^[\p{L}\p{N}_]$/u;

/** The query with every regular-expression character escaped, so it matches literally. */
export function escapeSearchQuery(query: string): string {
  return query.replace(SPECIAL_CHARACTERS, '\\$&');
}

function isWordUnit(text: string, index: number): boolean {
  if (index < 0 || index >= text.length) return false;
  return WORD_UNIT.test(text[index]);
}

/**
 * The non-overlapping matches of the query in text order, at most `limit` of
 * them. With `wholeWord`, a match touching a letter, digit or "_" is dropped.
 */
export function findSearchMatches(
  text: string,
  query: string,
  { caseSensitive, wholeWord }: SearchOptions,
  limit: number = Number.POSITIVE_INFINITY,
): SearchMatch[] {
  if (query === '' || limit <= 0) return [];
  let pattern: RegExp;
  try {
    pattern = new RegExp(escapeSearchQuery(query), caseSensitive ? 'gu' : 'giu');
  } catch {
    return [];
  }
  const matches: SearchMatch[] = [];
  for (let found = pattern.exec(text); found !== null; found = pattern.exec(text)) {
    const start = found.index;
    const end = start + found[0].length;
    if (end === start) {
      pattern.lastIndex += 1;
      continue;
    }
    if (wholeWord && (isWordUnit(text, start - 1) || isWordUnit(text, end))) continue;
    matches.push([start, end]);
    if (matches.length >= limit) break;
  }
  return matches;
}

export interface CappedSearch {
  matches: SearchMatch[];
  /** True when the text holds more matches than were kept. */
  capped: boolean;
}

/** The first `cap` matches and whether there are more. */
export function findCappedSearchMatches(
  text: string,
  query: string,
  options: SearchOptions,
  cap: number = SEARCH_MATCH_CAP,
): CappedSearch {
  const matches = findSearchMatches(text, query, options, cap + 1);
  if (matches.length <= cap) return { matches, capped: false };
  return { matches: matches.slice(0, cap), capped: true };
}
