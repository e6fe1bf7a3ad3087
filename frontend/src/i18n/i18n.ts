// The page's translation instance, set up when this module is first imported
// (before start-up renders anything). The page's language tag follows it from
// here on, so the first paint already carries the right one.
import { createI18n } from './createI18n';
import { followDocumentLanguage } from './documentLanguage';

export const i18n = createI18n();
followDocumentLanguage(i18n);
