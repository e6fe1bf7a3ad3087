// Answers of the data-protection endpoints: the restorability report, the
// processing log's pages and its chain verification.

export type RestorabilityStatus = 'stale' | 'drift' | 'restore_mismatch' | 'text_unreadable' | string;

export interface RestorabilityDocumentFinding {
  document_id: string;
  filename: string;
  project_name: string;
  status: RestorabilityStatus;
}

export interface RestorabilityMappingFinding {
  project_id: string;
  project_name: string;
  affected_documents: number;
}

export interface DestroyedProjectEntry {
  project_id: string;
  project_name: string;
  destroyed_at: string;
}

export interface RestorabilityReport {
  checked: number;
  ok: number;
  findings: RestorabilityDocumentFinding[];
  mapping_findings: RestorabilityMappingFinding[];
  destroyed_projects: DestroyedProjectEntry[];
}

export interface ProcessingLogEntry {
  seq: number;
  operation: string;
  created_at: string;
  project_name: string | null;
  project_id: string | null;
  document_filename: string | null;
  document_id: string | null;
  details: Record<string, unknown> | null;
}

export interface ProcessingLogPage {
  entries: ProcessingLogEntry[];
  total: number;
}

export type ChainStatus = 'ok' | 'broken' | 'head_mismatch' | 'head_unverifiable';

export interface ChainVerification {
  status: ChainStatus;
  first_broken_seq: number | null;
}
