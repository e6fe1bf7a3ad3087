// The strip above the document that a detection run changes: progress while
// it runs, then the anonymize bar, warnings and errors. It keeps its height
// from a run's start until the run's review shows, so the text stays in place.
import type { ReactNode } from 'react';
import { useHeldHeight } from './useHeldHeight';

export function RunStrip({ hold, children }: { hold: boolean; children: ReactNode }) {
  const { ref, minHeight } = useHeldHeight(hold);
  return (
    <div ref={ref} data-testid="run-strip" className="flex flex-col" style={{ minHeight }}>
      {children}
    </div>
  );
}
