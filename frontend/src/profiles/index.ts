// Detection profiles and presets: their records, the match of the current
// setup, the anchored profile and the functions that apply them.
export { activatePreset, activateProfile, applySetupToDetection } from './applySetup';
export { useAnchoredProfileStore } from './anchoredProfileStore';
export { currentSetupOf, setupText, type SetupSettings } from './currentSetup';
export {
  enabledRuleIds,
  matchCurrentSetup,
  sameMembers,
  sameThreshold,
  type CurrentSetup,
  type SetupMatch,
} from './matchCurrentSetup';
export { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, PRESETS, presetNameKey, presetOfValue, type Preset } from './presets';
export {
  readProfile,
  readProfiles,
  readRule,
  readRules,
  type ApplyPresetResult,
  type ApplyProfileResult,
  type Profile,
  type RuleState,
} from './profileRecords';
export { useProfilesAndRules, type ProfilesAndRules } from './useProfilesAndRules';
