// The detections of the open document, the progress of a detection run and
// the review filters. All actions are synchronous and fetch nothing; the
// store imports no other store.
import { create } from 'zustand';
import type { Detection, JsonObject } from '../api/records';
import { ALL_PII_TYPES } from '../detection/piiTypes';
import { i18n } from '../i18n/i18n';
import { mergeStreamedDetections, type StreamedDetection } from './streamedDetections';

export interface DetectionWarning {
  reason: string;
  message: string;
}

export type ViewMode = 'original' | 'anonymized';

/** What a reset of the detections sets the review filters to (the settings' defaults, linked by documentSession). */
export interface ReviewDefaults {
  threshold: number;
  types: readonly string[];
}

interface DetectionFields {
  detections: Detection[];
  isDetecting: boolean;
  stage: string;
  stageMessage: string;
  detectionsCount: number;
  error: string | null;
  durationMs: number | null;
  warnings: DetectionWarning[];
  confidenceThreshold: number;
  enabledTypes: string[];
  disabledLabels: string[];
  detectedInputs: JsonObject | null;
  viewMode: ViewMode;
  pendingSelection: unknown;
}

interface DetectionState extends DetectionFields {
  reviewDefaults: ReviewDefaults;
  clearDetections: () => void;
  setReviewDefaults: (defaults: ReviewDefaults) => void;
  setConfidenceThreshold: (threshold: number) => void;
  setEnabledTypes: (types: readonly string[]) => void;
  setAllTypesEnabled: (enabled: boolean) => void;
  togglePiiType: (type: string) => void;
  toggleLabel: (label: string) => void;
  setDetectedInputs: (inputs: JsonObject | null) => void;
  setViewMode: (mode: ViewMode) => void;
  setPendingSelection: (selection: unknown) => void;
  dismissWarnings: () => void;

  _setDetecting: (detecting: boolean) => void;
  _setStage: (stage: string, message: string) => void;
  _addDetections: (stage: string, streamed: readonly StreamedDetection[]) => void;
  _setComplete: (count: number, durationMs: number | null) => void;
  _setError: (message: string) => void;
  _addWarning: (warning: DetectionWarning) => void;
  _replaceDetections: (detections: Detection[]) => void;
  _updateDetection: (id: string, changes: Partial<Detection>) => void;
  _addDetection: (detection: Detection) => void;
  /** Adds records the backend made for the same value elsewhere; a record of a held id replaces it. */
  _mergeDetections: (records: readonly Detection[]) => void;
  _bulkUpdateStatus: (ids: readonly string[], status: Detection['status']) => void;
}

/** The fields after a reset, with the review filters taken from the defaults of the moment. */
function resetFields({ threshold: defaultThreshold, types: defaultPiiTypes }: ReviewDefaults): DetectionFields {
  return {
    detections: [],
    isDetecting: false,
    stage: 'idle',
    stageMessage: '',
    detectionsCount: 0,
    error: null,
    durationMs: null,
    warnings: [],
    confidenceThreshold: defaultThreshold,
    enabledTypes: defaultPiiTypes.length > 0 ? [...defaultPiiTypes] : [...ALL_PII_TYPES],
    disabledLabels: [],
    detectedInputs: null,
    viewMode: 'original',
    pendingSelection: null,
  };
}

/** The detections and the review filters, for views that select them together. */
export const selectReviewFilters = ({ detections, confidenceThreshold, enabledTypes, disabledLabels }: DetectionFields) => ({
  detections,
  confidenceThreshold,
  enabledTypes,
  disabledLabels,
});

const sameList = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((item, index) => item === b[index]);

/**
 * The reset's fields, keeping the held filter lists where the reset gives the
 * same entries: views given them need not render again when a run starts.
 */
