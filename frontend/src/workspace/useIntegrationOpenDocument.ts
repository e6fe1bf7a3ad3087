// Documents that outside tools ask the application to show: the host names
// the document, the page opens it and starts its detection when it has none.
import { useEffect } from 'react';
import { api } from '../api/backendApi';
import { confirmLeaveRunningDetection } from '../detectionRun/activeRun';
import { i18n } from '../i18n/i18n';
import { getIntegrationIntent, onIntegrationOpenDocument } from '../platform/integration';
import { isDesktop } from '../platform/hostChannel';
import { loadDocument, switchProject } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';
import { useUIStore } from '../stores/uiStore';

/**
 * Makes the document's own project the current one, so that the list beside
 * the document and the mapping it is anonymized with are that project's. A
 * project this page does not know yet (made by the outside tool) is looked up
 * first.
 */
async function showProjectOf(projectId: string | undefined): Promise<void> {
  if (!projectId || useProjectStore.getState().currentProject?.id === projectId) return;
  const known = () => useProjectStore.getState().projects.some((project) => project.id === projectId);
  if (!known()) await useProjectStore.getState().loadProjects();
  if (known()) await switchProject(projectId);
}

/**
 * Opens a stored document on the Anonymize tab, in its own project. A
 * detection running for another document is only cancelled when the user
 * agrees. A document the backend does not give out ends the opening silently.
 */
export async function openIntegrationDocument(documentId: string): Promise<void> {
  let status: string;
  let projectId: string | undefined;
  try {
    const record = await api.documents.get(documentId);
    status = record.status;
    projectId = record.project_id;
  } catch {
    return;
  }
  if (!(await confirmLeaveRunningDetection(i18n.t('detection.leaveRunningConfirm'), documentId))) return;
  // A guided tour in progress ends first, so the sample letter never shares the stores with this document.
  useTourStore.getState().finish();
  useUIStore.getState().setActiveTab('anonymize');
  await showProjectOf(projectId);
  await loadDocument(documentId);
  const opened = useDocumentStore.getState();
  if (status === 'uploaded' && opened.status === 'loaded' && opened.id === documentId) {
    // The run's code arrives with the document viewer; it is fetched here only when needed.
    const { startDetection } = await import('../detectionRun/startDetection');
    void startDetection(documentId);
  }
}

/** Listens for open-document requests while enabled, in the desktop window only. */
export function useIntegrationOpenDocument(enabled: boolean): void {
  useEffect(() => {
    if (!enabled || !isDesktop()) return;
    let disposed = false;
    let unsubscribe: (() => void) | null = null;

    void onIntegrationOpenDocument((documentId) => {
      if (disposed) return;
      // Taking the intent makes the host drop its stored copy of it.
      void getIntegrationIntent();
      void openIntegrationDocument(documentId);
    }).then((end) => {
      if (disposed) {
        end();
        return;
      }
      unsubscribe = end;
      // A request that arrived before the page listened waits with the host.
      void getIntegrationIntent().then((documentId) => {
        if (documentId && !disposed) void openIntegrationDocument(documentId);
      });
    });

    return () => {
      disposed = true;
      unsubscribe?.();
    };
  }, [enabled]);
}
