import { describe, expect, it } from 'vitest';
import { importErrorLines, readImportResult } from './ruleRecords';

const texts: Record<string, string> = {
  'settings.rules.importErrors.term_too_short': 'term too short',
  'settings.rules.importErrors.empty_file': 'the file is empty',
};
const t = (key: string, options?: Record<string, unknown>) =>
  key === 'settings.rules.importRowError' ? `Row ${String(options?.row)}: ${String(options?.reason)}` : (texts[key] ?? key);
const exists = (key: string) => key in texts;

describe('import problems as toast lines', () => {
  it.each([
    ['a row above 0 gets its prefix', [{ row: 4, reason_key: 'term_too_short' }], 'Row 4: term too short'],
    ['row 0 shows the reason alone', [{ row: 0, reason_key: 'empty_file' }], 'the file is empty'],
    ['a code without a text shows the code', [{ row: 2, reason_key: 'brand_new_code' }], 'Row 2: brand_new_code'],
  ])('%s', (_name, errors, expected) => {
    expect(importErrorLines(errors, t, exists)).toBe(expected);
  });

  it('lists at most five of seven problems', () => {
    const errors = Array.from({ length: 7 }, (_, index) => ({ row: index + 2, reason_key: 'term_too_short' }));
    const lines = importErrorLines(errors, t, exists).split('\n');
    expect(lines).toHaveLength(5);
    expect(lines[4]).toBe('Row 6: term too short');
  });

  it('reads a partial answer without breaking', () => {
    expect(readImportResult({ imported: 2, errors: [{ row: 3, reason_key: 'bad_kind' }, 'x'] })).toEqual({
      imported: 2,
      skipped: 0,
      errors: [{ row: 3, reason_key: 'bad_kind' }],
    });
  });
});
