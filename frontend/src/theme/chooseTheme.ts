// The user's choice of colour theme: applied to this page and saved in the
// settings. The page's local storage belongs to its origin, which carries the
// backend's port and is new at every start; the saved setting outlives a
// restart, and the backend serves the page with it for the first paint.
import { useSettingsStore } from '../stores/settingsStore';
import { useThemeStore } from '../stores/themeStore';
import { isThemeChoice, type ThemeChoice } from './themePreference';

export function chooseTheme(theme: ThemeChoice): void {
  useThemeStore.getState().setTheme(theme);
  void useSettingsStore.getState().updateSetting('ui_theme', theme);
}

/**
 * Takes the choice saved in the settings when the page was served without it
 * (or with an older one); nothing is saved again.
 */
export function adoptSavedTheme(saved: string | null): void {
  if (!isThemeChoice(saved) || useThemeStore.getState().theme === saved) return;
  useThemeStore.getState().setTheme(saved);
}
