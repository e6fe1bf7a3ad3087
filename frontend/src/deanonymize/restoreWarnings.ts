// The lines that tell what a file restore could not keep: a text of our own
// where the warning's code has one, else the backend's message.
import type { TFunction } from 'i18next';
import type { RestoreWarning } from '../api/records';
import { warningValues } from '../lib/warningText';

export const RESTORE_WARNING_KEYS: Readonly<Record<string, string>> = {
  PDF_DOWNGRADED_TO_TXT: 'deanonymize.pdfDowngraded',
  PDF_LAYOUT_ADJUSTED: 'deanonymize.pdfLayoutAdjusted',
  OCR_FORMAT_PRESERVATION_UNAVAILABLE: 'deanonymize.ocrFormatUnavailable',
  SCANNED_CONTENT_NOT_RESTORED: 'deanonymize.scannedContentNotRestored',
  OCR_APPLIED: 'warnings.OCR_APPLIED',
  OCR_APPLIED_PARTIAL: 'warnings.OCR_APPLIED_PARTIAL',
  OCR_APPLIED_MINOR: 'warnings.OCR_APPLIED_MINOR',
  EMAIL_RESTORE_NO_MARKER: 'deanonymize.emailAttachmentsNotRestored',
  EMAIL_RESTORE_ORIGINAL_UNAVAILABLE: 'deanonymize.emailAttachmentsNotRestored',
  EMAIL_RESTORE_ATTACHMENT_MISMATCH: 'deanonymize.emailAttachmentMismatch',
  EMAIL_ATTACHMENT_UNSUPPORTED: 'warnings.EMAIL_ATTACHMENT_UNSUPPORTED',
  EMAIL_ATTACHMENT_UNREADABLE: 'warnings.EMAIL_ATTACHMENT_UNREADABLE',
  EMAIL_ATTACHMENT_TOO_LARGE: 'warnings.EMAIL_ATTACHMENT_TOO_LARGE',
  EMAIL_ATTACHMENT_LIMIT: 'warnings.EMAIL_ATTACHMENT_LIMIT',
  EMAIL_PARTS_LIMIT: 'warnings.EMAIL_PARTS_LIMIT',
  EMAIL_DEPTH_LIMIT: 'warnings.EMAIL_DEPTH_LIMIT',
  EMAIL_PART_MALFORMED: 'warnings.EMAIL_PART_MALFORMED',
  EMAIL_BODY_UNAVAILABLE: 'warnings.EMAIL_BODY_UNAVAILABLE',
};

export function restoreWarningText(t: TFunction, warning: RestoreWarning): string {
  const key = RESTORE_WARNING_KEYS[warning.code];
  if (key === undefined) return warning.message;
  return t(key, { ...warningValues(warning.params), defaultValue: warning.message });
}
