// Saving the anonymized result as a file: the place is chosen first, then the
// backend makes the file and it is written there.
import type { TFunction } from 'i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import type { JsonObject } from '../api/records';
import { anonymizedFileName } from '../platform/documentFiles';
import { chooseSaveTarget, writeSaveTarget } from '../platform/saveFiles';
import type { ExportFormat } from './exportFormats';
import { showExportResultToasts } from './exportResultToasts';

const LONG_TOAST_MS = 8_000;

/** The backend's verdict on exporting one format. */
export interface ExportQuality {
  requiresConfirmation: boolean;
  status: string;
  warningCodes: string[];
  unresolvedSurfaces: string[];
}

/** An export the user must confirm because the backend could not verify it. */
export type UnverifiedExport = ExportQuality & { format: ExportFormat };

const strings = (value: unknown): string[] =>
  Array.isArray(value) ? value.filter((item): item is string => typeof item === 'string') : [];

export function readExportQuality(answer: JsonObject): ExportQuality {
  return {
    requiresConfirmation: answer.requires_confirmation === true,
    status: typeof answer.status === 'string' ? answer.status : '',
    warningCodes: strings(answer.warning_codes),
    unresolvedSurfaces: strings(answer.unresolved_surfaces),
  };
}

/** True when the export must wait for the user's go-ahead. */
export const needsConfirmation = (quality: ExportQuality) => quality.requiresConfirmation && quality.status !== 'verified';

/** What the unverified-export dialog names: the surfaces, else the warning codes, else null (unknown content). */
export function unverifiedSurfacesText(quality: Pick<ExportQuality, 'warningCodes' | 'unresolvedSurfaces'>): string | null {
  if (quality.unresolvedSurfaces.length > 0) return quality.unresolvedSurfaces.join(', ');
  if (quality.warningCodes.length > 0) return quality.warningCodes.join(', ');
  return null;
}

/** Asks the quality check; null after a failure, which has been told. */
export async function checkExportQuality(documentId: string, format: ExportFormat, t: TFunction): Promise<ExportQuality | null> {
  try {
    return readExportQuality(await api.anonymization.exportQuality(documentId, format));
  } catch {
    toast.error(t('anonymize.exportFailed', { format }));
    return null;
  }
}

function reportExportFailure(failure: unknown, format: ExportFormat, t: TFunction): void {
  const code = failure instanceof ApiError ? failure.code : null;
  switch (code) {
    case 'ANONYMIZATION_STALE':
      toast.info(t('anonymize.staleReanonymize'));
      return;
    case 'OCR_EXPORT_UNSUPPORTED':
      toast.info(t('anonymize.ocrExportUnavailable'), { duration: LONG_TOAST_MS });
      return;
    case 'OCR_EXPORT_STALE':
      toast.info(t('anonymize.ocrExportStale'), { duration: LONG_TOAST_MS });
      return;
    case 'REDACTION_VERIFICATION_FAILED':
      toast.error(t('anonymize.exportBlockedSafety'), { duration: LONG_TOAST_MS });
      return;
    default:
      toast.error(t('anonymize.exportFailed', { format }));
  }
}

export interface ExportRequest {
  documentId: string;
  filename: string | null;
  mimeType: string;
  format: ExportFormat;
  confirmUnverified: boolean;
  /** Called once the place is chosen, with true; and with false when the export has ended. */
  setRunning: (running: boolean) => void;
  t: TFunction;
}

/** Exports one format. A cancelled save dialog ends it without a request and without a word. */
export async function exportFormat(request: ExportRequest): Promise<void> {
  const { documentId, filename, mimeType, format, confirmUnverified, setRunning, t } = request;
  let target;
  try {
    target = await chooseSaveTarget(anonymizedFileName(filename, format));
  } catch {
    toast.error(t('toast.saveFailed'));
    return;
  }
  if (target === null) return;

  setRunning(true);
  const loading = toast.loading(t('anonymize.exportPreparing'));
  try {
    const result = await api.anonymization.exportDocument(documentId, format, confirmUnverified);
    const outcome = await writeSaveTarget(target, { kind: 'blob', blob: result.blob });
    if (outcome.saved) showExportResultToasts(result, format, mimeType, t);
  } catch (failure) {
    reportExportFailure(failure, format, t);
  } finally {
    toast.dismiss(loading);
    setRunning(false);
  }
}
