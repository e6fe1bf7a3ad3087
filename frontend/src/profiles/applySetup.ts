// Applying a saved profile or a built-in preset: the backend stores the
// settings (and the rules' switches), the page reloads its settings, the open
// review follows at once, and every view of rules and profiles reloads.
import { api } from '../api/backendApi';
import { dispatchRulesUpdated } from '../lib/rulesEvents';
import { useDetectionStore } from '../stores/detectionStore';
import { useSettingsStore } from '../stores/settingsStore';
import type { Preset } from './presets';
import type { ApplyPresetResult, ApplyProfileResult, Profile } from './profileRecords';

/** Puts a setup's threshold and types into the detection store, so the open review follows. */
export function applySetupToDetection(piiTypes: readonly string[], threshold: number): void {
  const store = useDetectionStore.getState();
  store.setConfidenceThreshold(threshold);
  store.setEnabledTypes(piiTypes);
}

async function followApplied(piiTypes: readonly string[], threshold: number): Promise<void> {
  await useSettingsStore.getState().loadSettings();
  applySetupToDetection(piiTypes, threshold);
  dispatchRulesUpdated();
}

/** Applies a saved profile; a failed backend call reaches the caller. */
export async function activateProfile(profile: Profile): Promise<ApplyProfileResult> {
  const answer = await api.profiles.apply(profile.id);
  await followApplied(profile.pii_types, profile.threshold);
  return { missing_rule_ids: Array.isArray(answer?.missing_rule_ids) ? answer.missing_rule_ids : [] };
}

/** Applies a built-in preset (every rule is switched off); a failed backend call reaches the caller. */
export async function activatePreset(preset: Preset): Promise<ApplyPresetResult> {
  const answer = await api.profiles.applyPreset(
    [...preset.piiTypes],
    preset.threshold,
    preset.language,
    preset.depth,
    preset.publicAuthoritiesArePii,
  );
  await followApplied(preset.piiTypes, preset.threshold);
  return { rules_disabled: typeof answer?.rules_disabled === 'number' ? answer.rules_disabled : 0 };
}
