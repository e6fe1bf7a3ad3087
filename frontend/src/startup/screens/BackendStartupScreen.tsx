import { RotateCw } from 'lucide-react';
import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useDelayElapsed } from '../../hooks/useDelayElapsed';
import { getBackendFailure, restartApplication } from '../../platform/backendLifecycle';
import { Button } from '../../components/ui/button';
import { Spinner } from '../../components/ui/spinner';
import { FailureNotice } from './FailureNotice';
import { StartupFrame } from './StartupFrame';
import { StartupSupportLinks } from './StartupSupportLinks';

/** After this long in the starting state a second, reassuring line appears. */
export const STILL_STARTING_DELAY_MS = 45_000;

/** The backend states this screen stands for. */
export type BackendStartupState = 'starting' | 'failed' | 'died';

/** Full-window screen shown while the backend is not (yet) usable. */
export function BackendStartupScreen({ state }: { state: BackendStartupState }) {
  return (
    <StartupFrame>
      {state === 'starting' && <StartingContent />}
      {state === 'failed' && <FailedContent />}
      {state === 'died' && <DiedContent />}
    </StartupFrame>
  );
}

// Its own component so the delay restarts, and its line goes away, whenever the
// starting state is left and entered again.
function StartingContent() {
  const { t } = useTranslation();
  const stillStarting = useDelayElapsed(STILL_STARTING_DELAY_MS);
  return (
    <div role="status" aria-live="polite" className="flex flex-col items-center gap-3">
      <Spinner className="size-8" />
      <p className="text-base text-muted-foreground">{t('startup.starting')}</p>
      {stillStarting && <p className="max-w-md text-sm text-muted-foreground">{t('startup.stillStarting')}</p>}
    </div>
  );
}

const HINT_BY_FAILURE: Record<string, string> = {
  engine_import: 'startup.engineImportHint',
  engine_import_timeout: 'startup.engineImportTimeoutHint',
};

function FailedContent() {
  const { t } = useTranslation();
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    void getBackendFailure().then((kind) => {
      if (current) setFailure(kind);
    });
    return () => {
      current = false;
    };
  }, []);
  const hintKey = (failure && HINT_BY_FAILURE[failure]) ?? 'startup.failedHint';
  return (
    <FailureNotice title={t('startup.failedTitle')} hint={t(hintKey)}>
      <Button variant="outline" onClick={() => void restartApplication()}>
        <RotateCw aria-hidden="true" className="size-4" />
        {t('startup.retry')}
      </Button>
      <StartupSupportLinks />
    </FailureNotice>
  );
}

function DiedContent() {
  const { t } = useTranslation();
  return (
    <FailureNotice title={t('startup.diedTitle')} hint={t('startup.diedHint')}>
      <Button onClick={() => void restartApplication()}>{t('startup.restart')}</Button>
      <StartupSupportLinks />
    </FailureNotice>
  );
}