function resetKeepingLists(state: DetectionFields, defaults: ReviewDefaults): DetectionFields {
  const fields = resetFields(defaults);
  if (sameList(state.enabledTypes, fields.enabledTypes)) fields.enabledTypes = state.enabledTypes;
  if (sameList(state.disabledLabels, fields.disabledLabels)) fields.disabledLabels = state.disabledLabels;
  if (state.warnings.length === 0) fields.warnings = state.warnings;
  return fields;
}

const toggled = (list: readonly string[], item: string) =>
  list.includes(item) ? list.filter((entry) => entry !== item) : [...list, item];

export const useDetectionStore = create<DetectionState>()((set) => ({
  detections: [],
  isDetecting: false,
  stage: 'idle',
  stageMessage: '',
  detectionsCount: 0,
  error: null,
  durationMs: null,
  warnings: [],
  confidenceThreshold: 0.5,
  enabledTypes: [...ALL_PII_TYPES],
  disabledLabels: [],
  detectedInputs: null,
  viewMode: 'original',
  pendingSelection: null,
  reviewDefaults: { threshold: 0.5, types: ALL_PII_TYPES },

  clearDetections: () => set((state) => resetKeepingLists(state, state.reviewDefaults)),
  setReviewDefaults: (reviewDefaults) => set({ reviewDefaults }),
  setConfidenceThreshold: (confidenceThreshold) => set({ confidenceThreshold }),
  setEnabledTypes: (types) => set({ enabledTypes: [...types] }),
  setAllTypesEnabled: (enabled) => set({ enabledTypes: enabled ? [...ALL_PII_TYPES] : [] }),
  togglePiiType: (type) => set((state) => ({ enabledTypes: toggled(state.enabledTypes, type) })),
  toggleLabel: (label) => set((state) => ({ disabledLabels: toggled(state.disabledLabels, label) })),
  setDetectedInputs: (detectedInputs) => set({ detectedInputs }),
  setViewMode: (viewMode) => set({ viewMode }),
  setPendingSelection: (pendingSelection) => set({ pendingSelection }),
  dismissWarnings: () => set({ warnings: [] }),

  _setDetecting: (isDetecting) => set({ isDetecting }),
  _setStage: (stage, stageMessage) => set({ stage, stageMessage }),
  _addDetections: (_stage, streamed) =>
    set((state) => {
      const added = mergeStreamedDetections(state.detections, streamed);
      return { detections: [...state.detections, ...added], detectionsCount: state.detectionsCount + added.length };
    }),
  _setComplete: (count, durationMs) =>
    set({
      isDetecting: false,
      stage: 'complete',
      stageMessage: i18n.t('detection.stages.detection_complete', { count }),
      detectionsCount: count,
      durationMs,
    }),
  _setError: (message) => set({ isDetecting: false, stage: 'error', stageMessage: message, error: message }),
  _addWarning: (warning) =>
    set((state) => (state.warnings.some((held) => held.reason === warning.reason) ? state : { warnings: [...state.warnings, warning] })),
  _replaceDetections: (detections) => set({ detections, detectionsCount: detections.length }),
  _updateDetection: (id, changes) =>
    set((state) => ({
      detections: state.detections.map((detection) => (detection.id === id ? { ...detection, ...changes } : detection)),
    })),
  _addDetection: (detection) =>
    set((state) => ({ detections: [...state.detections, detection], detectionsCount: state.detectionsCount + 1 })),
  _mergeDetections: (records) =>
    set((state) => {
      if (records.length === 0) return state;
      const incoming = new Map(records.map((record) => [record.id, record]));
      const detections = state.detections.map((detection) => incoming.get(detection.id) ?? detection);
      const held = new Set(state.detections.map((detection) => detection.id));
      const added = records.filter((record) => !held.has(record.id));
      return { detections: [...detections, ...added], detectionsCount: state.detectionsCount + added.length };
    }),
  _bulkUpdateStatus: (ids, status) =>
    set((state) => {
      const chosen = new Set(ids);
      return {
        detections: state.detections.map((detection) => (chosen.has(detection.id) ? { ...detection, status } : detection)),
      };
    }),
}));
