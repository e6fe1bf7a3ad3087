import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { api } from '../api/backendApi';
import type { SettingsRecord } from '../api/records';
import { useSettingsStore } from '../stores/settingsStore';
import { SettingsTab } from './SettingsTab';
import { chooseOption, installMenuEnvironment } from '../test-support/menuTestKit';

let update: MockInstance<typeof api.settings.update>;
let toastSuccess: ReturnType<typeof vi.spyOn>;
let toastError: ReturnType<typeof vi.spyOn>;

const answer = (changes: Partial<SettingsRecord>): SettingsRecord =>
  ({
    ui_language: 'en',
    ui_language_stored: true,
    detection_language: 'both',
    default_threshold: '0.5',
    default_pii_types: [],
    compute_profile_override: '',
    detection_depth: 'thorough',
    public_authorities_are_pii: false,
    ...changes,
  }) as SettingsRecord;

async function openDetection() {
  render(<SettingsTab />);
  await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Detection' })));
}

beforeEach(() => {
  installMenuEnvironment();
  useSettingsStore.setState({ isLoaded: true, defaultPiiTypes: ['PERSON', 'EMAIL'], defaultThreshold: 0.5 });
  update = vi.spyOn(api.settings, 'update');
  vi.spyOn(api.settings, 'get').mockImplementation(vi.fn());
  vi.spyOn(api.models, 'status').mockResolvedValue({ models: {}, total_download_mb: 0 });
  vi.spyOn(api.profiles, 'list').mockResolvedValue({ profiles: [] });
  vi.spyOn(api.rules, 'list').mockResolvedValue({ rules: [] });
  toastSuccess = vi.spyOn(toast, 'success').mockImplementation(() => 0);
  toastError = vi.spyOn(toast, 'error').mockImplementation(() => 0);
  vi.spyOn(toast, 'info').mockImplementation(() => 0);
});
afterEach(cleanup);

// Each control saves exactly its one key with the value in the form the backend takes.
const cases: { control: string; act: () => void; sent: Record<string, unknown> }[] = [
  {
    control: 'detection language select (text)',
    act: () => chooseOption(screen.getByRole('combobox', { name: 'Detection Language' }), 'de'),
    sent: { detection_language: 'de' },
  },
  {
    control: 'depth select (text)',
    act: () => chooseOption(screen.getByRole('combobox', { name: 'Detection Depth' }), 'fast'),
    sent: { detection_depth: 'fast' },
  },
  {
    control: 'public authorities switch (boolean)',
    act: () => fireEvent.click(screen.getByRole('switch')),
    sent: { public_authorities_are_pii: true },
  },
  {
    control: 'sensitivity slider (decimal text)',
    act: () => fireEvent.change(screen.getByRole('slider'), { target: { value: '0.55' } }),
    sent: { default_threshold: '0.55' },
  },
  {
    control: 'type box ticked (list, appended)',
    act: () => fireEvent.click(screen.getByRole('checkbox', { name: /IBAN/i })),
    sent: { default_pii_types: ['PERSON', 'EMAIL', 'IBAN'] },
  },
  {
    control: 'type box cleared (list, order kept)',
    act: () => fireEvent.click(screen.getByRole('checkbox', { name: /^Person/i })),
    sent: { default_pii_types: ['EMAIL'] },
  },
  {
    control: 'compute profile "auto" (empty text)',
    act: () => chooseOption(screen.getByRole('combobox', { name: 'Compute Profile' }), 'auto'),
    sent: { compute_profile_override: '' },
  },
];

describe('saving a setting from its control', () => {
  it.each(cases)('$control: one PUT with one key, success toast', async ({ act: change, sent }) => {
    update.mockResolvedValue(answer({}));
    useSettingsStore.setState({ computeProfileOverride: 'ultra' });
    await openDetection();
    // A drop-down's list renders between the press that opens it and the choice: no act around both.
    change();
    await act(async () => {});
    expect(update).toHaveBeenCalledTimes(1);
    expect(update).toHaveBeenCalledWith(sent);
    expect(toastSuccess).toHaveBeenCalledWith('Settings saved');
    expect(toastError).not.toHaveBeenCalled();
  });

  it('a refused save shows the error toast and keeps the old value', async () => {
    update.mockRejectedValue(new Error('refused'));
    await openDetection();
    chooseOption(screen.getByRole('combobox', { name: 'Detection Depth' }), 'fast');
    await act(async () => {});
    expect(toastError).toHaveBeenCalledWith("Couldn't save settings. Please try again.");
    expect(toastSuccess).not.toHaveBeenCalled();
    expect(useSettingsStore.getState().detectionDepth).toBe('thorough');
  });

  it('the language select saves ui_language', async () => {
    update.mockResolvedValue(answer({ ui_language: 'en' }));
    useSettingsStore.setState({ uiLanguage: 'de' });
    render(<SettingsTab />);
    chooseOption(screen.getByRole('combobox', { name: 'Language' }), 'en');
    await act(async () => {});
    expect(update).toHaveBeenCalledWith({ ui_language: 'en' });
  });
});

describe('the select-all button', () => {
  it.each([
    { types: ['PERSON'], label: 'Select all', sentCount: 22 },
    { types: null, label: 'Deselect all', sentCount: 0 },
  ])('$label', async ({ types, label, sentCount }) => {
    update.mockResolvedValue(answer({}));
    const { ALL_PII_TYPES } = await import('../detection/piiTypes');
    useSettingsStore.setState({ defaultPiiTypes: types ?? [...ALL_PII_TYPES] });
    await openDetection();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: label })));
    expect((update.mock.calls[0][0] as { default_pii_types: string[] }).default_pii_types).toHaveLength(sentCount);
  });
});
