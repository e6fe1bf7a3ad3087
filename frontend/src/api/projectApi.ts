// API methods for projects with their mappings, batches and placeholder labels.
import type { Batch, BatchFilter, DocumentSummary, JsonObject, Project } from './records';
import { apiPath, downloadBlob, jsonBody, queryString, request } from './request';

export const projects = {
  list: async (signal?: AbortSignal) => request<Project[]>('/projects', { signal }),

  create: async (name: string) => request<Project>('/projects', { method: 'POST', body: jsonBody({ name }) }),

  get: async (id: string, signal?: AbortSignal) => request<Project>(apiPath`/projects/${id}`, { signal }),

  update: async (id: string, name: string) =>
    request<Project>(apiPath`/projects/${id}`, { method: 'PATCH', body: jsonBody({ name }) }),

  delete: async (id: string) => request<JsonObject>(apiPath`/projects/${id}`, { method: 'DELETE' }),

  getDocuments: async (id: string, signal?: AbortSignal) =>
    request<DocumentSummary[]>(apiPath`/projects/${id}/documents`, { signal }),

  getMapping: async (id: string) => request<{ entry_count: number } & JsonObject>(apiPath`/projects/${id}/mapping`),

  exportMapping: async (id: string, format: string, language: string) =>
    downloadBlob(
      apiPath`/projects/${id}/mapping/export` +
        queryString([
          ['format', format],
          ['lang', language],
        ]),
      'Mapping export failed',
    ),

  destroyMapping: async (id: string) =>
    request<{ placeholders_destroyed: number; affected_documents: number } & JsonObject>(
      apiPath`/projects/${id}/mapping/destroy`,
      { method: 'POST' },
    ),

  destructionCertificate: async (id: string, language: string) =>
    downloadBlob(
      apiPath`/projects/${id}/mapping/destruction-certificate` + queryString([['lang', language]]),
      'Certificate download failed',
    ),
};

export const batches = {
  create: async (body: JsonObject) => request<Batch>('/batches', { method: 'POST', body: jsonBody(body) }),

  list: async (filter: BatchFilter = {}) =>
    request<{ batches: Batch[] }>(
      '/batches' +
        queryString([
          ['project_id', filter.project_id],
          ['status', filter.status],
        ]),
    ),

  get: async (id: string) => request<Batch>(apiPath`/batches/${id}`),

  update: async (id: string, status: string) =>
    request<Batch>(apiPath`/batches/${id}`, { method: 'PATCH', body: jsonBody({ status }) }),

  updateItem: async (batchId: string, itemId: string, body: JsonObject) =>
    request<Batch>(apiPath`/batches/${batchId}/items/${itemId}`, { method: 'PATCH', body: jsonBody(body) }),

  remove: async (id: string) => request<JsonObject>(apiPath`/batches/${id}`, { method: 'DELETE' }),
};

export const entityLabels = {
  list: async (projectId: string) =>
    request<{ overrides: JsonObject[]; limit: number }>(apiPath`/projects/${projectId}/entity-labels`),

  upsert: async (projectId: string, body: JsonObject) =>
    request<JsonObject>(apiPath`/projects/${projectId}/entity-labels`, { method: 'PUT', body: jsonBody(body) }),

  remove: async (projectId: string, overrideId: string) =>
    request<JsonObject>(apiPath`/projects/${projectId}/entity-labels/${overrideId}`, { method: 'DELETE' }),
};
