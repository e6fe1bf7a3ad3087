// The model download view's state: the status check on mount, one current
// download at a time (older ones go stale), cancel, and the hand-over.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { api } from '../api/backendApi';
import { DownloadStreamBuffer, requestModelDownload } from '../api/modelDownloadStream';
import type { ModelInfo } from '../api/records';
import type { ModelProgress } from '../lib/modelProgress';
import { applyDownloadEvent } from './downloadEvents';

export type DownloadPhase = 'checking' | 'needsDownload' | 'downloading' | 'complete' | 'error';

const isAbort = (error: unknown) => error instanceof DOMException && error.name === 'AbortError';

async function errorDetail(response: Response): Promise<string> {
  try {
    const body = (await response.json()) as { detail?: unknown };
    return typeof body.detail === 'string' && body.detail ? body.detail : 'Download failed';
  } catch {
    return 'Download failed';
  }
}

export function useModelDownload(onComplete: () => void) {
  const { t } = useTranslation();
  const [phase, setPhase] = useState<DownloadPhase>('checking');
  const [models, setModels] = useState<Record<string, ModelInfo>>({});
  const [totalMb, setTotalMb] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [progress, setProgress] = useState<Record<string, ModelProgress>>({});
  const controller = useRef<AbortController | null>(null);
  const generation = useRef(0);
  const completeRef = useRef(onComplete);
  completeRef.current = onComplete;

  useEffect(() => {
    let mounted = true;
    let timer: ReturnType<typeof setTimeout> | undefined;
    api.models.status().then(
      (status) => {
        if (!mounted) return;
        const listed = status?.models ?? {};
        setModels(listed);
        setTotalMb(status?.total_download_mb ?? 0);
        if (Object.values(listed).every((model) => model.downloaded)) {
          setPhase('complete');
          timer = setTimeout(() => completeRef.current(), 500);
        } else {
          setPhase('needsDownload');
        }
      },
      () => {
        if (!mounted) return;
        setError(t('onboarding.backendNotReady'));
        setPhase('error');
      },
    );
    return () => {
      mounted = false;
      if (timer) clearTimeout(timer);
      generation.current += 1;
      controller.current?.abort();
    };
  }, [t]);

  const download = useCallback(async () => {
    controller.current?.abort();
    const own = new AbortController();
    controller.current = own;
    const mine = ++generation.current;
    const current = () => generation.current === mine && controller.current === own;
    setPhase('downloading');
    setError(null);
    setProgress({});
    let held: Record<string, ModelProgress> = {};
    try {
      const response = await requestModelDownload(own.signal);
      if (!current()) return;
      if (!response.ok) {
        const detail = await errorDetail(response);
        if (!current()) return;
        setError(detail);
        setPhase('error');
        return;
      }
      if (!response.body) {
        setError('No response body');
        setPhase('error');
        return;
      }
      const reader = response.body.getReader();
      const decoder = new TextDecoder();
      const buffer = new DownloadStreamBuffer();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        for (const block of buffer.push(decoder.decode(value, { stream: true }))) {
          if (!current()) return;
          const outcome = applyDownloadEvent(held, block.event, block.data);
          if (outcome.kind === 'progress') {
            held = outcome.progress;
            setProgress(held);
          } else if (outcome.kind === 'complete') {
            if (outcome.failed > 0) {
              setError(t('onboarding.downloadError'));
              setPhase('error');
            } else {
              setPhase('complete');
              setTimeout(() => {
                if (generation.current === mine) completeRef.current();
              }, 1000);
            }
          }
        }
      }
    } catch (caught) {
      if (!current() || isAbort(caught)) return;
      setError(caught instanceof Error && caught.message ? caught.message : 'Download failed');
      setPhase('error');
    } finally {
      if (controller.current === own) controller.current = null;
    }
  }, [t]);

  const cancel = useCallback(() => {
    generation.current += 1;
    controller.current?.abort();
    controller.current = null;
    setPhase('needsDownload');
    setProgress({});
  }, []);

  return { phase, models, totalMb, error, progress, download, cancel };
}
