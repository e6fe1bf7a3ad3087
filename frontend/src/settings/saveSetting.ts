// Stores one setting and tells the user how it went.
import { toast } from 'sonner';
import type { SettingsKey } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useSettingsStore } from '../stores/settingsStore';

/** Saves one key through the settings store; a toast reports success or failure. Answers the outcome. */
export async function saveSetting(key: SettingsKey, value: unknown): Promise<boolean> {
  const saved = await useSettingsStore.getState().updateSetting(key, value);
  if (saved) toast.success(i18n.t('toast.settingsSaved'));
  else toast.error(i18n.t('toast.settingsSaveFailed'));
  return saved;
}
