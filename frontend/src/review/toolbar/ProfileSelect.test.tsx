import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../../api/backendApi';
import '../../i18n/i18n';
import { i18n } from '../../i18n/i18n';
import { PRESETS } from '../../profiles/presets';
import { useAnchoredProfileStore } from '../../profiles/anchoredProfileStore';
import { RULES_UPDATED_EVENT } from '../../lib/rulesEvents';
import { useDetectionStore } from '../../stores/detectionStore';
import { useSettingsStore } from '../../stores/settingsStore';
import { ProfileSelect } from './ProfileSelect';
import { installMenuEnvironment, menuEntries, openMenu, renderWithTooltips } from '../../test-support/menuTestKit';

const contracts = {
  id: 'p1',
  name: 'Contracts',
  pii_types: ['PERSON', 'EMAIL'],
  threshold: 0.5,
  detection_language: 'both',
  detection_depth: 'thorough',
  public_authorities_are_pii: false,
  rule_ids: ['r1'],
};

/** Settings equal to a profile or preset (its types, threshold, language, depth and flag), and a review started from them. */
function settingsOf(types: readonly string[], threshold = 0.5) {
  useSettingsStore.setState({
    defaultPiiTypes: [...types],
    defaultThreshold: threshold,
    detectionLanguage: 'both',
    detectionDepth: 'thorough',
    publicAuthoritiesArePii: false,
  });
  useDetectionStore.setState({ confidenceThreshold: threshold, enabledTypes: [...types] });
}

let rules: { id: string; enabled: boolean }[];

beforeEach(async () => {
  await i18n.changeLanguage('en');
  installMenuEnvironment();
  rules = [{ id: 'r1', enabled: true }];
  vi.spyOn(api.profiles, 'list').mockResolvedValue({ profiles: [contracts] });
  vi.spyOn(api.rules, 'list').mockImplementation(async () => ({ rules }));
  useSettingsStore.setState({ loadSettings: vi.fn(async () => 'ok' as const) });
  useAnchoredProfileStore.setState({ anchoredId: null });
  settingsOf(['PERSON', 'EMAIL']);
});

const trigger = () => screen.getByRole('button', { name: /^Profile: / });

describe('ProfileSelect shows the current setup', () => {
  it.each([
    { name: 'a matching profile by its name', setup: () => settingsOf(['EMAIL', 'PERSON']), text: 'Contracts' },
    {
      name: 'a preset by its name when no rule is on',
      setup: () => {
        rules = [{ id: 'r1', enabled: false }];
        settingsOf(PRESETS[2].piiTypes);
      },
      text: 'HR',
    },
    { name: 'Custom when nothing matches', setup: () => settingsOf(['PERSON']), text: 'Custom' },
    {
      name: 'the anchored profile as modified when the setup drifted',
      setup: () => {
        settingsOf(['PERSON', 'EMAIL'], 0.55);
        useAnchoredProfileStore.setState({ anchoredId: 'p1' });
      },
      text: 'Contracts · modified',
    },
  ])('$name', async ({ setup, text }) => {
    setup();
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe(text));
    // The label may be cut or hidden in a narrow toolbar: the name (and the tooltip) tell it in full.
    expect(trigger().getAttribute('aria-label')).toBe(`Profile: ${text}`);
  });

  it.each([
    { name: 'its threshold', change: () => useDetectionStore.getState().setConfidenceThreshold(0) },
    { name: 'a type', change: () => useDetectionStore.getState().togglePiiType('EMAIL') },
  ])('marks the profile as modified once the review’s own slider or type menu changed $name, and not when it comes back', async ({ change }) => {
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Contracts'));
    act(change);
    expect(trigger().textContent).toBe('Contracts · modified');
    expect(trigger().getAttribute('aria-label')).toBe('Profile: Contracts · modified');
    act(() => useDetectionStore.setState({ confidenceThreshold: 0.5, enabledTypes: ['PERSON', 'EMAIL'] }));
    expect(trigger().textContent).toBe('Contracts');
    act(change);
    openMenu(trigger());
    expect(screen.getByRole('menuitemradio', { name: 'Contracts · modified' }).getAttribute('aria-checked')).toBe('true');
  });

  it('offers Custom (disabled), the presets and the loaded profiles', async () => {
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Contracts'));
    openMenu(trigger());
    expect(menuEntries()).toEqual(['Custom', '---', 'Legal', 'Medical', 'HR', 'Financial', '---', 'Contracts']);
    expect(screen.getByRole('menuitemradio', { name: 'Custom' }).getAttribute('aria-disabled')).toBe('true');
  });

  it('reloads profiles and rules on the rules-updated event, keeping them when a load fails', async () => {
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Contracts'));
    rules = [];
    await act(async () => window.dispatchEvent(new Event(RULES_UPDATED_EVENT)));
    await waitFor(() => expect(trigger().textContent).toBe('Custom'));
    vi.mocked(api.profiles.list).mockRejectedValue(new Error('[fetch /api/profiles] down'));
    rules = [{ id: 'r1', enabled: true }];
    await act(async () => window.dispatchEvent(new Event(RULES_UPDATED_EVENT)));
    expect(trigger().textContent).toBe('Custom');
  });
});

describe('ProfileSelect applies a choice', () => {
  it('a preset: applied and anchored, toasts for the switched-off rules', async () => {
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    const applyPreset = vi.spyOn(api.profiles, 'applyPreset').mockResolvedValue({ rules_disabled: 3 });
    const success = vi.spyOn(toast, 'success');
    const info = vi.spyOn(toast, 'info');
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Contracts'));
    openMenu(trigger());
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Medical' }));
    await waitFor(() => expect(success).toHaveBeenCalledWith('"Medical" applied.'));
    expect(applyPreset).toHaveBeenCalledWith([...PRESETS[1].piiTypes], 0.5, 'both', 'thorough', false);
    expect(info).toHaveBeenCalledWith('3 rules switched off. Presets carry no rules.');
    expect(useAnchoredProfileStore.getState().anchoredId).toBe(`preset:${PRESETS[1].id}`);
    expect(useDetectionStore.getState().enabledTypes).toEqual([...PRESETS[1].piiTypes]);
  });

  it('a profile: applied and anchored, with a toast for missing rules', async () => {
    settingsOf(['PERSON']);
    vi.spyOn(api.profiles, 'apply').mockResolvedValue({ missing_rule_ids: ['r7', 'r8'] });
    const info = vi.spyOn(toast, 'info');
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Custom'));
    openMenu(trigger());
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Contracts' }));
    await waitFor(() => expect(useAnchoredProfileStore.getState().anchoredId).toBe('p1'));
    expect(info).toHaveBeenCalledWith('2 rules in this profile no longer exist and were skipped.');
  });

  it('a failure shows "Error" and keeps the anchor', async () => {
    useAnchoredProfileStore.setState({ anchoredId: 'p1' });
    vi.spyOn(api.profiles, 'applyPreset').mockRejectedValue(new Error('[fetch /api/profiles/apply-preset] down'));
    const error = vi.spyOn(toast, 'error');
    renderWithTooltips(<ProfileSelect />);
    await waitFor(() => expect(trigger().textContent).toBe('Contracts'));
    openMenu(trigger());
    fireEvent.click(screen.getByRole('menuitemradio', { name: 'Legal' }));
    await waitFor(() => expect(error).toHaveBeenCalledWith('Error'));
    expect(useAnchoredProfileStore.getState().anchoredId).toBe('p1');
  });
});
