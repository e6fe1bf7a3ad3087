// The batch strip above the document area: progress while a batch runs, its
// summary afterwards, and the offer to continue an unfinished batch.
import { X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { loadDocument } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { ACTIVE_PHASES, useBatchStore, type DetectionRunner } from '../stores/batchStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';
import { batchStatusText, haltMessageKey, itemErrorKey, waitingCount } from './batchTexts';
import { MESSAGE_TEXT } from '../lib/messageColours';

function ResumeStrip({ runner }: { runner: DetectionRunner }) {
  const { t } = useTranslation();
  const resumable = useBatchStore((state) => state.resumable);
  if (resumable === null) return null;
  return (
    <div role="status" className="flex items-center gap-3 border-b bg-blue-50 px-4 py-2 text-sm dark:bg-blue-950">
      <span className="flex-1">{t('batch.resumePrompt', { count: waitingCount(resumable) })}</span>
      <Button size="sm" onClick={() => void useBatchStore.getState().resume(resumable, runner)}>
        {t('batch.resume')}
      </Button>
      <Button size="sm" variant="ghost" onClick={() => void useBatchStore.getState().discardResumable(resumable)}>
        {t('batch.discard')}
      </Button>
    </div>
  );
}

export function BatchPanel({ runner }: { runner: DetectionRunner }) {
  const { t } = useTranslation();
  const phase = useBatchStore((state) => state.phase);
  const items = useBatchStore((state) => state.items);
  const currentIndex = useBatchStore((state) => state.currentIndex);
  const haltReason = useBatchStore((state) => state.haltReason);
  const cancelRequested = useBatchStore((state) => state.cancelRequested);
  const currentProject = useProjectStore((state) => state.currentProject);

  const tourRunning = useTourStore((state) => state.running);
  const openDocumentId = useDocumentStore((state) => state.id);
  // The document open when the summary of a finished or stopped batch came.
  const openAtSummary = useRef<string | null | undefined>(undefined);

  // The guided tour asks the backend nothing; the check follows when it ends.
  useEffect(() => {
    if (phase === 'idle' && currentProject !== null && !tourRunning) void useBatchStore.getState().checkResumable(currentProject.id);
  }, [phase, currentProject, tourRunning]);

  // The summary of a finished or stopped batch leaves once the user opens a
  // document (its results are in the document list); a halted batch's summary
  // stays, as it says why the batch could not go on.
  const summaryLeaves = phase === 'completed' || phase === 'cancelled';
  useEffect(() => {
    if (!summaryLeaves) {
      openAtSummary.current = undefined;
      return;
    }
    if (openAtSummary.current === undefined) {
      openAtSummary.current = openDocumentId;
      return;
    }
    if (openDocumentId !== null && openDocumentId !== openAtSummary.current) void useBatchStore.getState().dismiss();
  }, [summaryLeaves, openDocumentId]);

  const status = batchStatusText(phase, items, currentIndex);
  if (status === null) return <ResumeStrip runner={runner} />;

  const active = ACTIVE_PHASES.includes(phase);
  const currentName = active && currentIndex !== null ? (items[currentIndex]?.filename ?? '') : '';
  const failed = items.filter((item) => item.status === 'failed');
  const firstDetected = items.find((item) => item.status === 'detected' && item.document_id);

  return (
    <section aria-label={t('batch.button')} className="flex flex-col gap-1 border-b bg-muted/40 px-4 py-2 text-sm">
      <div className="flex items-center gap-3">
        {active && <Spinner className="size-4 flex-none" />}
        <span role="status" className="flex-none font-medium">
          {t(status.key, status.values)}
        </span>
        <span className="min-w-0 flex-1 truncate text-muted-foreground">{currentName}</span>
        {active && !cancelRequested && (
          <Button size="sm" variant="outline" onClick={() => useBatchStore.getState().cancel()}>
            {t('batch.cancel')}
          </Button>
        )}
        {active && cancelRequested && <span className="text-xs text-muted-foreground">{t('batch.cancelling')}</span>}
        {!active && (
          <Button size="icon" variant="ghost" aria-label={t('batch.dismiss')} onClick={() => void useBatchStore.getState().dismiss()}>
            <X aria-hidden="true" className="size-4" />
          </Button>
        )}
      </div>
      {active && !cancelRequested && <p className="text-xs text-muted-foreground">{t('batch.cancelHint')}</p>}
      {phase === 'halted' && <p className={MESSAGE_TEXT.error}>{t(haltMessageKey(haltReason))}</p>}
      {!active && failed.length > 0 && (
        <details>
          <summary className="cursor-pointer">{t('batch.skipped', { count: failed.length })}</summary>
          <ul className="mt-1 list-none pl-4">
            {failed.map((item) => (
              <li key={item.id}>
                {item.filename} – {t(itemErrorKey(item.error_code), { defaultValue: item.error_code ?? 'UNKNOWN' })}
              </li>
            ))}
          </ul>
        </details>
      )}
      {!active && firstDetected && (
        <p className="flex items-center gap-2 text-muted-foreground">
          {t('batch.reviewHint')}
          <Button size="sm" variant="ghost" className="h-auto px-1 underline" onClick={() => void loadDocument(firstDetected.document_id as string)}>
            {t('batch.openFirst')}
          </Button>
        </p>
      )}
    </section>
  );
}
