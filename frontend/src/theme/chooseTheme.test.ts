import { afterEach, describe, expect, it, vi } from 'vitest';
import { useThemeStore } from '../stores/themeStore';
import { installFakeApi } from '../test-support/fakeApi';
import { installFakeDarkSchemeQuery } from '../test-support/fakeDarkSchemeQuery';
import { settingsRecord } from '../test-support/settingsRecord';
import { adoptSavedTheme, chooseTheme } from './chooseTheme';

const isDark = () => document.documentElement.classList.contains('dark');

afterEach(() => document.documentElement.removeAttribute('data-theme-choice'));

describe('the theme choice across restarts', () => {
  it('a new choice applies at once and is saved in the settings', async () => {
    const api = installFakeApi();
    api.answer('PUT /api/settings', { json: settingsRecord({ ui_theme: 'dark' }) });
    installFakeDarkSchemeQuery(false);
    chooseTheme('dark');
    expect(useThemeStore.getState()).toMatchObject({ theme: 'dark', resolvedTheme: 'dark' });
    expect(isDark()).toBe(true);
    await vi.waitFor(() => expect(api.sentTo('PUT /api/settings').map((r) => r.body)).toEqual([{ ui_theme: 'dark' }]));
  });

  it('a page served with an older choice takes the saved one without saving it again', () => {
    const api = installFakeApi();
    installFakeDarkSchemeQuery(false);
    document.documentElement.setAttribute('data-theme-choice', 'dark');
    useThemeStore.getState().setTheme('dark');
    adoptSavedTheme('light');
    expect(useThemeStore.getState()).toMatchObject({ theme: 'light', resolvedTheme: 'light' });
    expect(isDark()).toBe(false);
    // A reload of this page starts from the saved choice as well.
    expect(document.documentElement.getAttribute('data-theme-choice')).toBe('light');
    // A backend that keeps no choice, or an unknown value, changes nothing.
    adoptSavedTheme(null);
    adoptSavedTheme('blue');
    expect(useThemeStore.getState().theme).toBe('light');
    expect(api.sent).toEqual([]);
  });
});
