// The colour theme the user chose, how it resolves against the system
// preference, and how the theme in force shows on the page (the class `dark`
// on <html>). This module imports nothing so that the entry can run it before
// any other code.

export type ThemeChoice = 'system' | 'light' | 'dark';
export type ResolvedTheme = 'light' | 'dark';

export const THEME_STORAGE_KEY = 'veskor_theme';
const DARK_SCHEME_QUERY = '(prefers-color-scheme: dark)';
const DARK_CLASS = 'dark';
const DESKTOP_THEME_ATTRIBUTE = 'data-desktop-theme';
/**
 * The choice saved in the settings, which the backend writes on <html> when
 * it serves the page. The page's local storage belongs to its origin, and the
 * origin carries the backend's port, which is new at every start: the saved
 * setting is what outlives a restart.
 */
const THEME_CHOICE_ATTRIBUTE = 'data-theme-choice';

export const isThemeChoice = (value: unknown): value is ThemeChoice => value === 'system' || value === 'light' || value === 'dark';

/** The choice the backend marked on <html>, or null where the page carries none. */
export function markedThemeChoice(): ThemeChoice | null {
  const marked = document.documentElement.getAttribute(THEME_CHOICE_ATTRIBUTE);
  return isThemeChoice(marked) ? marked : null;
}

/**
 * The stored choice: the saved one the page was served with, else the one in
 * local storage; anything other than "light" or "dark" (or no storage) reads
 * as "system".
 */
export function readStoredTheme(): ThemeChoice {
  try {
    const stored = markedThemeChoice() ?? window.localStorage.getItem(THEME_STORAGE_KEY);
    return stored === 'light' || stored === 'dark' ? stored : 'system';
  } catch {
    return 'system';
  }
}

/** Stores the choice for this page; a page without usable storage simply does not remember it. */
export function storeTheme(theme: ThemeChoice): void {
  try {
    if (document.documentElement.hasAttribute(THEME_CHOICE_ATTRIBUTE)) {
      document.documentElement.setAttribute(THEME_CHOICE_ATTRIBUTE, theme);
    }
    window.localStorage.setItem(THEME_STORAGE_KEY, theme);
  } catch {
    // Nothing to do: the choice still applies to this page.
  }
}

/** The system's dark-scheme media query, or null where the page cannot ask. */
export function darkSchemeQuery(): MediaQueryList | null {
  try {
    return typeof window.matchMedia === 'function' ? window.matchMedia(DARK_SCHEME_QUERY) : null;
  } catch {
    return null;
  }
}

/**
 * The desktop's theme as the host marked it on <html> before the page loaded
 * (`data-desktop-theme`), or null where no host marked it (a plain browser).
 */
export function markedDesktopTheme(): ResolvedTheme | null {
  const marked = document.documentElement.getAttribute(DESKTOP_THEME_ATTRIBUTE);
  return marked === 'dark' || marked === 'light' ? marked : null;
}

/**
 * Whether the system prefers dark when the page starts. The host's mark comes
 * first: the stylesheet painted the page in that theme before this code ran,
 * and the mark is there from the start, where the engine's media query
 * depends on when the engine passed the desktop's scheme on. Later changes
 * come from the media query's change events.
 */
export function systemPrefersDark(): boolean {
  const marked = markedDesktopTheme();
  if (marked) return marked === 'dark';
  return darkSchemeQuery()?.matches ?? false;
}

export function resolveTheme(theme: ThemeChoice, prefersDark: boolean = systemPrefersDark()): ResolvedTheme {
  if (theme === 'system') return prefersDark ? 'dark' : 'light';
  return theme;
}

export function applyThemeClass(resolved: ResolvedTheme): void {
  document.documentElement.classList.toggle(DARK_CLASS, resolved === 'dark');
}

/**
 * Puts the class `dark` on <html> when the stored choice resolves to dark.
 * Runs before the first render so a dark page never flashes light; it only
 * adds the class, the theme store owns it afterwards. Until the page has
 * rendered, the stylesheet shows the colour of the desktop's theme.
 */
export function applyStoredThemeBeforeRender(): void {
  try {
    if (resolveTheme(readStoredTheme()) === 'dark') {
      document.documentElement.classList.add(DARK_CLASS);
    }
  } catch {
    // A page that cannot be styled yet starts light; the theme store retries.
  }
}
