// Whether every detection model is on disk, asked once each time the view
// mounts, or when the guided tour (which asks the backend nothing) has ended.
import { useEffect, useState } from 'react';
import { api } from '../api/backendApi';
import { useTourStore } from '../stores/tourStore';

/** True when every model is downloaded; false while unknown or when the request failed. */
export function useModelsReady(): boolean {
  const [ready, setReady] = useState(false);
  const tourRunning = useTourStore((state) => state.running);
  useEffect(() => {
    if (tourRunning) return;
    let mounted = true;
    api.models
      .status()
      .then((status) => {
        if (mounted) setReady(Object.values(status?.models ?? {}).every((model) => model.downloaded === true));
      })
      .catch(() => undefined);
    return () => {
      mounted = false;
    };
  }, [tourRunning]);
  return ready;
}

/** Asks the next start to offer the model download once, then reloads the page. */
export function requestModelRedownload(): void {
  try {
    window.localStorage.setItem('veskor_redownload_models', 'true');
  } catch {
    // Without storage the start-up check decides by the models alone.
  }
  window.location.reload();
}
