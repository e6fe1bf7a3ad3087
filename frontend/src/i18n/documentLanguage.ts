// The page's language tag (<html lang>) follows the interface language, so
// that assistive technology reads the texts with the right pronunciation and
// the engine hyphenates and formats them for that language.
import type { i18n as I18n } from 'i18next';

/** The language part of the instance's language ("de" for "de-AT"), or null before it has one. */
function interfaceLanguage(instance: I18n): string | null {
  const language = instance.resolvedLanguage ?? instance.language;
  return language ? language.split('-')[0] : null;
}

/** Marks <html lang> with the current interface language now and on every later change. */
export function followDocumentLanguage(instance: I18n, root: HTMLElement = document.documentElement): void {
  const mark = () => {
    const language = interfaceLanguage(instance);
    if (language) root.lang = language;
  };
  mark();
  instance.on('languageChanged', mark);
}
