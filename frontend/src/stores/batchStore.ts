// The batch: many files uploaded into the current project one after the
// other, then detected one after the other, with the backend keeping the
// batch's record so that an interrupted batch can be continued later.
import { create } from 'zustand';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import type { Batch, BatchItem } from '../api/records';
import { readDocumentFile } from '../platform/documentFiles';
import { loadDocument } from './documentSession';
import { useDocumentStore } from './documentStore';
import { useProjectStore } from './projectStore';

/** The accepted types of both batch pickers. */
export const BATCH_ACCEPT = '.txt,.csv,.rtf,.odt,.xlsx,.pdf,.docx,.eml,.msg';

export type BatchPhase = 'idle' | 'preflight' | 'uploading' | 'detecting' | 'completed' | 'cancelled' | 'halted';
export type HaltReason = 'preflight' | 'key_recovery' | 'network' | 'unknown';

/** One picked file before its upload: a host path on the desktop, a file object in a browser. */
export type BatchEntry =
  | { kind: 'path'; path: string; filename: string; sizeBytes: number }
  | { kind: 'file'; file: File };

/** Runs detection on a document (opened in the document store first) and tells how the run ended. */
export type DetectionRunner = (documentId: string) => Promise<'complete' | 'cancelled' | 'error' | 'network'>;

export const ACTIVE_PHASES: readonly BatchPhase[] = ['preflight', 'uploading', 'detecting'];

interface BatchFields {
  batchId: string | null;
  projectId: string | null;
  phase: BatchPhase;
  items: BatchItem[];
  currentIndex: number | null;
  haltReason: HaltReason | null;
  cancelRequested: boolean;
  resumable: Batch | null;
}

interface BatchState extends BatchFields {
  start: (entries: BatchEntry[], projectId: string, runner: DetectionRunner) => Promise<void>;
  resume: (batch: Batch, runner: DetectionRunner) => Promise<void>;
  cancel: () => void;
  dismiss: () => Promise<void>;
  checkResumable: (projectId: string) => Promise<void>;
  /** Shows a resumable batch as stopped, so that dismissing it deletes it. */
  discardResumable: (batch: Batch) => Promise<void>;
}

export const entryName = (entry: BatchEntry): string => (entry.kind === 'path' ? entry.filename : entry.file.name);
export const entrySize = (entry: BatchEntry): number => (entry.kind === 'path' ? entry.sizeBytes : entry.file.size);

/** Why a failed request stops the batch. */
export function haltReasonOf(error: unknown): HaltReason {
  if (error instanceof ApiError) {
    if (error.code === 'BATCH_PREFLIGHT_FAILED') return 'preflight';
    if (error.code === 'KEY_RECOVERY_REQUIRED') return 'key_recovery';
    return 'unknown';
  }
  return 'network';
}

/** The code a failed item is stored with. */
export function itemErrorCodeOf(error: unknown): string {
  if (error instanceof ApiError) return (error.code ?? `HTTP_${error.status}`).slice(0, 64);
  return 'UPLOAD_FAILED';
}

/**
 * An item that detection still has to run on. One left in `detecting` was
 * interrupted (the page or the backend went away mid-run): it is detected again.
 */
export const awaitsDetection = (item: BatchItem): boolean =>
  (item.status === 'uploaded' || item.status === 'detecting') && item.document_id !== null && item.document_id !== '';

const IDLE: BatchFields = {
  batchId: null,
  projectId: null,
  phase: 'idle',
  items: [],
  currentIndex: null,
  haltReason: null,
  cancelRequested: false,
  resumable: null,
};

// One running batch per page; not part of the shown state.
let busy = false;

