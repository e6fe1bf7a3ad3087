// The full-screen first-run download of the missing models, with a bar per
// model and in total, cancel, retry and skip.
import { AlertCircle, CheckCircle2, Clock, Download, XCircle } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { formatModelSize, isModelDone, modelLabel, primaryContextModel, totalProgress } from '../lib/modelProgress';
import { useModelDownload } from './useModelDownload';

export function ModelDownloadProgress({ onComplete }: { onComplete: () => void }) {
  const { t } = useTranslation();
  const { phase, models, totalMb, error, progress, download, cancel } = useModelDownload(onComplete);
  const primary = primaryContextModel(models);
  const total = totalProgress(models, progress);
  const showRows = phase === 'needsDownload' || phase === 'downloading' || phase === 'error';

  return (
    <div className="flex h-full min-h-screen items-center justify-center p-6" data-testid="model-download">
      <div className="flex w-full max-w-lg flex-col gap-4">
        <div className="flex flex-col items-center gap-2 text-center">
          {phase === 'complete' ? <CheckCircle2 className="size-10 text-green-600" /> : <Download className="size-10" />}
          <h1 className="text-xl font-semibold">{phase === 'complete' ? t('onboarding.allComplete') : t('onboarding.downloadingModels')}</h1>
          <p className="text-sm text-muted-foreground">{phase === 'complete' ? t('onboarding.allCompleteHint') : t('onboarding.downloadingModelsHint')}</p>
        </div>

        {error && (
          <div role="alert" className="flex items-start gap-2 rounded-md border border-red-300 bg-red-50 p-3 text-sm text-red-800">
            <AlertCircle className="mt-0.5 size-4 shrink-0" />
            {error}
          </div>
        )}

        {phase === 'downloading' && (
          <div className="flex flex-col gap-1">
            <div className="flex justify-between text-sm">
              <span>{t('onboarding.totalProgress', { done: total.done, total: total.total })}</span>
              <span>{total.percent}%</span>
            </div>
            <div className="h-2 overflow-hidden rounded bg-muted">
              <div className="h-full bg-primary transition-all" style={{ width: `${total.percent}%` }} />
            </div>
          </div>
        )}

        {showRows && (
          <ul className="flex flex-col gap-2">
            {Object.entries(models).map(([name, info]) => {
              const own = progress[name];
              const done = isModelDone(info, own);
              const downloading = !done && own?.status === 'downloading';
              const failed = !done && own?.status === 'error';
              const percent = own?.percentage ?? 0;
              return (
                <li key={name} className="flex flex-col gap-1 rounded-md border p-3" data-testid="model-row">
                  <div className="flex items-center gap-2">
                    {done ? (
                      <CheckCircle2 className="size-4 text-green-600" />
                    ) : failed ? (
                      <XCircle className="size-4 text-red-600" />
                    ) : downloading ? (
                      <Spinner className="size-4" />
                    ) : (
                      <Clock className="size-4 text-muted-foreground" />
                    )}
                    <span className="text-sm font-medium">{t(modelLabel(info.model_type, info.model_type === 'slm' && name !== primary))}</span>
                  </div>
                  <span className="text-xs text-muted-foreground">
                    {done
                      ? t('onboarding.modelComplete')
                      : failed
                        ? t('onboarding.modelError')
                        : downloading
                          ? percent > 0
                            ? `${t('onboarding.modelDownloading')} ${percent}%`
                            : t('onboarding.modelDownloading')
                          : formatModelSize(info.size_mb)}
                  </span>
                  {downloading && (
                    <div className="h-1 overflow-hidden rounded bg-muted">
                      {percent > 0 ? (
                        <div className="h-full bg-primary transition-all" style={{ width: `${percent}%` }} />
                      ) : (
                        <div className="shimmer-bar h-full w-full bg-primary/40" />
                      )}
                    </div>
                  )}
                </li>
              );
            })}
          </ul>
        )}

        {phase === 'needsDownload' && (
          <p className="text-center text-sm text-muted-foreground">{t('onboarding.downloadSize', { size: `~${formatModelSize(totalMb)}` })}</p>
        )}
        {phase === 'checking' && (
          <div className="flex justify-center">
            <Spinner className="size-6" />
          </div>
        )}

        <div className="flex justify-center gap-2">
          {phase === 'needsDownload' && <Button onClick={() => void download()}>{t('onboarding.downloadButton')}</Button>}
          {phase === 'downloading' && (
            <Button variant="outline" onClick={cancel}>
              {t('onboarding.cancelDownload')}
            </Button>
          )}
          {phase === 'error' && <Button onClick={() => void download()}>{t('onboarding.retryDownload')}</Button>}
          {phase !== 'complete' && phase !== 'checking' && (
            <Button variant="ghost" onClick={onComplete}>
              {t('onboarding.skipForNow')}
            </Button>
          )}
        </div>
      </div>
    </div>
  );
}
