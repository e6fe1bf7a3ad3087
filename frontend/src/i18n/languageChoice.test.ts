import { describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY } from './createI18n';

function startWith(stored: string | null, browserLanguages: string[]) {
  if (stored !== null) window.localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
  vi.stubGlobal('navigator', { ...window.navigator, languages: browserLanguages, language: browserLanguages[0] });
  return createI18n();
}

describe('choosing the interface language at start', () => {
  const cases: { name: string; stored: string | null; browser: string[]; expected: string }[] = [
    { name: 'a stored German wins over an English browser', stored: 'de', browser: ['en-US', 'en'], expected: 'de' },
    { name: 'a stored English wins over a German browser', stored: 'en', browser: ['de-DE', 'de'], expected: 'en' },
    { name: 'an unsupported stored value leaves it to the browser', stored: 'fr', browser: ['de-DE'], expected: 'de' },
    { name: 'a regional German browser gives German', stored: null, browser: ['de-AT'], expected: 'de' },
    { name: 'French then German gives German', stored: null, browser: ['fr-FR', 'fr', 'de'], expected: 'de' },
    { name: 'only French gives English', stored: null, browser: ['fr-FR', 'fr'], expected: 'en' },
    { name: 'an exact match later in the list beats a regional one earlier', stored: null, browser: ['de-CH', 'en'], expected: 'en' },
  ];

  it.each(cases)('$name', ({ stored, browser, expected }) => {
    const i18n = startWith(stored, browser);
    expect(i18n.isInitialized).toBe(true);
    expect(i18n.language).toBe(expected);
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe(expected);
  });

  it('remembers a later change of language', async () => {
    const i18n = startWith(null, ['en-US']);
    await i18n.changeLanguage('de');
    expect(window.localStorage.getItem(LANGUAGE_STORAGE_KEY)).toBe('de');
  });

  it('inserts values as they are, leaving escaping to the rendering layer', () => {
    const i18n = startWith('en', ['en']);
    expect(i18n.t('missing.key', { defaultValue: 'Open {{name}}', name: 'a <b> & "c"' })).toBe('Open a <b> & "c"');
  });
});
