// The processing log's view rules: filters to query, the operation list and
// colours, the chain badge, an entry's summary line and the export file name.
import type { ProcessingLogFilters } from '../api/records';
import type { ChainStatus, ProcessingLogEntry } from '../api/dataProtectionRecords';

export const PROCESSING_LOG_PAGE_SIZE = 50;
export const ALL_FILTER = '__all__';

export const PROCESSING_LOG_OPERATIONS = [
  'document_created',
  'detection_completed',
  'document_anonymized',
  'document_exported',
  'text_deanonymized',
  'file_deanonymized',
  'mapping_exported',
  'mapping_destroyed',
  'certificate_generated',
  'log_exported',
  'document_deleted',
  'document_purged',
  'project_created',
  'project_deleted',
  'delete_all_data',
  'rule_created',
  'rule_updated',
  'rule_deleted',
  'rules_imported',
  'rules_exported',
  'crash_reporting_enabled',
  'crash_reporting_disabled',
  'profile_created',
  'profile_updated',
  'profile_deleted',
  'profile_applied',
] as const;

export interface LogFilterState {
  projectId: string;
  operation: string;
  /** Calendar dates as the date input gives them (year-month-day), or empty. */
  dateFrom: string;
  dateTo: string;
}

export const INITIAL_LOG_FILTERS: LogFilterState = { projectId: ALL_FILTER, operation: ALL_FILTER, dateFrom: '', dateTo: '' };

/** The calendar day after `date` (year-month-day), counted in UTC. */
export function dayAfter(date: string): string {
  const next = new Date(`${date}T00:00:00Z`);
  next.setUTCDate(next.getUTCDate() + 1);
  return next.toISOString().slice(0, 10);
}

/** The query of the filters; the to-date is sent as the start of the next day so the whole day is included. */
export function filtersToQuery(filters: LogFilterState): ProcessingLogFilters {
  const query: ProcessingLogFilters = {};
  if (filters.projectId !== ALL_FILTER) query.projectId = filters.projectId;
  if (filters.operation !== ALL_FILTER) query.operation = filters.operation;
  if (filters.dateFrom) query.dateFrom = `${filters.dateFrom}T00:00:00`;
  if (filters.dateTo) query.dateTo = `${dayAfter(filters.dateTo)}T00:00:00`;
  return query;
}

const GREEN = new Set(['document_anonymized', 'document_exported', 'text_deanonymized', 'file_deanonymized']);
const RED = new Set(['mapping_destroyed', 'document_deleted', 'document_purged', 'project_deleted', 'delete_all_data']);
const BLUE = new Set(['mapping_exported', 'log_exported', 'certificate_generated']);

export function operationDotClass(operation: string): string {
  if (GREEN.has(operation)) return 'bg-green-500';
  if (RED.has(operation)) return 'bg-red-500';
  if (BLUE.has(operation)) return 'bg-blue-500';
  return 'bg-gray-400';
}

const BADGE_CLASS: Record<ChainStatus, string> = {
  ok: 'bg-green-100 text-green-800 dark:bg-green-950 dark:text-green-200',
  broken: 'bg-red-100 text-red-800 dark:bg-red-950 dark:text-red-200',
  head_mismatch: 'bg-amber-100 text-amber-800 dark:bg-amber-950 dark:text-amber-200',
  head_unverifiable: 'bg-gray-100 text-gray-700 dark:bg-gray-800 dark:text-gray-200',
};

/** The chain badge: its colour, its text key, its tooltip key and the entry number the tooltip names. */
export function chainBadge(verification: { status: ChainStatus; first_broken_seq: number | null }) {
  return {
    className: BADGE_CLASS[verification.status] ?? BADGE_CLASS.head_unverifiable,
    labelKey: `processingLog.chain.${verification.status}`,
    hintKey: `processingLog.chain.${verification.status}Hint`,
    seq: verification.first_broken_seq ?? 0,
  };
}

/** The second line of a row: project, document and details joined by " · ", or "–" when all are empty. */
export function entrySummary(entry: ProcessingLogEntry): string {
  const project = entry.project_name || entry.project_id || '';
  const document = entry.document_filename || (entry.document_id ? `${entry.document_id.slice(0, 8)}…` : '');
  const details = Object.entries(entry.details ?? {})
    .map(([key, value]) => `${key}=${typeof value === 'string' ? value : JSON.stringify(value)}`)
    .join(' · ');
  const parts = [project, document, details].filter((part) => part !== '');
  return parts.length === 0 ? '–' : parts.join(' · ');
}

/** "processing-log_<UTC date>.<format>". */
export function logExportFileName(format: 'csv' | 'pdf', now: Date = new Date()): string {
  return `processing-log_${now.toISOString().slice(0, 10)}.${format}`;
}
