import { useTranslation } from 'react-i18next';
import { useDelayElapsed } from '../../hooks/useDelayElapsed';
import { Button } from '../../components/ui/button';
import { Spinner } from '../../components/ui/spinner';
import { FailureNotice } from './FailureNotice';
import { StartupFrame } from './StartupFrame';

/** The loading line appears only when loading takes this long. */
export const LOADING_TEXT_DELAY_MS = 5_000;

interface WorkspaceLoadScreenProps {
  variant: 'loading' | 'failed';
  onRetry: () => void;
}

/** Shown while the saved settings load, and when they could not be loaded. */
export function WorkspaceLoadScreen({ variant, onRetry }: WorkspaceLoadScreenProps) {
  return <StartupFrame>{variant === 'loading' ? <LoadingContent /> : <FailedContent onRetry={onRetry} />}</StartupFrame>;
}

function LoadingContent() {
  const { t } = useTranslation();
  const showText = useDelayElapsed(LOADING_TEXT_DELAY_MS);
  return (
    <div role="status" aria-live="polite" className="flex flex-col items-center gap-3">
      <Spinner className="size-8" />
      {showText && <p className="text-base text-muted-foreground">{t('startup.loadingWorkspace')}</p>}
    </div>
  );
}

function FailedContent({ onRetry }: { onRetry: () => void }) {
  const { t } = useTranslation();
  return (
    <FailureNotice title={t('startup.stateLoadFailedTitle')} hint={t('startup.stateLoadFailedHint')}>
      <Button onClick={onRetry}>{t('startup.retry')}</Button>
    </FailureNotice>
  );
}
