// Set-up for test files that run one after another on one page with one set
// of modules: each file starts from the stores and the empty body a fresh
// page has, and each test from the page's own translation instance in English.
import { setI18n } from 'react-i18next';
import { beforeAll, beforeEach } from 'vitest';
import { i18n } from '../i18n/i18n';
import { LANGUAGE_STORAGE_KEY } from '../i18n/createI18n';
import { resetStores } from './storeReset';

beforeAll(() => {
  resetStores();
  // Elements a file put into the page itself, outside what it rendered.
  if (typeof document !== 'undefined') document.body.replaceChildren();
});

beforeEach(async () => {
  // Another file may have made an instance of its own the one components use.
  setI18n(i18n);
  if (i18n.language === 'en') return;
  if (typeof window === 'undefined') {
    await i18n.changeLanguage('en');
    return;
  }
  const stored = window.localStorage.getItem(LANGUAGE_STORAGE_KEY);
  await i18n.changeLanguage('en');
  if (stored === null) window.localStorage.removeItem(LANGUAGE_STORAGE_KEY);
  else window.localStorage.setItem(LANGUAGE_STORAGE_KEY, stored);
});
