import { useCallback, useEffect, useState } from 'react';
import { api } from '../api/backendApi';
import type { ModelsStatus } from '../api/records';

/** Set by the settings before a reload to offer the model download once more. */
export const REDOWNLOAD_MODELS_KEY = 'veskor_redownload_models';

function takeRedownloadFlag(): boolean {
  try {
    const present = window.localStorage.getItem(REDOWNLOAD_MODELS_KEY) !== null;
    if (present) window.localStorage.removeItem(REDOWNLOAD_MODELS_KEY);
    return present;
  } catch {
    return false;
  }
}

export const allModelsDownloaded = (status: ModelsStatus) =>
  Object.values(status.models ?? {}).every((model) => model.downloaded === true);

/**
 * Whether the models are known to be in place: checked whenever the backend
 * becomes ready; a failed check counts as done. Otherwise the model download
 * view marks it done when it finishes.
 */
export function useModelCheck(ready: boolean): { modelCheckDone: boolean; markModelCheckDone: () => void } {
  const [modelCheckDone, setModelCheckDone] = useState(false);
  useEffect(() => {
    if (!ready) return;
    const redownload = takeRedownloadFlag();
    api.models.status().then(
      (status) => {
        if (allModelsDownloaded(status) && !redownload) setModelCheckDone(true);
      },
      () => setModelCheckDone(true),
    );
  }, [ready]);
  const markModelCheckDone = useCallback(() => setModelCheckDone(true), []);
  return { modelCheckDone, markModelCheckDone };
}
