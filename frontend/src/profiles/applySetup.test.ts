import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from '../api/backendApi';
import { RULES_UPDATED_EVENT } from '../lib/rulesEvents';
import { useDetectionStore } from '../stores/detectionStore';
import { useSettingsStore } from '../stores/settingsStore';
import { activatePreset, activateProfile } from './applySetup';
import { PRESETS } from './presets';
import type { Profile } from './profileRecords';

const profile: Profile = {
  id: 'p1',
  name: 'Contracts',
  pii_types: ['PERSON', 'IBAN'],
  threshold: 0.8,
  detection_language: 'de',
  detection_depth: 'fast',
  public_authorities_are_pii: true,
  rule_ids: ['r1'],
};

let steps: string[];
const onRulesUpdated = () => steps.push('rules-updated');

beforeEach(() => {
  steps = [];
  useSettingsStore.setState({
    loadSettings: vi.fn(async () => {
      steps.push('settings');
      return 'ok' as const;
    }),
  });
  window.addEventListener(RULES_UPDATED_EVENT, onRulesUpdated);
});
afterEach(() => window.removeEventListener(RULES_UPDATED_EVENT, onRulesUpdated));

describe('applying a profile or a preset', () => {
  it('a profile: the backend applies it, settings reload, the review follows, listeners hear of it', async () => {
    const apply = vi.spyOn(api.profiles, 'apply').mockImplementation(async () => {
      steps.push('apply');
      return { missing_rule_ids: ['gone'] };
    });
    await expect(activateProfile(profile)).resolves.toEqual({ missing_rule_ids: ['gone'] });
    expect(apply).toHaveBeenCalledWith('p1');
    expect(steps).toEqual(['apply', 'settings', 'rules-updated']);
    expect(useDetectionStore.getState()).toMatchObject({ confidenceThreshold: 0.8, enabledTypes: ['PERSON', 'IBAN'] });
  });

  it('a preset: its values go to the backend, then the same steps', async () => {
    const applyPreset = vi.spyOn(api.profiles, 'applyPreset').mockImplementation(async () => {
      steps.push('apply');
      return { rules_disabled: 3 };
    });
    const medical = PRESETS[1];
    await expect(activatePreset(medical)).resolves.toEqual({ rules_disabled: 3 });
    expect(applyPreset).toHaveBeenCalledWith([...medical.piiTypes], 0.5, 'both', 'thorough', false);
    expect(steps).toEqual(['apply', 'settings', 'rules-updated']);
    expect(useDetectionStore.getState()).toMatchObject({ confidenceThreshold: 0.5, enabledTypes: [...medical.piiTypes] });
  });

  it('a failed backend call reaches the caller and changes nothing', async () => {
    vi.spyOn(api.profiles, 'apply').mockRejectedValue(new Error('[fetch /api/profiles/p1/apply] down'));
    useDetectionStore.getState().setConfidenceThreshold(0.35);
    await expect(activateProfile(profile)).rejects.toThrow('down');
    expect(steps).toEqual([]);
    expect(useDetectionStore.getState().confidenceThreshold).toBe(0.35);
  });
});
