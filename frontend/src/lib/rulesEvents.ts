// The window event by which every view that shows rules or profiles learns
// that they changed.

export const RULES_UPDATED_EVENT = 'veskor:rules-updated';

/** Tells every listening view that the rules or the applied profile changed. */
export function dispatchRulesUpdated(): void {
  window.dispatchEvent(new Event(RULES_UPDATED_EVENT));
}
