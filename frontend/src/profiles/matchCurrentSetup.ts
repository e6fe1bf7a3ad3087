// Which saved profile or built-in preset the current detection setup equals.
import { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, PRESETS, presetOfValue, type Preset } from './presets';
import type { Profile, RuleState } from './profileRecords';

export interface CurrentSetup {
  piiTypes: readonly string[];
  threshold: number;
  language: string;
  depth: string;
  publicAuthoritiesArePii: boolean;
  enabledRuleIds: readonly string[];
}

export interface SetupMatch {
  /** The select value: a profile id, a preset value, or `CUSTOM_SETUP_ID`. */
  value: string;
  /** The text shown for a profile (or the custom text); empty for a preset. */
  label: string;
  /** The saved profile applied or created last, when the anchor is one. */
  anchored: Profile | null;
  /** The preset applied last, when the anchor is one. */
  anchoredPreset: Preset | null;
  matchedProfile: Profile | null;
  matchedPreset: Preset | null;
  drifted: boolean;
}

/** Same length, and every entry of `current` occurs in `other`. */
export function sameMembers(current: readonly string[], other: readonly string[]): boolean {
  return current.length === other.length && current.every((entry) => other.includes(entry));
}

export function sameThreshold(a: number, b: number): boolean {
  return Math.abs(a - b) < 1e-9;
}

/** The ids of the enabled rules, in the order of the rules list. */
export function enabledRuleIds(rules: readonly RuleState[]): string[] {
  return rules.filter((rule) => rule.enabled).map((rule) => rule.id);
}

function profileMatches(profile: Profile, setup: CurrentSetup): boolean {
  return (
    sameMembers(setup.piiTypes, profile.pii_types) &&
    sameThreshold(setup.threshold, profile.threshold) &&
    setup.language === profile.detection_language &&
    setup.depth === profile.detection_depth &&
    setup.publicAuthoritiesArePii === profile.public_authorities_are_pii &&
    sameMembers(setup.enabledRuleIds, profile.rule_ids)
  );
}

function presetMatches(preset: Preset, setup: CurrentSetup): boolean {
  return (
    sameMembers(setup.piiTypes, preset.piiTypes) &&
    sameThreshold(setup.threshold, preset.threshold) &&
    setup.language === preset.language &&
    setup.depth === preset.depth &&
    setup.publicAuthoritiesArePii === preset.publicAuthoritiesArePii
  );
}

export function matchCurrentSetup(
  setup: CurrentSetup,
  profiles: readonly Profile[],
  anchoredId: string | null,
  customLabel: string,
): SetupMatch {
  const matchedProfile = profiles.find((profile) => profileMatches(profile, setup)) ?? null;
  const matchedPreset =
    setup.enabledRuleIds.length === 0 ? (PRESETS.find((preset) => presetMatches(preset, setup)) ?? null) : null;
  const anchored = anchoredId !== null ? (profiles.find((profile) => profile.id === anchoredId) ?? null) : null;
  const anchoredPreset = anchoredId !== null ? presetOfValue(anchoredId) : null;
  const drifted = (anchored !== null || anchoredPreset !== null) && matchedProfile === null && matchedPreset === null;
  const common = { anchored, anchoredPreset, matchedProfile, matchedPreset, drifted };
  if (matchedProfile) return { ...common, value: matchedProfile.id, label: matchedProfile.name };
  if (matchedPreset) return { ...common, value: PRESET_ID_PREFIX + matchedPreset.id, label: '' };
  if (anchored) return { ...common, value: anchored.id, label: anchored.name };
  if (anchoredPreset) return { ...common, value: PRESET_ID_PREFIX + anchoredPreset.id, label: '' };
  return { ...common, value: CUSTOM_SETUP_ID, label: customLabel };
}
