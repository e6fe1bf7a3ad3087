// The text of a document warning in the app's language: the code's own text
// with the warning's values filled in, else the backend's sentence.
import type { TFunction } from 'i18next';
import type { DocumentWarning } from '../api/records';

const WHOLE_NUMBER = /^-?\d+$/;

/** The warning's values, with whole numbers as numbers so counts pick their plural form and format in the app's language. */
export function warningValues(params: DocumentWarning['params']): Record<string, unknown> {
  const values: Record<string, unknown> = {};
  for (const [name, value] of Object.entries(params ?? {})) {
    values[name] = typeof value === 'string' && WHOLE_NUMBER.test(value) ? Number(value) : value;
  }
  return values;
}

export function documentWarningText(t: TFunction, warning: DocumentWarning): string {
  return t(`warnings.${warning.code}`, { ...warningValues(warning.params), defaultValue: warning.message });
}
