// The backend API client: one method per backend operation, grouped.
import { crashReports, health, models, processingLog, profiles, rules, security, settings } from './configApi';
import { detectionStream } from './detectionStream';
import { anonymization, detection, documents } from './documentApi';
import { batches, entityLabels, projects } from './projectApi';

export const api = {
  documents,
  detection,
  detectionStream,
  anonymization,
  projects,
  batches,
  entityLabels,
  rules,
  profiles,
  processingLog,
  settings,
  crashReports,
  health,
  models,
  security,
};

export { ApiError, throwApiError } from './apiError';
export { LatestOperation, isAbortError } from './latest-operation';
export { STARTUP_RETRY_DELAYS_MS, withStartupRetry } from './startup-retry';
export { apiPath, apiRoot, downloadBlob, getApiBase, pathSegment, queryString, request } from './request';
export { parseInteractiveRemoved, parseWarningCodes, readExportResult } from './exportResult';
export type * from './records';
