// The default-types grid's list edits.
import { ALL_PII_TYPES } from '../detection/piiTypes';

/** Removes a listed code (the others keep their order) or appends a missing one. */
export function togglePiiType(types: readonly string[], code: string): string[] {
  return types.includes(code) ? types.filter((type) => type !== code) : [...types, code];
}

/** The select-all button: an empty list when every type is on, else all of them in their order. */
export function selectAllToggle(types: readonly string[]): string[] {
  return types.length === ALL_PII_TYPES.length ? [] : [...ALL_PII_TYPES];
}
