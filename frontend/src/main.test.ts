import { describe, expect, it, vi } from 'vitest';
import { installFakeDarkSchemeQuery } from './test-support/fakeDarkSchemeQuery';

// What the page looks like at the moment start-up begins to render.
const atBoot = vi.hoisted(() => ({ dark: null as boolean | null, language: null as string | null }));

vi.mock('./startup/boot', async () => {
  const { getI18n } = await import('react-i18next');
  return {
    boot: () => {
      atBoot.dark = document.documentElement.classList.contains('dark');
      atBoot.language = getI18n()?.isInitialized ? getI18n().language : null;
    },
  };
});

describe('entry module', () => {
  const cases = [
    { theme: 'dark', language: 'de', dark: true },
    { theme: 'light', language: 'en', dark: false },
  ];

  it.each(cases)(
    'has the $theme theme and the $language texts in place before start-up renders',
    async ({ theme, language, dark }) => {
      window.localStorage.setItem('veskor_theme', theme);
      window.localStorage.setItem('veskor_language', language);
      installFakeDarkSchemeQuery(!dark);
      atBoot.dark = null;
      atBoot.language = null;
      vi.resetModules();

      await import('./main');

      expect(atBoot).toEqual({ dark, language });
    },
  );
});
