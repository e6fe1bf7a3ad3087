// The page's translation instance, set up when this module is first imported
// (before start-up renders anything).
import { createI18n } from './createI18n';


export const i18n = createI18n();
