// Turning the backend's settings record into the settings store's fields.
import type { SettingsRecord } from '../api/records';
import { ALL_PII_TYPES } from '../detection/piiTypes';

export const DEFAULT_THRESHOLD = 0.5;

/** The fields of the settings store that mirror the record. */
export interface SettingsFields {
  uiLanguage: string;
  detectionLanguage: string;
  defaultThreshold: number;
  defaultPiiTypes: string[];
  computeProfileOverride: string;
  onboardingCompleted: boolean;
  onboardingTourVersion: string;
  keyBackupDone: boolean;
  detectionDepth: string;
  publicAuthoritiesArePii: boolean;
  crashReportingEnabled: boolean;
  crashHintShown: boolean;
  systemRamGb: number;
  detectedProfile: string;
  gpuAvailable: boolean;
  crashReportingAvailable: boolean;
  /** The saved colour theme choice; null from a backend that keeps none. */
  uiTheme: string | null;
  /** The saved way back of a tour under way (JSON text), or null. */
  tourReturn: string | null;
}

/** The fields before the first load. */
export const INITIAL_SETTINGS: SettingsFields = {
  uiLanguage: 'en',
  detectionLanguage: 'both',
  defaultThreshold: DEFAULT_THRESHOLD,
  defaultPiiTypes: [...ALL_PII_TYPES],
  computeProfileOverride: '',
  onboardingCompleted: false,
  onboardingTourVersion: '',
  keyBackupDone: false,
  detectionDepth: 'thorough',
  publicAuthoritiesArePii: false,
  crashReportingEnabled: false,
  crashHintShown: false,
  systemRamGb: 0,
  detectedProfile: 'light',
  gpuAvailable: false,
  crashReportingAvailable: false,
  uiTheme: null,
  tourReturn: null,
};

/** The leading decimal number of the text, or null when the text does not begin with one. */
export function parseThreshold(text: unknown): number | null {
  if (typeof text === 'number') return Number.isFinite(text) ? text : null;
  if (typeof text !== 'string') return null;
  const value = Number.parseFloat(text);
  return Number.isFinite(value) ? value : null;
}

/**
 * The interface language at a load: the stored one once the user has a
 * stored one, else German for a browser whose language tag begins with "de",
 * else English.
 */
export function decideUiLanguage(record: Pick<SettingsRecord, 'ui_language' | 'ui_language_stored'>, browserLanguage: string | undefined | null): string {
  if (record.ui_language_stored === true) return record.ui_language;
  return (browserLanguage ?? '').toLowerCase().startsWith('de') ? 'de' : 'en';
}

/** The fields a successful PUT answers; machine facts and the load flags stay as they are. */
export function fieldsAfterUpdate(record: SettingsRecord): Omit<SettingsFields, 'systemRamGb' | 'detectedProfile' | 'gpuAvailable'> {
  return {
    uiLanguage: record.ui_language,
    detectionLanguage: record.detection_language,
    defaultThreshold: parseThreshold(record.default_threshold) ?? DEFAULT_THRESHOLD,
    defaultPiiTypes: record.default_pii_types,
    computeProfileOverride: record.compute_profile_override,
    onboardingCompleted: record.onboarding_completed === 'true',
    onboardingTourVersion: record.onboarding_tour_version ?? '',
    keyBackupDone: record.key_backup_done === 'true',
    detectionDepth: record.detection_depth,
    publicAuthoritiesArePii: record.public_authorities_are_pii,
    crashReportingEnabled: record.crash_reporting_enabled === 'true',
    crashHintShown: record.crash_hint_shown === 'true',
    crashReportingAvailable: record.crash_reporting_available === true,
    uiTheme: record.ui_theme ?? null,
    tourReturn: typeof record.tour_return === 'string' ? record.tour_return : null,
  };
}

/** Every field from a loaded record, with the language already decided. */
export function fieldsFromLoad(record: SettingsRecord, uiLanguage: string): SettingsFields {
  return {
    ...fieldsAfterUpdate(record),
    uiLanguage,
    systemRamGb: record.system_ram_gb,
    detectedProfile: record.detected_profile,
    gpuAvailable: record.gpu_available,
  };
}
