// API methods for rules, profiles, the processing log, settings, crash
// reports, health, models and data security.
import type {
  FrontendCrashReport,
  JsonObject,
  KeyExport,
  ModelsStatus,
  ProcessingLogFilters,
  SecurityStatus,
  SettingsKey,
  SettingsRecord,
} from './records';
import { apiPath, downloadBlob, jsonBody, queryString, request, uploadFile } from './request';

const send = (method: string, body?: unknown) => ({ method, body: body === undefined ? null : jsonBody(body) });

export const rules = {
  list: async () => request<{ rules: JsonObject[] }>('/rules'),
  create: async (body: JsonObject) => request<JsonObject>('/rules', send('POST', body)),
  update: async (id: string, body: JsonObject) => request<JsonObject>(apiPath`/rules/${id}`, send('PATCH', body)),
  remove: async (id: string) => request<JsonObject>(apiPath`/rules/${id}`, send('DELETE')),
  exportCsv: async (language: string) => downloadBlob('/rules/export' + queryString([['lang', language]]), 'Rules export failed'),
  importCsv: async (file: File) =>
    uploadFile<JsonObject>('/rules/import', file, {
      fallback: 'Rules import failed',
      defaultType: 'text/csv',
      rewriteNetworkErrors: false,
    }),
};

export const profiles = {
  list: async () => request<{ profiles: JsonObject[] }>('/profiles'),
  create: async (body: JsonObject) => request<JsonObject>('/profiles', send('POST', body)),
  update: async (id: string, body: JsonObject) => request<JsonObject>(apiPath`/profiles/${id}`, send('PATCH', body)),
  remove: async (id: string) => request<JsonObject>(apiPath`/profiles/${id}`, send('DELETE')),
  apply: async (id: string) => request<{ missing_rule_ids: string[] }>(apiPath`/profiles/${id}/apply`, send('POST')),
  applyPreset: async (
    piiTypes: string[],
    threshold: number,
    detectionLanguage: string,
    detectionDepth: string,
    publicAuthoritiesArePii: boolean,
  ) =>
    request<{ rules_disabled: number }>(
      '/profiles/apply-preset',
      send('POST', {
        pii_types: piiTypes,
        threshold,
        detection_language: detectionLanguage,
        detection_depth: detectionDepth,
        public_authorities_are_pii: publicAuthoritiesArePii,
      }),
    ),
};

const filterPairs = (filters: ProcessingLogFilters): [string, string | undefined][] => [
  ['project_id', filters.projectId],
  ['operation', filters.operation],
  ['date_from', filters.dateFrom],
  ['date_to', filters.dateTo],
];

export const processingLog = {
  list: async (filters: ProcessingLogFilters = {}, limit = 50, offset = 0) =>
    request<JsonObject>(
      '/processing-log' +
        queryString([
          ...filterPairs(filters),
          ['limit', limit],
          ['offset', offset],
        ]),
    ),
  verify: async () => request<JsonObject>('/processing-log/verify'),
  export: async (format: string, language: string, filters: ProcessingLogFilters = {}) =>
    downloadBlob(
      '/processing-log/export' +
        queryString([
          ...filterPairs(filters),
          ['format', format],
          ['lang', language],
        ]),
      'Log export failed',
    ),
};

export const settings = {
  get: async () => request<SettingsRecord>('/settings'),
  /** Stores the changed keys (the interface sends one at a time) and answers the whole record. */
  update: async (changes: Partial<Record<SettingsKey, unknown>>) => request<SettingsRecord>('/settings', send('PUT', changes)),
};

export const crashReports = {
  status: async () => request<{ queued_count: number }>('/crash-reports/status'),
  samples: async () => request<{ samples: { backend: unknown; host: unknown; frontend: unknown } }>('/crash-reports/sample'),
  enqueue: async (report: FrontendCrashReport) => request<JsonObject>('/crash-reports', send('POST', report)),
};

export const health = {
  check: async () => request<JsonObject>('/health'),
};

export const models = {
  status: async () => request<ModelsStatus>('/models/status'),
};

export const security = {
  status: async () => request<SecurityStatus>('/security/status'),
  exportKey: async () => request<KeyExport>('/security/key'),
  importKey: async (keyBase64: string) => request<JsonObject>('/security/key', send('POST', { key_base64: keyBase64 })),
  deleteAllData: async () => request<JsonObject>('/security/delete-all-data', send('POST')),
};
