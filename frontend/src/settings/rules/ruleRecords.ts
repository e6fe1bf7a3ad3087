// Rules and import answers as the backend sends them, read defensively.
import type { JsonObject } from '../../api/records';

export interface Rule {
  id: string;
  term: string;
  kind: string;
  pii_type: string | null;
  case_sensitive: boolean;
  whole_word: boolean;
  rule_type: string;
  label: string | null;
  enabled: boolean;
  hit_count: number;
  last_hit_at: string | null;
}

export interface RuleImportError {
  row: number;
  reason_key: string;
  /** For a faulty pattern: what is wrong with it ("unbalanced", "unsupported", …). */
  pattern_problem?: string;
}

export interface RuleImportResult {
  imported: number;
  skipped: number;
  errors: RuleImportError[];
}

const textOrNull = (value: unknown): string | null => (typeof value === 'string' && value !== '' ? value : null);
const count = (value: unknown): number => (typeof value === 'number' && Number.isFinite(value) ? value : 0);

export function readRuleRecord(record: JsonObject): Rule | null {
  const id = typeof record.id === 'string' ? record.id : typeof record.id === 'number' ? String(record.id) : null;
  if (id === null) return null;
  return {
    id,
    term: typeof record.term === 'string' ? record.term : '',
    kind: typeof record.kind === 'string' ? record.kind : 'never_flag',
    pii_type: textOrNull(record.pii_type),
    case_sensitive: record.case_sensitive === true,
    whole_word: record.whole_word !== false,
    rule_type: typeof record.rule_type === 'string' ? record.rule_type : 'term',
    label: textOrNull(record.label),
    enabled: record.enabled === true,
    hit_count: count(record.hit_count),
    last_hit_at: textOrNull(record.last_hit_at),
  };
}

export const readRuleRecords = (records: readonly JsonObject[] | undefined): Rule[] =>
  (records ?? []).map(readRuleRecord).filter((rule): rule is Rule => rule !== null);

export function readImportResult(record: JsonObject | null | undefined): RuleImportResult {
  const errors = Array.isArray(record?.errors) ? (record.errors as unknown[]) : [];
  return {
    imported: count(record?.imported),
    skipped: count(record?.skipped),
    errors: errors
      .filter((entry): entry is JsonObject => typeof entry === 'object' && entry !== null)
      .map((entry) => ({
        row: count(entry.row),
        reason_key: typeof entry.reason_key === 'string' ? entry.reason_key : '',
        ...(typeof entry.pattern_problem === 'string' && { pattern_problem: entry.pattern_problem }),
      })),
  };
}

type Translate = (key: string, options?: Record<string, unknown>) => string;

/**
 * The first five import problems, one per line, each with its row when the
 * row is above 0. A faulty pattern whose fault the backend names says what
 * the fault is.
 */
export function importErrorLines(errors: readonly RuleImportError[], t: Translate, exists: (key: string) => boolean): string {
  return errors
    .slice(0, 5)
    .map(({ row, reason_key, pattern_problem }) => {
      const problem = reason_key === 'bad_pattern' && pattern_problem ? `settings.rules.patternProblems.${pattern_problem}` : null;
      const key = problem && exists(problem) ? problem : `settings.rules.importErrors.${reason_key}`;
      const reason = exists(key) ? t(key) : reason_key;
      return row > 0 ? t('settings.rules.importRowError', { row, reason }) : reason;
    })
    .join('\n');
}
