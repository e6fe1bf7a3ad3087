// The backend's settings, mirrored for the interface. Actions never throw.
import { create } from 'zustand';
import { api } from '../api/backendApi';
import type { SettingsKey, SettingsRecord } from '../api/records';
import { withStartupRetry } from '../api/startup-retry';
import { i18n } from '../i18n/i18n';
import { LANGUAGE_STORAGE_KEY } from '../i18n/createI18n';
import type { Outcome } from './outcome';
import {
  decideUiLanguage,
  DEFAULT_THRESHOLD,
  fieldsAfterUpdate,
  fieldsFromLoad,
  INITIAL_SETTINGS,
  parseThreshold,
  type SettingsFields,
} from './settingsRecord';

interface SettingsState extends SettingsFields {
  isLoaded: boolean;
  loadFailed: boolean;
  /** Loads the record, retrying while the backend may still be starting. */
  loadSettings: () => Promise<Outcome<'ok' | 'error'>>;
  /** Stores one setting; true on success. */
  updateSetting: (key: SettingsKey, value: unknown) => Promise<boolean>;
}

type ThresholdListener = (threshold: number) => void;
const thresholdListeners = new Set<ThresholdListener>();

/**
 * Registers a listener told the default threshold each time the review
 * should take it: after every load and after storing the threshold. Answers
 * the function that removes the listener.
 */
export function onDefaultThresholdApplied(listener: ThresholdListener): () => void {
  thresholdListeners.add(listener);
  return () => thresholdListeners.delete(listener);
}

const applyThreshold = (threshold: number) => thresholdListeners.forEach((listener) => listener(threshold));

async function switchLanguage(language: string): Promise<void> {
  if (i18n.language !== language) await i18n.changeLanguage(language);
}

function rememberLanguage(language: string): void {
  try {
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // Without storage the next start decides again.
  }
}

export const useSettingsStore = create<SettingsState>()((set) => ({
  ...INITIAL_SETTINGS,
  isLoaded: false,
  loadFailed: false,

  loadSettings: async () => {
    set({ loadFailed: false });
    let record: SettingsRecord;
    try {
      record = await withStartupRetry(() => api.settings.get());
    } catch {
      set({ loadFailed: true });
      return 'error';
    }
    try {
      const uiLanguage = decideUiLanguage(record, typeof navigator !== 'undefined' ? navigator.language : null);
      set({ ...fieldsFromLoad(record, uiLanguage), isLoaded: true, loadFailed: false });
      if (record.ui_language_stored !== true) {
        await api.settings.update({ ui_language: uiLanguage }).catch(() => undefined);
      }
      applyThreshold(parseThreshold(record.default_threshold) ?? DEFAULT_THRESHOLD);
      await switchLanguage(uiLanguage);
    } catch {
      // The record arrived; whatever could be applied stays applied.
    }
    return 'ok';
  },

  updateSetting: async (key, value) => {
    try {
      const record = await api.settings.update({ [key]: value });
      set(fieldsAfterUpdate(record));
      if (key === 'default_threshold') {
        const threshold = parseThreshold(record.default_threshold);
        if (threshold !== null) applyThreshold(threshold);
      }
      if (key === 'ui_language' && typeof value === 'string') {
        await switchLanguage(value);
        rememberLanguage(value);
      }
      return true;
    } catch {
      return false;
    }
  },
}));
