// The current setup as the profile match compares it, and the text shown for it.
import type { TFunction } from 'i18next';
import { CUSTOM_SETUP_ID, PRESET_ID_PREFIX, presetNameKey } from './presets';
import type { RuleState } from './profileRecords';
import { enabledRuleIds, type CurrentSetup, type SetupMatch } from './matchCurrentSetup';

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

/** A preset's name, "Custom", or a profile's name marked "modified" when the setup drifted from it. */
export function setupText(match: SetupMatch, t: TFunction): string {
  if (match.value.startsWith(PRESET_ID_PREFIX)) return t(presetNameKey(match.value.slice(PRESET_ID_PREFIX.length)));
  if (match.value === CUSTOM_SETUP_ID) return t('settings.profiles.customSetup');
  return match.drifted ? `${match.label} · ${t('settings.profiles.modified')}` : match.label;
}
