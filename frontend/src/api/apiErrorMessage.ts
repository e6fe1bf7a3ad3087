// The text shown for a failed document action: the most specific message
// the failure allows, down to the action's own fallback.
import { ApiError } from './apiError';
import { i18n } from '../i18n/i18n';

/** The translation of a key, or "" when the resources have no text for it. */
function textOf(key: string, values?: Record<string, unknown>): string {
  if (!i18n.exists(key)) return '';
  return i18n.t(key, values ?? {});
}

/**
 * The first non-empty of: the detailed text of the failure's code (when it
 * carries context), the short text of its code, its own message, the
 * fallback key's text.
 */
export function apiErrorMessage(failure: unknown, fallbackKey: string): string {
  if (failure instanceof ApiError && failure.code) {
    if (Object.keys(failure.context).length > 0) {
      const detailed = textOf(`apiErrors.${failure.code}_DETAILED`, failure.context);
      if (detailed) return detailed;
    }
    const short = textOf(`apiErrors.${failure.code}`);
    if (short) return short;
  }
  if (failure instanceof Error && failure.message) return failure.message;
  return i18n.t(fallbackKey);
}
