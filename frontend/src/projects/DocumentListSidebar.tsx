import { Plus } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { Button } from '../components/ui/button';
import { Spinner } from '../components/ui/spinner';
import { Tooltip } from '../components/ui/tooltip';
import { confirmLeaveRunningDetection } from '../detectionRun/activeRun';
import { i18n } from '../i18n/i18n';
import { closeDocument, closeDocumentIfOpen, loadDocument, removeDocument } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { DocumentActionDialog, type DocumentAction } from './DocumentDialogs';
import { DocumentListItem } from './DocumentListItem';
import { listedFileName } from './documentRows';

async function deleteDocument({ documentId }: DocumentAction): Promise<void> {
  try {
    await removeDocument(documentId);
    toast.success(i18n.t('toast.documentDeleted'));
  } catch {
    toast.error(i18n.t('toast.documentDeleteFailed'));
  }
}

async function purgeDocument({ documentId }: DocumentAction): Promise<void> {
  try {
    await api.documents.purge(documentId, false);
    const projects = useProjectStore.getState();
    if (projects.currentProject) await projects.loadProjectDocuments(projects.currentProject.id);
    closeDocumentIfOpen(documentId);
    toast.success(i18n.t('toast.documentPurged'));
  } catch {
    toast.error(i18n.t('toast.documentPurgeFailed'));
  }
}

/** The current project's documents beside the document area: open, purge, delete, start anew. */
export function DocumentListSidebar() {
  const { t } = useTranslation();
  const documents = useProjectStore((state) => state.projectDocuments);
  const isLoading = useProjectStore((state) => state.isLoadingDocuments);
  const openId = useDocumentStore((state) => state.id);
  const [action, setAction] = useState<DocumentAction | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const actedIndex = useRef(0);
  // The row at the acted document's place: itself after a purge, the one that took its place after a delete.
  const rowAfterAction = (): HTMLElement | null => {
    const rows = list.current?.querySelectorAll<HTMLElement>('[data-document-id]') ?? [];
    return rows[Math.min(actedIndex.current, rows.length - 1)] ?? null;
  };
  const ask = (kind: DocumentAction['kind'], documentId: string, shownName: string, index: number) => {
    actedIndex.current = index;
    setAction({ kind, documentId, shownName });
  };

  const startNewDocument = async () => {
    if (await confirmLeaveRunningDetection(t('detection.leaveRunningConfirm'))) closeDocument();
  };
  const openDocument = async (documentId: string) => {
    if (await confirmLeaveRunningDetection(t('detection.leaveRunningConfirm'), documentId)) {
      void loadDocument(documentId);
    }
  };

  return (
    <aside className="flex w-64 flex-none flex-col border-r">
      <div className="flex items-center justify-between border-b px-3 py-2">
        <h2 className="text-sm font-semibold">{t('documents.title')}</h2>
        <Tooltip content={t('documents.newDocument')}>
          <Button variant="ghost" size="icon" aria-label={t('documents.newDocument')} onClick={() => void startNewDocument()}>
            <Plus aria-hidden="true" className="size-4" />
          </Button>
        </Tooltip>
      </div>
      <div ref={list} className="flex min-h-0 flex-1 flex-col gap-0.5 overflow-y-auto p-2">
        {isLoading ? (
          <div className="flex justify-center p-4" role="status">
            <Spinner className="size-5" />
          </div>
        ) : documents.length === 0 ? (
          <p className="p-2 text-xs text-muted-foreground">{t('documents.recentDescription')}</p>
        ) : (
          documents.map((document, index) => {
            const shownName = listedFileName(document) ?? t('documents.pastedText');
            return (
              <DocumentListItem
                key={document.id}
                document={document}
                shownName={shownName}
                isOpen={document.id === openId}
                onOpen={() => void openDocument(document.id)}
                onPurge={() => ask('purge', document.id, shownName, index)}
                onDelete={() => ask('delete', document.id, shownName, index)}
              />
            );
          })
        )}
      </div>
      <DocumentActionDialog
        action={action}
        onClose={() => setAction(null)}
        fallbackFocus={rowAfterAction}
        run={(chosen) => (chosen.kind === 'purge' ? purgeDocument(chosen) : deleteDocument(chosen))}
      />
    </aside>
  );
}
