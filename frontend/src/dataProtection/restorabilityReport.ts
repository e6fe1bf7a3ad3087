// What the restorability check shows for an answer: a toast, or the report
// with its boxes in order (destroyed projects, unreadable mappings, documents).
import type { RestorabilityReport } from '../api/dataProtectionRecords';

export type RestorabilityOutcome =
  | { kind: 'noDocuments' }
  | { kind: 'allOk'; count: number }
  | { kind: 'report'; report: RestorabilityReport };

export function restorabilityOutcome(report: RestorabilityReport): RestorabilityOutcome {
  if (report.checked === 0) return { kind: 'noDocuments' };
  if (report.findings.length === 0 && report.mapping_findings.length === 0) return { kind: 'allOk', count: report.checked };
  return { kind: 'report', report };
}

export type ReportBox =
  | { kind: 'destroyed'; key: string; title: string; destroyedAt: string }
  | { kind: 'mapping'; key: string; title: string; affected: number }
  | { kind: 'document'; key: string; title: string | null; project: string | null; statusKey: string | null };

/** The message key of a document finding's status; none for an unknown status. */
export function findingStatusKey(status: string): string | null {
  switch (status) {
    case 'stale':
      return 'restorability.statusStale';
    case 'drift':
    case 'restore_mismatch':
      return 'restorability.statusDrift';
    case 'text_unreadable':
      return 'restorability.statusTextUnreadable';
    default:
      return null;
  }
}

/** The report's boxes in the order the dialog shows them; a null document title means "Untitled document". */
export function reportBoxes(report: RestorabilityReport): ReportBox[] {
  return [
    ...report.destroyed_projects.map((entry): ReportBox => ({
      kind: 'destroyed',
      key: `destroyed-${entry.project_id}`,
      title: entry.project_name || entry.project_id,
      destroyedAt: entry.destroyed_at,
    })),
    ...report.mapping_findings.map((entry): ReportBox => ({
      kind: 'mapping',
      key: `mapping-${entry.project_id}`,
      title: entry.project_name || entry.project_id,
      affected: entry.affected_documents,
    })),
    ...report.findings.map((entry): ReportBox => ({
      kind: 'document',
      key: `document-${entry.document_id}`,
      title: entry.filename || null,
      project: entry.project_name || null,
      statusKey: findingStatusKey(entry.status),
    })),
  ];
}
