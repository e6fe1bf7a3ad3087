// The open document. Every way of opening one (paste, sample, upload, a
// stored document) goes through this store; the action begun last wins.
import { toast } from 'sonner';
import { create } from 'zustand';
import { api } from '../api';
import { isAbortError, LatestOperation } from '../api/latest-operation';
import type { DocumentRecord, DocumentWarning } from '../api/records';
import { useAnonymizationStore } from '../anonymization/useAnonymizationStore';
import { i18n } from '../i18n';
import { applyDocumentQuality } from '../workspace/applyDocumentQuality';
import { apiErrorMessage } from '../workspace/apiErrorMessage';
import { useDetectionStore } from './detectionStore';
import { useProjectStore } from './projectStore';
import { useUIStore } from './uiStore';

export type DocumentStatus = 'empty' | 'loading' | 'loaded' | 'error';

/** Uploads that answer at least this many characters get a notice that detection may take a while. */
export const LONG_DOCUMENT_NOTICE_CHARS = 500_000;

interface DocumentFields {
  id: string | null;
  text: string | null;
  filename: string | null;
  mimeType: string | null;
  charCount: number;
  pageCount: number | null;
  warnings: DocumentWarning[];
  extractionMethod: string | null;
  status: DocumentStatus;
  error: string | null;
}

interface DocumentState extends DocumentFields {
  pasteText: (text: string, filename?: string) => Promise<void>;
  loadSample: (language: 'de' | 'en') => Promise<void>;
  uploadFile: (file: File) => Promise<void>;
  loadDocument: (documentId: string) => Promise<void>;
  clearDocument: () => void;
}

const EMPTY: DocumentFields = {
  id: null,
  text: null,
  filename: null,
  mimeType: null,
  charCount: 0,
  pageCount: null,
  warnings: [],
  extractionMethod: null,
  status: 'empty',
  error: null,
};

function fieldsOf(record: DocumentRecord): DocumentFields {
  return {
    id: record.id,
    text: record.text,
    filename: record.filename,
    mimeType: record.mime_type,
    charCount: record.char_count,
    pageCount: record.page_count ?? null,
    warnings: record.warnings ?? [],
    extractionMethod: record.extraction_method ?? null,
    status: 'loaded',
    error: null,
  };
}

/** The review state of whatever was open before: detections, result and the round trip. */
function resetDocumentViews(): void {
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
  useUIStore.getState().resetRoundTrip();
}

const guard = new LatestOperation();

const currentProjectId = () => useProjectStore.getState().currentProject?.id;

type Send = (signal: AbortSignal, projectId: string | undefined) => Promise<DocumentRecord>;

export const useDocumentStore = create<DocumentState>()((set) => {
  /** Paste, sample and upload: reset, send, fill; a failure that still matters becomes the shown error. */
  async function createDocument(send: Send, fallbackKey: string, isUpload: boolean): Promise<void> {
    const { generation, signal } = guard.begin();
    set({ status: 'loading', error: null });
    resetDocumentViews();
    if (!guard.isCurrent(generation)) return;
    try {
      const record = await send(signal, currentProjectId());
      if (!guard.isCurrent(generation)) return;
      set(fieldsOf(record));
      if (isUpload && record.char_count >= LONG_DOCUMENT_NOTICE_CHARS) toast.info(i18n.t('upload.longDocumentNotice'));
      void useProjectStore.getState().loadProjects();
    } catch (failure) {
      if (!guard.isCurrent(generation) || isAbortError(failure)) return;
      set({ status: 'error', error: apiErrorMessage(failure, fallbackKey) });
    }
  }

  return {
    ...EMPTY,

    // Callers pass the text alone: without a file name the backend names it "pasted-text.txt".
    pasteText: (text, filename) =>
      createDocument(
        (signal, projectId) => api.documents.paste(text, filename as string, projectId as string, signal),
        'apiErrors.pasteFailed',
        false,
      ),

    loadSample: (language) =>
      createDocument(
        (signal, projectId) => api.documents.sample(language, projectId as string, signal),
        'apiErrors.sampleFailed',
        false,
      ),

    uploadFile: (file) =>
      createDocument(
        (signal, projectId) => api.documents.upload(file, projectId ?? 'default', signal),
        'apiErrors.uploadFailed',
        true,
      ),

    loadDocument: async (documentId) => {
      const { generation, signal } = guard.begin();
      set({ status: 'loading', error: null });
      resetDocumentViews();
      if (!guard.isCurrent(generation)) return;
      try {
        const record = await api.documents.get(documentId, signal);
        if (!guard.isCurrent(generation)) return;
        set(fieldsOf(record));
        if (record.status === 'detected' || record.status === 'anonymized') {
          const detections = await api.detection.getDetections(documentId, signal);
          if (!guard.isCurrent(generation)) return;
          const detectionStore = useDetectionStore.getState();
          if (detections.length > 0) {
            detectionStore._replaceDetections(detections);
            detectionStore._setComplete(detections.length, 0);
          }
          applyDocumentQuality(record);
        }
        if (record.status === 'anonymized') {
          void useAnonymizationStore
            .getState()
            .loadAnonymized(documentId)
            .then((outcome) => {
              if (!guard.isCurrent(generation)) return;
              if (outcome === 'stale') toast.info(i18n.t('anonymize.staleReanonymize'));
              else if (outcome === 'unavailable') toast.info(i18n.t('anonymize.mappingUnavailable'));
            });
        }
      } catch (failure) {
        if (!guard.isCurrent(generation) || isAbortError(failure)) return;
        set({ status: 'error', error: apiErrorMessage(failure, 'apiErrors.loadFailed') });
      }
    },

    clearDocument: () => {
      guard.cancel();
      useUIStore.getState().resetRoundTrip();
      set(EMPTY);
    },
  };
});
