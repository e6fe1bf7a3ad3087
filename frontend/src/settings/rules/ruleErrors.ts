// The words for a rule the backend refused: what is wrong with a pattern, in
// the dialog's error line and in the import report.
import { ApiError } from '../../api/apiError';

type Translate = (key: string, options?: Record<string, unknown>) => string;

const PATTERN_REASONS: Record<string, string> = {
  pattern_too_long: 'too_long',
  pattern_matches_empty: 'matches_empty',
};
const PATTERN_PROBLEMS = new Set(['unbalanced', 'unsupported', 'bad_escape', 'bad_repetition', 'too_complex']);

/**
 * The text key that says what is wrong with a refused pattern, or null when
 * the refusal is not about a pattern. A faulty pattern the backend names no
 * known problem for reads as not a valid regular expression.
 */
export function patternProblemKey(reasonKey: unknown, problem: unknown): string | null {
  if (typeof reasonKey !== 'string') return null;
  if (reasonKey in PATTERN_REASONS) return `settings.rules.patternProblems.${PATTERN_REASONS[reasonKey]}`;
  if (reasonKey !== 'bad_pattern') return null;
  const named = typeof problem === 'string' && PATTERN_PROBLEMS.has(problem) ? problem : 'invalid';
  return `settings.rules.patternProblems.${named}`;
}

/** The dialog's error line for a save that failed. */
export function ruleSaveErrorText(error: unknown, t: Translate): string {
  if (error instanceof ApiError) {
    if (error.code === 'RULE_CONFLICT') return t('settings.rules.conflict');
    if (error.code === 'RULE_LIMIT_EXCEEDED') return t('settings.rules.limitReached');
    if (error.status === 422) {
      const pattern = patternProblemKey(error.context.reason_key, error.context.pattern_problem);
      return t(pattern ?? 'settings.rules.invalid');
    }
  }
  return t('common.error');
}
