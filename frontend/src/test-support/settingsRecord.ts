import type { SettingsRecord } from '../api/records';

/** A full settings record as the backend answers it: English, onboarding and the tour of this version done. */
export const settingsRecord = (changes: Partial<SettingsRecord> = {}): SettingsRecord => ({
  ui_language: 'en',
  ui_language_stored: true,
  detection_language: 'both',
  default_threshold: '0.5',
  default_pii_types: [],
  compute_profile_override: '',
  onboarding_completed: 'true',
  onboarding_tour_version: '2',
  key_backup_done: 'true',
  detection_depth: 'thorough',
  public_authorities_are_pii: false,
  crash_reporting_enabled: 'false',
  crash_hint_shown: 'true',
  system_ram_gb: 16,
  detected_profile: 'standard',
  gpu_available: false,
  crash_reporting_available: false,
  ...changes,
});
