import type { TFunction } from 'i18next';

/** The text of each source code a detection names. */
export const SOURCE_LABEL_KEYS: Readonly<Record<string, string>> = {
  pattern: 'review.sourcePattern',
  ner: 'review.sourceNer',
  slm: 'review.sourceSlm',
  manual: 'review.sourceManual',
  rule: 'review.sourceRule',
};

type Translate = TFunction | ((key: string) => string);

/** The display text of a detection's comma-separated `source`: known codes translated, repeats dropped, joined by " · ". */
export function formatSources(source: string | null | undefined, translate: Translate): string {
  const texts: string[] = [];
  for (const part of (source ?? '').split(',')) {
    const code = part.trim();
    if (code === '') continue;
    const key = Object.hasOwn(SOURCE_LABEL_KEYS, code) ? SOURCE_LABEL_KEYS[code] : null;
    const text = key ? (translate as (key: string) => string)(key) : code;
    if (!texts.includes(text)) texts.push(text);
  }
  return texts.join(' · ');
}
