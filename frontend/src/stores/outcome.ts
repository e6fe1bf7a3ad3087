/**
 * What a store action answers instead of throwing: `ok` done; `cancelled`
 * stopped by the user or superseded on purpose; `stale` its answer arrived
 * after a newer request and was dropped; `error` the backend refused or
 * failed; `network` the backend could not be reached; `unavailable` the
 * service is missing here; `complete` a run finished.
 */
export type OutcomeWord = 'ok' | 'cancelled' | 'error' | 'stale' | 'unavailable' | 'complete' | 'network';

/** An action's outcome, narrowed to the words it can answer. */
export type Outcome<Word extends OutcomeWord = OutcomeWord> = Word;
