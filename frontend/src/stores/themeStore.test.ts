import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeDarkSchemeQuery } from '../test-support/fakeDarkSchemeQuery';
import { THEME_STORAGE_KEY } from '../theme/themePreference';

const isDark = () => document.documentElement.classList.contains('dark');

afterEach(() => {
  document.documentElement.removeAttribute('data-desktop-theme');
  document.documentElement.removeAttribute('data-theme-choice');
});

// A fresh store per test: init runs once per page.
async function freshStore() {
  vi.resetModules();
  const { useThemeStore } = await import('./themeStore');
  return useThemeStore;
}

describe('useThemeStore', () => {
  it('starts from the stored choice and shows it on the root element', async () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, 'dark');
    installFakeDarkSchemeQuery(false);
    const store = await freshStore();
    store.getState().init();
    expect(store.getState()).toMatchObject({ theme: 'dark', resolvedTheme: 'dark' });
    expect(isDark()).toBe(true);
  });

  it('reads an unknown stored value as "system"', async () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, 'blue');
    installFakeDarkSchemeQuery(true);
    const store = await freshStore();
    store.getState().init();
    expect(store.getState()).toMatchObject({ theme: 'system', resolvedTheme: 'dark' });
    expect(isDark()).toBe(true);
  });

  it('removes a dark class the page started with when the choice is light', async () => {
    document.documentElement.classList.add('dark');
    window.localStorage.setItem(THEME_STORAGE_KEY, 'light');
    installFakeDarkSchemeQuery(true);
    const store = await freshStore();
    store.getState().init();
    expect(isDark()).toBe(false);
  });

  it('follows the system only while the choice is "system"', async () => {
    window.localStorage.setItem(THEME_STORAGE_KEY, 'light');
    const system = installFakeDarkSchemeQuery(false);
    const store = await freshStore();
    store.getState().init();

    system.setSystemDark(true);
    expect(store.getState().resolvedTheme).toBe('light');
    expect(isDark()).toBe(false);

    store.getState().setTheme('system');
    expect(store.getState().resolvedTheme).toBe('dark');
    expect(isDark()).toBe(true);

    system.setSystemDark(false);
    expect(store.getState()).toMatchObject({ theme: 'system', resolvedTheme: 'light' });
    expect(isDark()).toBe(false);
  });

  it('starts from the desktop theme the host marked, then follows the media query', async () => {
    document.documentElement.setAttribute('data-desktop-theme', 'dark');
    // The engine reports the desktop's dark scheme only after the page started.
    const system = installFakeDarkSchemeQuery(false);
    const store = await freshStore();
    store.getState().init();
    expect(store.getState()).toMatchObject({ theme: 'system', resolvedTheme: 'dark' });
    expect(isDark()).toBe(true);

    system.setSystemDark(true);
    expect(store.getState().resolvedTheme).toBe('dark');

    // The desktop turns light later: a choice of "system" then follows the
    // media query, not the mark the page started with.
    system.setSystemDark(false);
    store.getState().setTheme('dark');
    store.getState().setTheme('system');
    expect(store.getState().resolvedTheme).toBe('light');
    expect(isDark()).toBe(false);
  });

  it('initialises once per page', async () => {
    const system = installFakeDarkSchemeQuery(false);
    const store = await freshStore();
    store.getState().init();
    store.getState().setTheme('dark');
    store.getState().init();
    expect(store.getState().theme).toBe('dark');
    expect(system.listenerCount()).toBe(1);
  });

  it('stores a new choice and applies it', async () => {
    installFakeDarkSchemeQuery(false);
    const store = await freshStore();
    store.getState().init();
    store.getState().setTheme('dark');
    expect(window.localStorage.getItem(THEME_STORAGE_KEY)).toBe('dark');
    expect(isDark()).toBe(true);
  });

  it('still applies a choice that storage refuses to keep', async () => {
    installFakeDarkSchemeQuery(false);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota exceeded', 'QuotaExceededError');
    });
    const store = await freshStore();
    store.getState().init();
    store.getState().setTheme('dark');
    expect(store.getState().resolvedTheme).toBe('dark');
    expect(isDark()).toBe(true);
  });
});
