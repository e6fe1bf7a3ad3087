import { afterEach, describe, expect, it, vi } from 'vitest';
import { createI18n, LANGUAGE_STORAGE_KEY } from './createI18n';
import { followDocumentLanguage } from './documentLanguage';

describe('the page language tag follows the interface language', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    window.localStorage.clear();
  });

  it.each([
    { name: 'a stored German', stored: 'de', browser: ['en-US'], expected: 'de' },
    { name: 'a regional German browser', stored: null, browser: ['de-AT'], expected: 'de' },
    { name: 'an unsupported browser language', stored: null, browser: ['fr-FR'], expected: 'en' },
  ])('at start with $name: $expected', ({ stored, browser, expected }) => {
    if (stored) window.localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
    vi.stubGlobal('navigator', { ...window.navigator, languages: browser, language: browser[0] });
    const root = document.createElement('html');
    root.lang = 'xx';
    followDocumentLanguage(createI18n(), root);
    expect(root.lang).toBe(expected);
  });

  it('changes with every switch of the language, both ways', async () => {
    window.localStorage.setItem(LANGUAGE_STORAGE_KEY, 'en');
    const i18n = createI18n();
    const root = document.createElement('html');
    followDocumentLanguage(i18n, root);
    expect(root.lang).toBe('en');
    await i18n.changeLanguage('de');
    expect(root.lang).toBe('de');
    await i18n.changeLanguage('en');
    expect(root.lang).toBe('en');
  });
});
