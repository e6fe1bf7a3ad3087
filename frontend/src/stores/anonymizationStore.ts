// The anonymized result of the open document. Only the newest anonymize or
// load may write it; actions answer an outcome word and never throw.
import { toast } from 'sonner';
import { create } from 'zustand';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import { isAbortError, LatestOperation } from '../api/latest-operation';
import type { AnonymizationResult, AnonymizationStats, EntityCluster, JsonObject, MappingEntry } from '../api/records';
import { i18n } from '../i18n/i18n';
import type { Outcome } from './outcome';

interface ResultFields {
  anonymizedText: string | null;
  mapping: MappingEntry[];
  entityClusters: EntityCluster[];
  stats: AnonymizationStats | null;
  projectId: string | null;
}

interface AnonymizationState extends ResultFields {
  isAnonymizing: boolean;
  error: string | null;
  anonymize: (documentId: string, options: AnonymizeOptions) => Promise<Outcome<'ok' | 'cancelled' | 'error'>>;
  loadAnonymized: (documentId: string) => Promise<Outcome<'ok' | 'cancelled' | 'stale' | 'unavailable'>>;
  clearAnonymization: () => void;
}

/** The filters an anonymization applies; undefined types means every type. */
export interface AnonymizeOptions {
  enabledTypes?: readonly string[];
  confidenceThreshold: number;
  disabledLabels: readonly string[];
}

const EMPTY_RESULT: ResultFields = {
  anonymizedText: null,
  mapping: [],
  entityClusters: [],
  stats: null,
  projectId: null,
};

const RENAME_CONVERGENCE_FAILED = 'RENAME_CONVERGENCE_FAILED';

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

/** The store's fields from an answer of the anonymize or anonymized endpoint. */
export function resultFields(answer: JsonObject): ResultFields {
  const result = answer as Partial<AnonymizationResult>;
  return {
    anonymizedText: typeof result.anonymized_text === 'string' ? result.anonymized_text : '',
    mapping: listOf<MappingEntry>(result.mapping),
    entityClusters: listOf<EntityCluster>(result.clusters),
    stats: result.stats ?? null,
    projectId: typeof result.project_id === 'string' ? result.project_id : null,
  };
}

const errorMessage = (failure: unknown) => (failure instanceof Error ? failure.message : 'error');

const guard = new LatestOperation();

export const useAnonymizationStore = create<AnonymizationState>()((set) => ({
  ...EMPTY_RESULT,
  isAnonymizing: false,
  error: null,

  anonymize: async (documentId, { enabledTypes, confidenceThreshold, disabledLabels }) => {
    const { generation, signal } = guard.begin();
    set({ isAnonymizing: true, error: null });
    try {
      const answer = await api.anonymization.anonymize(
        documentId,
        enabledTypes === undefined ? undefined : [...enabledTypes],
        confidenceThreshold,
        [...disabledLabels],
        signal,
      );
      if (!guard.isCurrent(generation)) return 'cancelled';
      set({ ...resultFields(answer), isAnonymizing: false });
      return 'ok';
    } catch (failure) {
      if (!guard.isCurrent(generation) || isAbortError(failure)) return 'cancelled';
      set({ isAnonymizing: false, error: errorMessage(failure) });
      return 'error';
    }
  },

  loadAnonymized: async (documentId) => {
    const { generation, signal } = guard.begin();
    set({ isAnonymizing: true, error: null });
    try {
      const answer = await api.anonymization.getAnonymized(documentId, signal);
      if (!guard.isCurrent(generation)) return 'cancelled';
      set({ ...resultFields(answer), isAnonymizing: false });
      if (listOf<unknown>(answer.warnings).includes(RENAME_CONVERGENCE_FAILED)) {
        toast.info(i18n.t('anonymize.renameConvergenceFailed'));
      }
      return 'ok';
    } catch (failure) {
      if (!guard.isCurrent(generation) || isAbortError(failure)) return 'cancelled';
      set({ isAnonymizing: false });
      return failure instanceof ApiError && failure.code === 'ANONYMIZATION_STALE' ? 'stale' : 'unavailable';
    }
  },

  clearAnonymization: () => {
    guard.cancel();
    set({ ...EMPTY_RESULT, isAnonymizing: false, error: null });
  },
}));
