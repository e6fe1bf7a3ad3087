import { Suspense, useEffect } from 'react';
import { BatchPanel } from '../batch/BatchPanel';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';
import { batchDetectionRunner } from './batchDetectionRunner';
import { DocumentArea } from './DocumentArea';
import { DocumentListSidebar } from './lazyParts';

/** The Anonymize tab: the project's document list beside the batch panel and the document area. */
export function Workspace({ hasCopied }: { hasCopied: boolean }) {
  const status = useDocumentStore((state) => state.status);
  const documentId = useDocumentStore((state) => state.id);
  const currentProjectId = useProjectStore((state) => state.currentProject?.id ?? null);
  const hasDocuments = useProjectStore((state) => state.projectDocuments.length > 0);
  const tourRunning = useTourStore((state) => state.running);

  // Back on the add-document page, the list shows what the project holds now
  // (after the guided tour, which asks the backend nothing).
  useEffect(() => {
    if (status !== 'empty' || currentProjectId === null || tourRunning) return;
    void useProjectStore.getState().loadProjectDocuments(currentProjectId);
  }, [status, documentId, currentProjectId, tourRunning]);

  return (
    <div className="flex h-full min-h-0">
      {hasDocuments && (
        <Suspense fallback={<div className="w-64 flex-none border-r" />}>
          <DocumentListSidebar />
        </Suspense>
      )}
      <div className="flex min-w-0 flex-1 flex-col">
        <BatchPanel runner={batchDetectionRunner} />
        <DocumentArea hasCopied={hasCopied} />
      </div>
    </div>
  );
}
