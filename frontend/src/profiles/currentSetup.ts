// The current setup as the profile match compares it, and the text shown for it.
import type { TFunction } from 'i18next';
import { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, presetNameKey } from './presets';
import type { RuleState } from './profileRecords';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { enabledRuleIds, sameMembers, sameThreshold, type CurrentSetup, type SetupMatch } from './matchCurrentSetup';

/** The settings fields a setup is made of. */
export interface SetupSettings {
  defaultPiiTypes: readonly string[];
  defaultThreshold: number;
  detectionLanguage: string;
  detectionDepth: string;
  publicAuthoritiesArePii: boolean;
}

export function currentSetupOf(settings: SetupSettings, rules: readonly RuleState[]): CurrentSetup {
  return {
    piiTypes: settings.defaultPiiTypes,
    threshold: settings.defaultThreshold,
    language: settings.detectionLanguage,
    depth: settings.detectionDepth,
    publicAuthoritiesArePii: settings.publicAuthoritiesArePii,
    enabledRuleIds: enabledRuleIds(rules),
  };
}

/** The open review's own filter: the toolbar's threshold and enabled types. */
export interface ReviewFilter {
  confidenceThreshold: number;
  enabledTypes: readonly string[];
}

/**
 * True when the open review no longer shows what the setup gives it: its
 * threshold or its types were changed in the toolbar. (A review starts from
 * the settings' defaults, all types when none are stored.)
 */
export function reviewLeftSetup(settings: Pick<SetupSettings, 'defaultPiiTypes' | 'defaultThreshold'>, review: ReviewFilter): boolean {
  const types = settings.defaultPiiTypes.length > 0 ? settings.defaultPiiTypes : ALL_PII_TYPES;
  return !sameThreshold(review.confidenceThreshold, settings.defaultThreshold) || !sameMembers(review.enabledTypes, types);
}

/**
 * A preset's or a profile's name, or "Custom". The name is marked "modified"
 * when the setup drifted from the profile or preset applied last, or when
 * `changed` (the open review left its threshold or types).
 */
export function setupText(match: SetupMatch, t: TFunction, changed = false): string {
  if (match.value === CUSTOM_SETUP_ID) return t('settings.profiles.customSetup');
  const name = match.value.startsWith(PRESET_ID_PREFIX)
    ? t(presetNameKey(match.value.slice(PRESET_ID_PREFIX.length)))
    : match.label;
  return match.drifted || changed ? `${name} · ${t('settings.profiles.modified')}` : name;
}
