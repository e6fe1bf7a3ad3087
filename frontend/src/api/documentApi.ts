// API methods for documents, their detections and their anonymization.
import { throwApiError } from './apiError';
import { readExportResult } from './exportResult';
import type { DeanonymizeFileResult, DeanonymizeResult, Detection, DocumentRecord, ExportResult, JsonObject } from './records';
import { apiPath, apiRoot, fetchRaw, jsonBody, queryString, request, uploadFile } from './request';
import { backendAuthHeaders } from '../platform/backendIdentity';

const post = (body: unknown, signal?: AbortSignal) => ({ method: 'POST', body: jsonBody(body), signal });

export const documents = {
  paste: async (text: string, filename: string, projectId: string, signal?: AbortSignal) =>
    request<DocumentRecord>('/documents/paste', post({ text, filename, project_id: projectId }, signal)),

  sample: async (lang: string, projectId: string, signal?: AbortSignal) =>
    request<DocumentRecord>('/documents/sample', post({ lang, project_id: projectId }, signal)),

  upload: async (file: File, projectId = 'default', signal?: AbortSignal, options: { batchItemId?: string } = {}) =>
    uploadFile<DocumentRecord>('/documents/upload', file, {
      fields: { project_id: projectId, batch_item_id: options.batchItemId },
      signal,
      fallback: 'Upload failed',
    }),

  get: async (id: string, signal?: AbortSignal) => request<DocumentRecord>(apiPath`/documents/${id}`, { signal }),

  delete: async (id: string) => request<JsonObject>(apiPath`/documents/${id}`, { method: 'DELETE' }),

  purge: async (id: string, purgeMapping = false) =>
    request<JsonObject>(apiPath`/documents/${id}/purge`, post({ purge_mapping: purgeMapping })),
};

export const detection = {
  getResidualRisk: async (documentId: string) =>
    request<{ flagged: unknown[] } & JsonObject>(apiPath`/documents/${documentId}/residual-risk`),

  getDetections: async (documentId: string, signal?: AbortSignal) =>
    request<Detection[]>(apiPath`/documents/${documentId}/detections`, { signal }),

  update: async (documentId: string, detectionId: string, body: JsonObject) =>
    request<Detection>(apiPath`/documents/${documentId}/detections/${detectionId}`, { method: 'PATCH', body: jsonBody(body) }),

  create: async (documentId: string, body: JsonObject) =>
    request<Detection>(apiPath`/documents/${documentId}/detections`, post(body)),

  bulkUpdate: async (documentId: string, body: JsonObject) =>
    request<{ updated_count: number }>(apiPath`/documents/${documentId}/detections/bulk-update`, post(body)),

  /** Stops a detection run; a run the backend no longer knows counts as stopped. */
  cancelRun: async (documentId: string, runId: string): Promise<void> => {
    const response = await fetch(apiRoot() + apiPath`/documents/${documentId}/detect/cancel`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', ...backendAuthHeaders() },
      body: jsonBody({ run_id: runId }),
    });
    if (response.ok || response.status === 404) return;
    await throwApiError(response, 'Failed to cancel detection');
  },
};

export const anonymization = {
  anonymize: async (
    documentId: string,
    enabledTypes?: string[] | null,
    confidenceThreshold?: number | null,
    disabledLabels?: string[] | null,
    signal?: AbortSignal,
  ) => {
    const body: JsonObject = {};
    if (enabledTypes) body.enabled_types = enabledTypes;
    if (confidenceThreshold !== undefined && confidenceThreshold !== null) body.confidence_threshold = confidenceThreshold;
    if (disabledLabels && disabledLabels.length > 0) body.disabled_labels = disabledLabels;
    return request<JsonObject>(apiPath`/documents/${documentId}/anonymize`, post(body, signal));
  },

  getAnonymized: async (documentId: string, signal?: AbortSignal) =>
    request<JsonObject>(apiPath`/documents/${documentId}/anonymized`, { signal }),

  deanonymize: async (projectId: string, text: string, signal?: AbortSignal) =>
    request<DeanonymizeResult>('/anonymization/deanonymize', post({ project_id: projectId, text }, signal)),

  deanonymizeFile: async (projectId: string, file: File, allowBracketless = false, signal?: AbortSignal) =>
    uploadFile<DeanonymizeFileResult>('/anonymization/deanonymize-file', file, {
      fields: { project_id: projectId, allow_bracketless: String(allowBracketless) },
      signal,
      fallback: 'De-anonymization failed',
    }),

  exportQuality: async (documentId: string, format: string) =>
    request<JsonObject>(apiPath`/documents/${documentId}/export-quality` + queryString([['format', format]])),

  /** The exported file with the flags its headers carry. */
  exportDocument: async (documentId: string, format: string, confirmUnverified = false): Promise<ExportResult> => {
    const path =
      apiPath`/documents/${documentId}/export` +
      queryString([
        ['format', format],
        ['confirm_unverified', String(confirmUnverified)],
      ]);
    const response = await fetchRaw(path);
    if (!response.ok) await throwApiError(response, 'Export failed');
    return readExportResult(response.headers, await response.blob());
  },

  restorabilityCheck: async () => request<JsonObject>('/anonymization/restorability-check'),
};