export const useBatchStore = create<BatchState>()((set, get) => {
  const reloadBatchProjectDocuments = async () => {
    const projectId = get().projectId ?? useProjectStore.getState().currentProject?.id ?? null;
    if (projectId !== null) await useProjectStore.getState().loadProjectDocuments(projectId);
  };

  const takeItems = (batch: Batch) => set({ items: batch.items });

  const updateItem = async (batchId: string, itemId: string, status: BatchItem['status'], errorCode?: string) => {
    const body = errorCode === undefined ? { status } : { status, error_code: errorCode };
    takeItems(await api.batches.updateItem(batchId, itemId, body));
  };

  const finishBatch = async (batchId: string, status: 'completed' | 'cancelled') => {
    try {
      takeItems(await api.batches.update(batchId, status));
    } catch {
      // The batch stays running on the backend and is offered again; the summary still shows.
    }
    set({ phase: status, currentIndex: null });
    const current = useProjectStore.getState().currentProject?.id;
    if (current) await useProjectStore.getState().loadProjectDocuments(current);
  };

  /** Detects every item that awaits it; answers whether the batch may finish (false: it halted). */
  const runBatchDetection = async (batchId: string, runner: DetectionRunner): Promise<boolean> => {
    try {
      set({ phase: 'detecting' });
      takeItems(await api.batches.get(batchId));
      for (const item of get().items) {
        if (get().cancelRequested) return true;
        if (!awaitsDetection(item)) continue;
        const documentId = item.document_id as string;
        set({ currentIndex: item.position });
        await loadDocument(documentId);
        if (useDocumentStore.getState().id !== documentId) {
          set({ cancelRequested: true });
          return true;
        }
        await updateItem(batchId, item.id, 'detecting');
        await reloadBatchProjectDocuments();
        const outcome = await runner(documentId);
        if (outcome === 'cancelled') {
          await updateItem(batchId, item.id, 'uploaded');
          set({ cancelRequested: true });
          return true;
        }
        if (outcome === 'network') {
          await updateItem(batchId, item.id, 'uploaded');
          set({ phase: 'halted', haltReason: 'network', currentIndex: null });
          await reloadBatchProjectDocuments();
          return false;
        }
        if (outcome === 'complete') await updateItem(batchId, item.id, 'detected');
        else await updateItem(batchId, item.id, 'failed', 'DETECTION_FAILED');
        await reloadBatchProjectDocuments();
        if (outcome === 'complete' && get().cancelRequested) return true;
      }
      return true;
    } catch {
      // A refresh or item update failed: stop here. The backend keeps the
      // batch running, so the next page load offers to continue it.
      set({ phase: 'halted', haltReason: 'unknown', currentIndex: null });
      return false;
    }
  };

  const uploadAll = async (batchId: string, projectId: string, entries: BatchEntry[], created: BatchItem[]) => {
    for (const [index, item] of created.entries()) {
      if (get().cancelRequested) break;
      set({ currentIndex: index });
      const entry = entries[index];
      if (!entry) break;
      try {
        const file = entry.kind === 'path' ? await readDocumentFile(entry.path) : entry.file;
        await api.documents.upload(file, projectId, undefined, { batchItemId: item.id });
        takeItems(await api.batches.get(batchId));
      } catch (error) {
        if (haltReasonOf(error) === 'key_recovery') {
          set({ phase: 'halted', haltReason: 'key_recovery', currentIndex: null });
          await reloadBatchProjectDocuments();
          return false;
        }
        try {
          await updateItem(batchId, item.id, 'failed', itemErrorCodeOf(error));
        } catch {
          // The item stays queued; a resume marks it as not uploaded.
        }
      }
    }
    return true;
  };

  return {
    ...IDLE,

    start: async (entries, projectId, runner) => {
      if (busy || entries.length === 0) return;
      busy = true;
      try {
        set({ ...IDLE, phase: 'preflight', projectId });
        let batch: Batch;
        try {
          batch = await api.batches.create({
            project_id: projectId,
            items: entries.map((entry) => ({ filename: entryName(entry), size_bytes: entrySize(entry) })),
          });
        } catch (error) {
          set({ phase: 'halted', haltReason: haltReasonOf(error) });
          return;
        }
        set({ batchId: batch.id, items: batch.items, phase: 'uploading' });
        if (!(await uploadAll(batch.id, projectId, entries, batch.items))) return;
        await reloadBatchProjectDocuments();
        if (get().cancelRequested) {
          await finishBatch(batch.id, 'cancelled');
          return;
        }
        if (!(await runBatchDetection(batch.id, runner))) return;
        await finishBatch(batch.id, get().cancelRequested ? 'cancelled' : 'completed');
      } finally {
        busy = false;
      }
    },

    resume: async (batch, runner) => {
      if (busy) return;
      busy = true;
      try {
        set({ ...IDLE, batchId: batch.id, projectId: batch.project_id, items: batch.items, phase: 'detecting' });
        try {
          for (const item of batch.items) {
            if (item.status === 'queued') await updateItem(batch.id, item.id, 'failed', 'NOT_UPLOADED_BEFORE_RESTART');
          }
        } catch {
          set({ phase: 'halted', haltReason: 'unknown' });
          return;
        }
        if (!(await runBatchDetection(batch.id, runner))) return;
        await finishBatch(batch.id, get().cancelRequested ? 'cancelled' : 'completed');
      } finally {
        busy = false;
      }
    },

    cancel: () => {
      if (busy) set({ cancelRequested: true });
    },

    dismiss: async () => {
      if (busy && get().phase !== 'halted') return;
      const { batchId } = get();
      if (batchId !== null) {
        try {
          await api.batches.remove(batchId);
        } catch {
          // Offered again on a later load at worst.
        }
      }
      set({ batchId: null, projectId: null, phase: 'idle', items: [], currentIndex: null, haltReason: null, cancelRequested: false });
    },

    checkResumable: async (projectId) => {
      if (busy) return;
      let resumable: Batch | null = null;
      try {
        const answer = await api.batches.list({ project_id: projectId, status: 'running' });
        resumable = answer.batches[0] ?? null;
      } catch {
        resumable = null;
      }
      // A batch started meanwhile is the one to show, not an older unfinished one.
      if (!busy && get().phase === 'idle') set({ resumable });
    },

    discardResumable: async (batch) => {
      if (busy) return;
      set({ batchId: batch.id, projectId: batch.project_id, items: batch.items, phase: 'cancelled', resumable: null });
      await get().dismiss();
    },
  };
});

/** True while a batch action runs (for tests and the lifecycle checks). */
export const isBatchBusy = (): boolean => busy;
