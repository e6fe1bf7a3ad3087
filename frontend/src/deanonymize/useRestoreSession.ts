// The view state of the De-Anonymize tab: mode, paste text, the running
// restore and its outcome. Only the newest restore may show its answer; a
// project change, a prefill, start over and leaving the tab drop it.
import { useCallback, useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { isAbortError, LatestOperation } from '../api/latest-operation';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { DEFAULT_PROJECT_ID, useProjectStore } from '../stores/projectStore';
import { useUIStore } from '../stores/uiStore';
import { fileOutcome, textOutcome, type RestoreOutcome } from './restoreOutcome';

export type InputMode = 'paste' | 'file';

/** The project whose mapping restores: the current one, else the open result's, else the default. */
export function useRestoreProjectId(): string {
  const currentId = useProjectStore((state) => state.currentProject?.id ?? null);
  const resultProjectId = useAnonymizationStore((state) => state.projectId);
  return currentId ?? resultProjectId ?? DEFAULT_PROJECT_ID;
}

export function useRestoreSession(projectId: string) {
  const { t } = useTranslation();
  const [mode, setMode] = useState<InputMode>('paste');
  const [pasteText, setPasteText] = useState('');
  const [processing, setProcessing] = useState(false);
  const [outcome, setOutcome] = useState<RestoreOutcome | null>(null);
  const guard = useRef(new LatestOperation());
  const prefill = useUIStore((state) => state.deanonymizePrefillText);

  const drop = useCallback(() => {
    guard.current.cancel();
    setProcessing(false);
    setOutcome(null);
  }, []);

  useEffect(() => {
    drop();
  }, [projectId, drop]);

  useEffect(() => {
    if (prefill === null) return;
    setMode('paste');
    setPasteText(prefill);
    drop();
    useUIStore.getState().clearDeanonymizePrefill();
  }, [prefill, drop]);

  useEffect(() => {
    const operations = guard.current;
    return () => operations.cancel();
  }, []);

  const run = useCallback(
    async (request: (signal: AbortSignal) => Promise<RestoreOutcome>) => {
      const { generation, signal } = guard.current.begin();
      setProcessing(true);
      try {
        const answer = await request(signal);
        if (guard.current.isCurrent(generation)) setOutcome(answer);
      } catch (failure) {
        if (!guard.current.isCurrent(generation) || isAbortError(failure)) return;
        toast.error(failure instanceof Error && failure.message ? failure.message : t('deanonymize.failed'));
      } finally {
        if (guard.current.isCurrent(generation)) setProcessing(false);
      }
    },
    [t],
  );

  const restoreText = useCallback(() => {
    const text = pasteText;
    if (text.trim() === '') return Promise.resolve();
    return run(async (signal) => textOutcome(text, await api.anonymization.deanonymize(projectId, text, signal)));
  }, [pasteText, projectId, run]);

  const restoreFile = useCallback(
    (file: File) => run(async (signal) => fileOutcome(await api.anonymization.deanonymizeFile(projectId, file, false, signal))),
    [projectId, run],
  );

  const startOver = useCallback(() => {
    drop();
    setPasteText('');
  }, [drop]);

  const takeDroppedText = useCallback((text: string) => {
    setPasteText(text);
    setMode('paste');
  }, []);

  return { mode, setMode, pasteText, setPasteText, processing, outcome, restoreText, restoreFile, startOver, takeDroppedText };
}

export type RestoreSession = ReturnType<typeof useRestoreSession>;
