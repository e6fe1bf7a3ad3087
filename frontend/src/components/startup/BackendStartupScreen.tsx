import { Loader2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { useDelayElapsed } from '../../hooks/useDelayElapsed';
import { StartupFrame } from './StartupFrame';

/** After this long in the starting state a second, reassuring line appears. */
export const STILL_STARTING_DELAY_MS = 45_000;

/** The backend states this screen stands for. */
export type BackendStartupState = 'starting';

interface BackendStartupScreenProps {
  state: BackendStartupState;
}

/** Full-window screen shown while the backend is not (yet) usable. */
export function BackendStartupScreen({ state }: BackendStartupScreenProps) {
  return <StartupFrame>{state === 'starting' && <StartingContent />}</StartupFrame>;
}

// Its own component so the delay restarts, and its line goes away, whenever the
// starting state is left and entered again.
function StartingContent() {
  const { t } = useTranslation();
  const stillStarting = useDelayElapsed(STILL_STARTING_DELAY_MS);
  return (
    <div role="status" aria-live="polite" className="flex flex-col items-center gap-3">
      <Loader2 aria-hidden="true" className="size-8 animate-spin text-primary" />
      <p className="text-base text-muted-foreground">{t('startup.starting')}</p>
      {stillStarting && (
        <p className="max-w-md text-sm text-muted-foreground">{t('startup.stillStarting')}</p>
      )}
    </div>
  );
}
