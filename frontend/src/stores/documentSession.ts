// Opening and closing a document across the stores: the document, its
// detections, its result and the round trip go together. Every way of opening
// one (paste, sample, upload, a stored document) goes through here, and the
// action begun last wins. It also links the settings to the review filters.
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { apiErrorMessage } from '../api/apiErrorMessage';
import { isAbortError, LatestOperation } from '../api/latest-operation';
import type { DocumentRecord } from '../api/records';
import { i18n } from '../i18n/i18n';
import { useAnonymizationStore } from './anonymizationStore';
import { applyDocumentQuality } from './applyDocumentQuality';
import { useDetectionStore } from './detectionStore';
import { LONG_DOCUMENT_NOTICE_CHARS, useDocumentStore } from './documentStore';
import { useProjectStore } from './projectStore';
import { onDefaultThresholdApplied, useSettingsStore } from './settingsStore';
import { useUIStore } from './uiStore';

const guard = new LatestOperation();

/** The review state of whatever was open before: detections, result and the round trip. */
function resetDocumentViews(): void {
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
  useUIStore.getState().resetRoundTrip();
}

/** Closes the open document: cancels its loading and empties the document, its detections and its result. */
export function closeDocument(): void {
  guard.cancel();
  useUIStore.getState().resetRoundTrip();
  useDocumentStore.getState().clearDocument();
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
}

/** Closes the document when it is the open one. */
export function closeDocumentIfOpen(documentId: string): void {
  if (useDocumentStore.getState().id === documentId) closeDocument();
}

const currentProjectId = () => useProjectStore.getState().currentProject?.id;

/** Begins opening a document: an older opening is cancelled and the views of what was open are reset. */
function beginOpening(): { generation: number; signal: AbortSignal } {
  const operation = guard.begin();
  useDocumentStore.getState()._setLoading();
  resetDocumentViews();
  return operation;
}

type Send = (signal: AbortSignal, projectId: string | undefined) => Promise<DocumentRecord>;

/** Paste, sample and upload: reset, send, fill; a failure that still matters becomes the shown error. */
async function createDocument(send: Send, fallbackKey: string, isUpload: boolean): Promise<void> {
  const { generation, signal } = beginOpening();
  if (!guard.isCurrent(generation)) return;
  const documents = useDocumentStore.getState();
  try {
    const record = await send(signal, currentProjectId());
    if (!guard.isCurrent(generation)) return;
    documents._setLoaded(record);
    if (isUpload && record.char_count >= LONG_DOCUMENT_NOTICE_CHARS) toast.info(i18n.t('upload.longDocumentNotice'));
    void useProjectStore.getState().loadProjects();
  } catch (failure) {
    if (!guard.isCurrent(generation) || isAbortError(failure)) return;
    documents._setError(apiErrorMessage(failure, fallbackKey));
  }
}

// Callers pass the text alone: without a file name the backend names it "pasted-text.txt".
export const pasteText = (text: string, filename?: string): Promise<void> =>
  createDocument(
    (signal, projectId) => api.documents.paste(text, filename as string, projectId as string, signal),
    'apiErrors.pasteFailed',
    false,
  );

export const loadSample = (language: 'de' | 'en'): Promise<void> =>
  createDocument(
    (signal, projectId) => api.documents.sample(language, projectId as string, signal),
    'apiErrors.sampleFailed',
    false,
  );

export const uploadFile = (file: File): Promise<void> =>
  createDocument(
    (signal, projectId) => api.documents.upload(file, projectId ?? 'default', signal),
    'apiErrors.uploadFailed',
    true,
  );

/** Opens a stored document with its detections, quality warnings and (when anonymized) its result. */
export async function loadDocument(documentId: string): Promise<void> {
  const { generation, signal } = beginOpening();
  if (!guard.isCurrent(generation)) return;
  const documents = useDocumentStore.getState();
  try {
    const record = await api.documents.get(documentId, signal);
    if (!guard.isCurrent(generation)) return;
    documents._setLoaded(record);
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
    documents._setError(apiErrorMessage(failure, 'apiErrors.loadFailed'));
  }
}

/** Switches to a listed project, closing the open document; an unknown project changes nothing. */
export async function switchProject(projectId: string): Promise<void> {
  const projects = useProjectStore.getState();
  if (!projects.projects.some((entry) => entry.id === projectId)) return;
  closeDocument();
  await projects.switchProject(projectId);
}

/** Deletes a project; when it was the current one, the document closes and the next project's list loads. */
export async function deleteProject(projectId: string): Promise<void> {
  const projects = useProjectStore.getState();
  const next = await projects.deleteProject(projectId);
  if (next === undefined) return;
  closeDocument();
  if (next) await useProjectStore.getState().loadProjectDocuments(next.id);
}

/** Deletes a document of the current project and closes it when it is the open one. */
export async function removeDocument(documentId: string): Promise<void> {
  await useProjectStore.getState().removeDocument(documentId);
  closeDocumentIfOpen(documentId);
}

let linked = false;

/**
 * Lets the settings drive the review filters: a reset of the detections takes
 * the default threshold and types of the moment, and loading or storing the
 * default threshold applies it to the review. Safe to call more than once.
 */
export function linkStores(): void {
  if (linked) return;
  linked = true;
  const applyDefaults = () => {
    const { defaultThreshold, defaultPiiTypes } = useSettingsStore.getState();
    useDetectionStore.getState().setReviewDefaults({ threshold: defaultThreshold, types: defaultPiiTypes });
  };
  applyDefaults();
  useSettingsStore.subscribe((state, previous) => {
    if (state.defaultThreshold !== previous.defaultThreshold || state.defaultPiiTypes !== previous.defaultPiiTypes) applyDefaults();
  });
  onDefaultThresholdApplied((threshold) => useDetectionStore.getState().setConfidenceThreshold(threshold));
}

linkStores();
