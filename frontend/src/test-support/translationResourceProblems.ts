// Consistency rules for the translation resources, written as a checker that
// answers readable problem lines so a failing test says what to fix.

type Tree = { [key: string]: unknown };

const PLURAL_SUFFIXES = ['_zero', '_one', '_two', '_few', '_many', '_other'] as const;
const MARKUP = /<\/?[a-z!][^>]*>|&(?:[a-z]+|#\d+|#x[0-9a-f]+);/i;
const PLACEHOLDER = /\{\{\s*([^}\s]+)\s*\}\}/g;

/** Flattens a resource tree into dotted key paths; non-text leaves are reported. */
function flatten(tree: Tree, language: string, problems: string[], prefix = ''): Map<string, string> {
  const texts = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') {
      texts.set(key, value);
    } else if (value !== null && typeof value === 'object' && !Array.isArray(value)) {
      for (const [childKey, text] of flatten(value as Tree, language, problems, key)) texts.set(childKey, text);
    } else {
      problems.push(`${language}: ${key} is not a text`);
    }
  }
  return texts;
}

function placeholders(text: string): Set<string> {
  return new Set(Array.from(text.matchAll(PLACEHOLDER), (match) => match[1]));
}

function pluralBase(key: string): { base: string; suffix: string } | null {
  const suffix = PLURAL_SUFFIXES.find((candidate) => key.endsWith(candidate));
  return suffix ? { base: key.slice(0, -suffix.length), suffix } : null;
}

function checkTexts(language: string, texts: Map<string, string>, problems: string[]): void {
  for (const [key, text] of texts) {
    if (text.trim() === '') problems.push(`${language}: ${key} is empty`);
    if (/[\r\n]/.test(text)) problems.push(`${language}: ${key} spans more than one line`);
    if (MARKUP.test(text)) problems.push(`${language}: ${key} contains markup`);

    const plural = pluralBase(key);
    if (!plural) continue;
    if (plural.suffix !== '_one' && plural.suffix !== '_other') {
      problems.push(`${language}: ${key} uses the plural suffix ${plural.suffix}; only _one and _other are used`);
      continue;
    }
    const partner = plural.base + (plural.suffix === '_one' ? '_other' : '_one');
    if (!texts.has(partner)) problems.push(`${language}: ${key} has no partner ${partner}`);
  }
}

/**
 * Problems of a set of translation resources, each keyed by language. The
 * reference language's key set and placeholders are what the others must match.
 */
export function findTranslationResourceProblems(
  resources: Record<string, unknown>,
  referenceLanguage = 'en',
): string[] {
  const problems: string[] = [];
  const flattened = new Map<string, Map<string, string>>();
  for (const [language, tree] of Object.entries(resources)) {
    if (tree === null || typeof tree !== 'object' || Array.isArray(tree)) {
      problems.push(`${language}: the resource is not an object of key groups`);
      continue;
    }
    const texts = flatten(tree as Tree, language, problems);
    checkTexts(language, texts, problems);
    flattened.set(language, texts);
  }

  const reference = flattened.get(referenceLanguage);
  if (!reference) return [...problems, `the reference language ${referenceLanguage} is missing`];

  for (const [language, texts] of flattened) {
    if (language === referenceLanguage) continue;
    for (const key of reference.keys()) {
      if (!texts.has(key)) problems.push(`${language}: lacks ${key}`);
    }
    for (const [key, text] of texts) {
      const referenceText = reference.get(key);
      if (referenceText === undefined) {
        problems.push(`${language}: has ${key}, which ${referenceLanguage} lacks`);
        continue;
      }
      const expected = placeholders(referenceText);
      const actual = placeholders(text);
      const unknown = [...actual].filter((name) => !expected.has(name));
      if (unknown.length > 0) {
        problems.push(`${language}: ${key} uses placeholders unknown in ${referenceLanguage}: ${unknown.join(', ')}`);
      }
      // A plural form may leave out the number ("Eine Seite"); every other text
      // must fill in all the values the reference text shows.
      const missing = [...expected].filter((name) => !actual.has(name));
      if (missing.length > 0 && !pluralBase(key)) {
        problems.push(`${language}: ${key} drops placeholders ${missing.join(', ')}`);
      }
    }
  }
  return problems;
}
