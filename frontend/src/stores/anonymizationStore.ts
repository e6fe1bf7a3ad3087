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
  /** The filters the held result was made with; a label change re-anonymizes with exactly these. */
  options: AnonymizeOptions | null;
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
  /**
   * Anonymizes the document again with the options the held result was made
   * with (after a placeholder label change); `fallback` only when the result
   * does not say which options made it.
   */
  reanonymize: (documentId: string, fallback: AnonymizeOptions) => Promise<Outcome<'ok' | 'cancelled' | 'error'>>;
  clearAnonymization: () => void;
}

/** The filters an anonymization applies; undefined types means every type, a null threshold the backend's own. */
export interface AnonymizeOptions {
  enabledTypes?: readonly string[];
  confidenceThreshold: number | null;
  disabledLabels: readonly string[];
}

const EMPTY_RESULT: ResultFields = {
  anonymizedText: null,
  options: null,
  mapping: [],
  entityClusters: [],
  stats: null,
  projectId: null,
};

const RENAME_CONVERGENCE_FAILED = 'RENAME_CONVERGENCE_FAILED';

const listOf = <T>(value: unknown): T[] => (Array.isArray(value) ? (value as T[]) : []);

const isStringList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.every((entry) => typeof entry === 'string');

/** The options an answer says its result was made with, or null when it does not say. */
export function optionsOf(answer: JsonObject): AnonymizeOptions | null {
  const options = answer.options;
  if (options === null || typeof options !== 'object' || Array.isArray(options)) return null;
  const { enabled_types: types, confidence_threshold: threshold, disabled_labels: labels } = options as Record<string, unknown>;
  return {
    enabledTypes: isStringList(types) ? [...types] : undefined,
    confidenceThreshold: typeof threshold === 'number' ? threshold : null,
    disabledLabels: isStringList(labels) ? [...labels] : [],
  };
}

/** The store's fields from an answer of the anonymize or anonymized endpoint; `sent` when the answer names no options. */
export function resultFields(answer: JsonObject, sent: AnonymizeOptions | null = null): ResultFields {
  const result = answer as Partial<AnonymizationResult>;
  return {
    anonymizedText: typeof result.anonymized_text === 'string' ? result.anonymized_text : '',
    options: optionsOf(answer) ?? sent,
    mapping: listOf<MappingEntry>(result.mapping),
    entityClusters: listOf<EntityCluster>(result.clusters),
    stats: result.stats ?? null,
    projectId: typeof result.project_id === 'string' ? result.project_id : null,
  };
}

const errorMessage = (failure: unknown) => (failure instanceof Error ? failure.message : 'error');

const guard = new LatestOperation();

export const useAnonymizationStore = create<AnonymizationState>()((set, get) => ({
  ...EMPTY_RESULT,
  isAnonymizing: false,
  error: null,

  reanonymize: (documentId, fallback) => get().anonymize(documentId, get().options ?? fallback),

  anonymize: async (documentId, options) => {
    const { enabledTypes, confidenceThreshold, disabledLabels } = options;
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
      set({ ...resultFields(answer, options), isAnonymizing: false });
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
