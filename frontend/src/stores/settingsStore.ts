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
  /**
   * The compute profile the running backend took at its start (the stored
   * override of the first load); a different one takes effect only after a
   * restart. Null until the first load.
   */
  computeProfileAtStart: string | null;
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

/**
 * Saves go to the backend one at a time, in the order they were asked for,
 * so the last answer taken holds the last value chosen. A value asked for
 * while an earlier one of the same key still waits takes that one's place
 * (a slider's drag sends only the value it stops at once the save before it
 * is answered), and an answer whose value a waiting save replaces is not
 * taken into the store.
 */
interface PendingSave {
  key: SettingsKey;
  value: unknown;
  apply: (record: SettingsRecord) => Promise<void>;
  settle: ((stored: boolean) => void)[];
}

const waitingSaves: PendingSave[] = [];
let saving = false;

async function runSaves(): Promise<void> {
  saving = true;
  for (let save = waitingSaves.shift(); save; save = waitingSaves.shift()) {
    let stored = false;
    try {
      const record = await api.settings.update({ [save.key]: save.value });
      stored = true;
      // Answers come in the order the saves went out, so each record is newer
      // than the one before; a waiting save of the same key replaces this value.
      const key = save.key;
      if (!waitingSaves.some((waiting) => waiting.key === key)) await save.apply(record);
    } catch {
      // Refused or not reached: false to everyone who asked for this value.
    }
    save.settle.forEach((settle) => settle(stored));
  }
  saving = false;
}

function queueSave(key: SettingsKey, value: unknown, apply: PendingSave['apply']): Promise<boolean> {
  return new Promise<boolean>((resolve) => {
    const waiting = waitingSaves.find((save) => save.key === key);
    if (waiting) {
      Object.assign(waiting, { value, apply });
      waiting.settle.push(resolve);
    } else {
      waitingSaves.push({ key, value, apply, settle: [resolve] });
    }
    if (!saving) void runSaves();
  });
}

export const useSettingsStore = create<SettingsState>()((set) => ({
  ...INITIAL_SETTINGS,
  isLoaded: false,
  loadFailed: false,
  computeProfileAtStart: null,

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
      set((state) => ({
        ...fieldsFromLoad(record, uiLanguage),
        isLoaded: true,
        loadFailed: false,
        computeProfileAtStart: state.computeProfileAtStart ?? record.compute_profile_override,
      }));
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

  updateSetting: (key, value) => queueSave(key, value, async (record) => {
    set(fieldsAfterUpdate(record));
    if (key === 'default_threshold') {
      const threshold = parseThreshold(record.default_threshold);
      if (threshold !== null) applyThreshold(threshold);
    }
    if (key === 'ui_language' && typeof value === 'string') {
      await switchLanguage(value);
      rememberLanguage(value);
    }
  }),
}));
