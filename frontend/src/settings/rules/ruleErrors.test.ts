import { describe, expect, it } from 'vitest';
import { ApiError } from '../../api/apiError';
import { i18n } from '../../i18n/i18n';
import { ruleSaveErrorText } from './ruleErrors';
import { importErrorLines } from './ruleRecords';

const refused = (context: Record<string, unknown>) => new ApiError(422, 'Invalid pattern', 'INVALID_RULE', context);

// What the backend says about a refused pattern, and what the user reads.
const PATTERN_ERRORS: { pattern: string; context: Record<string, unknown>; en: string; de: string }[] = [
  {
    pattern: '([A-Z]{2}\\d+',
    context: { reason_key: 'bad_pattern', pattern_problem: 'unbalanced' },
    en: 'The pattern has a parenthesis or bracket without its partner.',
    de: 'Im Muster fehlt einer Klammer ihr Gegenstück.',
  },
  {
    pattern: '(?<=AZ)\\d+',
    context: { reason_key: 'bad_pattern', pattern_problem: 'unsupported' },
    en: 'The pattern uses a construct that is not supported, such as lookahead, lookbehind or back-references.',
    de: 'Das Muster nutzt eine nicht unterstützte Konstruktion, etwa Lookahead, Lookbehind oder Rückverweise.',
  },
  {
    pattern: 'AZ-\\',
    context: { reason_key: 'bad_pattern', pattern_problem: 'bad_escape' },
    en: 'The pattern has an invalid escape: a backslash before a character it cannot stand for.',
    de: 'Das Muster enthält eine ungültige Maskierung: einen Backslash vor einem Zeichen, für das er nicht stehen kann.',
  },
  {
    pattern: 'AZ**',
    context: { reason_key: 'bad_pattern', pattern_problem: 'bad_repetition' },
    en: 'The pattern has an invalid repetition, such as ** or {2,1}.',
    de: 'Das Muster enthält eine ungültige Wiederholung, etwa ** oder {2,1}.',
  },
  {
    pattern: 'AZ-\\d*',
    context: { reason_key: 'pattern_matches_empty' },
    en: 'The pattern would match empty text. Require at least one character, e.g. + instead of *.',
    de: 'Das Muster würde leeren Text treffen. Verlangen Sie mindestens ein Zeichen, z. B. + statt *.',
  },
  {
    pattern: 'a'.repeat(501),
    context: { reason_key: 'pattern_too_long' },
    en: 'The pattern is too long (max. 500 characters).',
    de: 'Das Muster ist zu lang (max. 500 Zeichen).',
  },
  {
    pattern: 'x{1000}{1000}',
    context: { reason_key: 'bad_pattern', pattern_problem: 'too_complex' },
    en: 'The pattern is too complex.',
    de: 'Das Muster ist zu komplex.',
  },
  {
    pattern: '(a) from a backend that names no fault',
    context: { reason_key: 'bad_pattern' },
    en: 'The pattern is not a valid regular expression.',
    de: 'Das Muster ist kein gültiger regulärer Ausdruck.',
  },
  {
    pattern: '(a) with a fault this page does not know',
    context: { reason_key: 'bad_pattern', pattern_problem: 'brand_new' },
    en: 'The pattern is not a valid regular expression.',
    de: 'Das Muster ist kein gültiger regulärer Ausdruck.',
  },
];

describe('the error line of a refused pattern', () => {
  it.each(PATTERN_ERRORS.flatMap((c) => (['en', 'de'] as const).map((language) => ({ ...c, language, text: c[language] }))))(
    '$pattern ($language): $text',
    ({ context, language, text }) => {
      expect(ruleSaveErrorText(refused(context), i18n.getFixedT(language))).toBe(text);
    },
  );

  it.each([
    { name: 'a refused term keeps the general text', error: refused({ reason_key: 'term_too_short' }), text: 'The rule is invalid. Check the term (2–200 characters) and the type.' },
    { name: 'a conflict', error: new ApiError(409, 'x', 'RULE_CONFLICT'), text: 'This rule already exists, or the term is on the opposite list.' },
    { name: 'the rule limit', error: new ApiError(409, 'x', 'RULE_LIMIT_EXCEEDED'), text: 'The rule list is limited to 500 rules.' },
    { name: 'anything else', error: new TypeError('offline'), text: 'Error' },
  ])('$name', ({ error, text }) => {
    expect(ruleSaveErrorText(error, i18n.getFixedT('en'))).toBe(text);
  });
});

describe('faulty patterns in the import report', () => {
  it.each([
    { language: 'en', lines: ['Row 3: The pattern has a parenthesis or bracket without its partner.', 'Row 4: Invalid pattern', 'Row 5: Pattern would match empty text'] },
    { language: 'de', lines: ['Zeile 3: Im Muster fehlt einer Klammer ihr Gegenstück.', 'Zeile 4: Ungültiges Muster', 'Zeile 5: Muster würde leeren Text treffen'] },
  ])('one line per row, naming the fault where the backend names it ($language)', ({ language, lines }) => {
    const errors = [
      { row: 3, reason_key: 'bad_pattern', pattern_problem: 'unbalanced' },
      { row: 4, reason_key: 'bad_pattern' },
      { row: 5, reason_key: 'pattern_matches_empty' },
    ];
    const t = i18n.getFixedT(language);
    expect(importErrorLines(errors, t, (key) => i18n.exists(key, { lng: language })).split('\n')).toEqual(lines);
  });
});
