// A flag that turns on in a background render after its condition does, and
// off at once. Unlike a deferred value it never keeps an old "on" across a
// spell of the condition being off, so what it gates always comes after the
// render that turned the condition on.
import { startTransition, useEffect, useState } from 'react';

export function useBackgroundShown(on: boolean): boolean {
  // On from the start when the condition is: nothing streams in before it.
  const [shown, setShown] = useState(on);
  if (!on && shown) setShown(false);
  useEffect(() => {
    if (on) startTransition(() => setShown(true));
  }, [on]);
  return on && shown;
}
