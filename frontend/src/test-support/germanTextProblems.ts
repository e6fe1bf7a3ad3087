// Checks the German texts for what a German reader trips over: English terms
// that have a plain German word, and the informal address (the interface
// addresses the user as "Sie").

type Tree = { [key: string]: unknown };

/** English terms with a German word the texts use instead. */
const ENGLISH_TERMS = ['PII', 'LLM', 'Backend', 'Frontend', 'Download', 'Upload', 'Update', 'Support', 'Build', 'Compliance', 'Tab', 'Scan', 'Preview', 'Feedback'];
/** Informal pronouns; "Sie" and its forms are the formal ones. */
const INFORMAL = ['du', 'dich', 'dir', 'dein', 'deine', 'deinen', 'deinem', 'deiner', 'deines', 'euch', 'euer', 'eure'];

function texts(tree: Tree, prefix = ''): [string, string][] {
  return Object.entries(tree).flatMap(([name, value]): [string, string][] => {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') return [[key, value]];
    if (value !== null && typeof value === 'object') return texts(value as Tree, key);
    return [];
  });
}

// A term counts as a word of its own or as the first part of a compound
// ("Backend-Absturz", "Updates"), not inside a longer word ("Tabelle").
const termPattern = (term: string) => new RegExp(`(?<![\\p{L}])${term}(?:s|-|(?![\\p{L}]))`, 'u');
const pronounPattern = (word: string) => new RegExp(`(?<![\\p{L}])${word}(?![\\p{L}])`, 'iu');

export function findGermanTextProblems(de: Tree): string[] {
  const problems: string[] = [];
  for (const [key, text] of texts(de)) {
    // Placeholders are names of the code, not words of the text.
    const words = text.replace(/\{\{[^}]*\}\}/g, '');
    for (const term of ENGLISH_TERMS) if (termPattern(term).test(words)) problems.push(`${key} keeps the English "${term}"`);
    for (const word of INFORMAL) if (pronounPattern(word).test(words)) problems.push(`${key} addresses the user informally ("${word}")`);
  }
  return problems;
}
