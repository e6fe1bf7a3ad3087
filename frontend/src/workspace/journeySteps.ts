// The five steps of the way from a document to a copied result, and how far
// along it the open document is.

export const JOURNEY_STEP_KEYS = [
  'journey.upload',
  'journey.detected',
  'journey.reviewed',
  'journey.anonymized',
  'journey.copied',
] as const;

export type JourneyStepState = 'done' | 'current' | 'upcoming';

/**
 * The state of each step from each step's own condition, in step order. A
 * step is done when it or any later step holds; the first step not done is
 * the current one.
 */
export function journeyStepStates(conditions: readonly boolean[]): JourneyStepState[] {
  const done = conditions.map((_, index) => conditions.slice(index).some(Boolean));
  const current = done.indexOf(false);
  return done.map((isDone, index) => (isDone ? 'done' : index === current ? 'current' : 'upcoming'));
}
