import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeDarkSchemeQuery } from '../test-support/fakeDarkSchemeQuery';
import { THEME_STORAGE_KEY } from './themePreference';

const isDark = () => document.documentElement.classList.contains('dark');

afterEach(() => {
  document.documentElement.removeAttribute('data-desktop-theme');
  document.documentElement.removeAttribute('data-theme-choice');
});

async function runPreRenderStep() {
  vi.resetModules();
  await import('./preRenderTheme');
}

describe('theme step before the first render', () => {
  const cases: { stored: string | null; systemDark: boolean; dark: boolean }[] = [
    { stored: 'dark', systemDark: false, dark: true },
    { stored: 'dark', systemDark: true, dark: true },
    { stored: 'light', systemDark: true, dark: false },
    { stored: 'system', systemDark: true, dark: true },
    { stored: 'system', systemDark: false, dark: false },
    { stored: null, systemDark: true, dark: true },
    { stored: null, systemDark: false, dark: false },
    // An unknown value counts as "system", as it does for the theme store.
    { stored: 'blue', systemDark: true, dark: true },
    { stored: 'blue', systemDark: false, dark: false },
  ];

  it.each(cases)('stored $stored, system dark $systemDark: dark class $dark', async ({ stored, systemDark, dark }) => {
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    installFakeDarkSchemeQuery(systemDark);
    await runPreRenderStep();
    expect(isDark()).toBe(dark);
  });

  // The host marks the desktop's theme on <html> before the page loads; the
  // engine's media query may still report light at that moment.
  const markedCases: { stored: string | null; desktop: string; systemDark: boolean; dark: boolean }[] = [
    { stored: null, desktop: 'dark', systemDark: false, dark: true },
    { stored: 'system', desktop: 'dark', systemDark: false, dark: true },
    { stored: null, desktop: 'light', systemDark: true, dark: false },
    { stored: 'light', desktop: 'dark', systemDark: true, dark: false },
    { stored: 'dark', desktop: 'light', systemDark: false, dark: true },
    // A mark the page does not know leaves the media query to decide.
    { stored: null, desktop: 'dusk', systemDark: true, dark: true },
  ];

  it.each(markedCases)(
    'stored $stored, desktop marked $desktop, media query dark $systemDark: dark class $dark',
    async ({ stored, desktop, systemDark, dark }) => {
      if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
      document.documentElement.setAttribute('data-desktop-theme', desktop);
      installFakeDarkSchemeQuery(systemDark);
      await runPreRenderStep();
      expect(isDark()).toBe(dark);
    },
  );

  // After a restart the page has a new origin and empty local storage; the
  // backend serves it with the saved choice on <html>.
  const savedCases: { saved: string; stored: string | null; systemDark: boolean; dark: boolean }[] = [
    { saved: 'dark', stored: null, systemDark: false, dark: true },
    { saved: 'light', stored: null, systemDark: true, dark: false },
    { saved: 'system', stored: null, systemDark: true, dark: true },
    // The saved choice outlives the page; a leftover in this origin's storage does not decide.
    { saved: 'light', stored: 'dark', systemDark: false, dark: false },
    { saved: 'dark', stored: 'light', systemDark: false, dark: true },
    // A mark the page does not know leaves the decision to local storage.
    { saved: 'blue', stored: 'dark', systemDark: false, dark: true },
  ];

  it.each(savedCases)('saved $saved, stored $stored, system dark $systemDark: dark class $dark', async ({ saved, stored, systemDark, dark }) => {
    document.documentElement.setAttribute('data-theme-choice', saved);
    if (stored !== null) window.localStorage.setItem(THEME_STORAGE_KEY, stored);
    installFakeDarkSchemeQuery(systemDark);
    await runPreRenderStep();
    expect(isDark()).toBe(dark);
  });

  it('falls back to the system preference when storage refuses access', async () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('storage disabled', 'SecurityError');
    });
    installFakeDarkSchemeQuery(true);
    await runPreRenderStep();
    expect(isDark()).toBe(true);
  });

  it('leaves the page light where the system preference cannot be asked', async () => {
    vi.stubGlobal('matchMedia', undefined);
    await runPreRenderStep();
    expect(isDark()).toBe(false);
  });
});
