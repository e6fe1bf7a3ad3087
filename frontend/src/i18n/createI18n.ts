import i18next, { type i18n as I18n } from 'i18next';
import LanguageDetector from 'i18next-browser-languagedetector';
import { initReactI18next } from 'react-i18next';
import de from './locales/de.json';
import en from './locales/en.json';

export const LANGUAGE_STORAGE_KEY = 'veskor_language';
export const SUPPORTED_LANGUAGES = ['en', 'de'] as const;
export type Language = (typeof SUPPORTED_LANGUAGES)[number];

export const translationResources = {
  en: { translation: en },
  de: { translation: de },
} as const;

/**
 * Creates an initialised translation instance. The language is the stored
 * `veskor_language` when supported, else the first supported browser language
 * (a regional variant such as de-AT counts as its language), else English; the
 * choice is written back to `veskor_language`. Initialisation is synchronous,
 * so the first render already has its language.
 */
export function createI18n(): I18n {
  const instance = i18next.createInstance();
  void instance
    .use(LanguageDetector)
    .use(initReactI18next)
    .init({
      resources: translationResources,
      fallbackLng: 'en',
      supportedLngs: [...SUPPORTED_LANGUAGES],
      // React escapes text itself; escaping here would show entities to the user.
      interpolation: { escapeValue: false },
      detection: {
        order: ['localStorage', 'navigator'],
        lookupLocalStorage: LANGUAGE_STORAGE_KEY,
        caches: ['localStorage'],
      },
      initAsync: false,
    });
  return instance;
}
