import { use } from 'react';

// A promise that never settles: the view's loading fallback stays on screen.
const neverReady = new Promise<never>(() => undefined);

/**
 * Stands in for a view this build does not carry yet. It suspends for good,
 * so the place where the view belongs keeps showing its loading fallback
 * instead of made-up content.
 */
export function ViewInPreparation(_props: object): null {
  use(neverReady);
  return null;
}
