import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api/apiError';
import { api } from '../../api/backendApi';
import { i18n } from '../../i18n/i18n';
import { RULES_UPDATED_EVENT } from '../../lib/rulesEvents';
import * as documentFiles from '../../platform/documentFiles';
import * as saveFiles from '../../platform/saveFiles';
import { RulesSection } from './RulesSection';

const rule = (id: string, term: string, enabled = true) => ({
  last_hit_at: null as string | null,
  id,
  term,
  kind: 'never_flag',
  pii_type: null,
  case_sensitive: false,
  whole_word: true,
  rule_type: 'term',
  label: null,
  enabled,
  hit_count: 0,
});

let stored: ReturnType<typeof rule>[];

beforeEach(async () => {
  await i18n.changeLanguage('en');
  vi.restoreAllMocks();
  stored = [rule('r1', 'Nordwind GmbH')];
  vi.spyOn(api.rules, 'list').mockImplementation(async () => ({ rules: stored }));
});

function chooseFile(name: string) {
  vi.spyOn(documentFiles, 'pickFile').mockResolvedValue(new File(['term\n'], name, { type: 'text/csv' }));
  fireEvent.click(screen.getByRole('button', { name: 'Import CSV' }));
}

describe('the rules section', () => {
  it('shows the empty state after a failed first load, also for 409', async () => {
    vi.spyOn(api.rules, 'list').mockRejectedValue(new ApiError(409, 'busy'));
    render(<RulesSection />);
    expect(await screen.findByText(/No rules yet/, {}, { timeout: 5000 })).toBeTruthy();
  });

  it('switches a rule, replaces its row and tells the other views', async () => {
    const heard = vi.fn();
    window.addEventListener(RULES_UPDATED_EVENT, heard);
    // The answer is the stored rule: its row shows what the backend keeps, not what was clicked.
    const update = vi.spyOn(api.rules, 'update').mockImplementation(async () => {
      stored = [{ ...rule('r1', 'Nordwind GmbH', false), hit_count: 4, last_hit_at: '2026-03-02T10:00:00Z' }];
      return stored[0];
    });
    render(<RulesSection />);
    const toggle = await screen.findByRole<HTMLInputElement>('switch', { name: 'Rule enabled' }, { timeout: 5000 });
    expect(toggle.checked).toBe(true);
    expect(screen.getByText('No hits yet')).toBeTruthy();
    fireEvent.click(toggle);
    await waitFor(() => expect(heard).toHaveBeenCalledTimes(1));
    expect(update).toHaveBeenCalledWith('r1', { enabled: false });
    const rows = screen.getAllByRole('listitem');
    expect(rows).toHaveLength(1);
    expect(rows[0].textContent).toContain('Nordwind GmbH');
    expect(rows[0].textContent).toContain('4 hits · last');
    expect(screen.queryByText('No hits yet')).toBeNull();
    expect(screen.getByRole<HTMLInputElement>('switch', { name: 'Rule enabled' }).checked).toBe(false);
    window.removeEventListener(RULES_UPDATED_EVENT, heard);
  });

  it.each([
    ['no problems', { imported: 2, skipped: 1, errors: [] }, 'success', '2 imported, 1 skipped (already present).', undefined],
    [
      'seven problems show five lines',
      { imported: 0, skipped: 0, errors: Array.from({ length: 7 }, (_, i) => ({ row: i + 2, reason_key: 'bad_kind' })) },
      'warning',
      '0 imported, 0 skipped, 7 rows with problems.',
      5,
    ],
  ])('imports a file: %s', async (_name, answer, kind, title, lines) => {
    const success = vi.spyOn(toast, 'success');
    const warning = vi.spyOn(toast, 'warning');
    vi.spyOn(api.rules, 'importCsv').mockResolvedValue(answer);
    render(<RulesSection />);
    await screen.findByText('Nordwind GmbH', {}, { timeout: 5000 });
    chooseFile('rules.csv');
    const shown = kind === 'success' ? success : warning;
    await waitFor(() => expect(shown).toHaveBeenCalled());
    expect(shown.mock.calls[0][0]).toBe(title);
    if (lines !== undefined) {
      const options = shown.mock.calls[0][1] as { description: string; duration: number };
      expect(options.description.split('\n')).toHaveLength(lines);
      expect(options.duration).toBe(10_000);
    }
  });

  it('names the size limit when the file is too large', async () => {
    const error = vi.spyOn(toast, 'error');
    vi.spyOn(api.rules, 'importCsv').mockRejectedValue(new ApiError(413, 'too large', 'RULE_IMPORT_TOO_LARGE'));
    render(<RulesSection />);
    await screen.findByText('Nordwind GmbH', {}, { timeout: 5000 });
    chooseFile('big.csv');
    await waitFor(() => expect(error).toHaveBeenCalledWith('The CSV exceeds the 1 MB import limit.'));
  });

  it('fetches nothing when the save dialog is cancelled', async () => {
    vi.spyOn(saveFiles, 'chooseSaveTarget').mockResolvedValue(null);
    const exportCsv = vi.spyOn(api.rules, 'exportCsv');
    render(<RulesSection />);
    await screen.findByText('Nordwind GmbH', {}, { timeout: 5000 });
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV' }));
    await waitFor(() => expect(saveFiles.chooseSaveTarget).toHaveBeenCalledWith('veskor_rules.csv'));
    expect(exportCsv).not.toHaveBeenCalled();
  });

  it('disables the export while the list is empty', async () => {
    stored = [];
    render(<RulesSection />);
    await screen.findByText(/No rules yet/, {}, { timeout: 5000 });
    expect((screen.getByRole('button', { name: 'Export CSV' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
