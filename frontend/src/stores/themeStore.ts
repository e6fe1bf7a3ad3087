import { create } from 'zustand';
import {
  applyThemeClass,
  darkSchemeQuery,
  readStoredTheme,
  resolveTheme,
  storeTheme,
  systemPrefersDark,
  type ResolvedTheme,
  type ThemeChoice,
} from '../theme/themePreference';

interface ThemeState {
  /** The user's choice. */
  theme: ThemeChoice;
  /** The theme in force. */
  resolvedTheme: ResolvedTheme;
  /** Reads the stored choice and follows the system preference; runs once per page. */
  init: () => void;
  setTheme: (theme: ThemeChoice) => void;
}

let initialised = false;
// The system preference in force: the desktop's theme when the page started,
// then each change the media query reports.
let systemDark: boolean | null = null;
const currentSystemDark = () => systemDark ?? systemPrefersDark();

export const useThemeStore = create<ThemeState>()((set, get) => ({
  theme: 'system',
  resolvedTheme: 'light',

  init: () => {
    if (initialised) return;
    initialised = true;

    systemDark = systemPrefersDark();
    const theme = readStoredTheme();
    const resolvedTheme = resolveTheme(theme, systemDark);
    applyThemeClass(resolvedTheme);
    set({ theme, resolvedTheme });

    darkSchemeQuery()?.addEventListener('change', (event) => {
      systemDark = event.matches;
      if (get().theme !== 'system') return;
      const resolved: ResolvedTheme = event.matches ? 'dark' : 'light';
      applyThemeClass(resolved);
      set({ resolvedTheme: resolved });
    });
  },

  setTheme: (theme) => {
    storeTheme(theme);
    const resolvedTheme = resolveTheme(theme, currentSystemDark());
    applyThemeClass(resolvedTheme);
    set({ theme, resolvedTheme });
  },
}));
