// What the user is told after an exported file was saved.
import type { TFunction } from 'i18next';
import { toast } from 'sonner';
import type { ExportResult, InteractiveRemoved } from '../api/records';
import { OUTLOOK_MSG_MIME, type ExportFormat } from './exportFormats';

const LONG_TOAST_MS = 8_000;
const XLSX_TOAST_MS = 6_000;

type Counted = readonly [keyof InteractiveRemoved, string];

const PII_ITEMS: readonly Counted[] = [
  ['links', 'anonymize.pdfInteractiveLinks'],
  ['form_fields', 'anonymize.pdfInteractiveFormFields'],
  ['annotations', 'anonymize.pdfInteractiveAnnotations'],
];

const SAFETY_ITEMS: readonly Counted[] = [
  ['active_content', 'anonymize.pdfInteractiveActiveContent'],
  ['attachments', 'anonymize.pdfInteractiveAttachments'],
];

/** The counted item texts of the non-zero counts, joined by ", "; empty when all are 0. */
export function removedItems(removed: InteractiveRemoved, items: readonly Counted[], t: TFunction): string {
  return items
    .filter(([field]) => Number(removed[field]) !== 0)
    .map(([field, key]) => t(key, { count: Number(removed[field]) }))
    .join(', ');
}

/** The toasts after a saved export, in their fixed order. */
export function showExportResultToasts(result: ExportResult, format: ExportFormat, mimeType: string, t: TFunction): void {
  toast.success(t('anonymize.downloaded', { format }));
  if (result.renameNotApplied) toast.info(t('anonymize.renameConvergenceFailed'), { duration: LONG_TOAST_MS });
  if (result.redactedScan) toast.info(t('anonymize.pdfRedactedScan'));
  else if (result.layoutAdjusted) toast.info(t('anonymize.pdfLayoutAdjusted'));
  else if (format === 'pdf') toast.info(t('anonymize.pdfLayoutKept'));
  if (result.interactiveRemoved.invalid) {
    toast.info(t('anonymize.pdfInteractiveRemovedUnknown'), { duration: LONG_TOAST_MS });
  } else {
    const piiItems = removedItems(result.interactiveRemoved, PII_ITEMS, t);
    if (piiItems) toast.info(t('anonymize.pdfInteractivePiiRemoved', { items: piiItems }), { duration: LONG_TOAST_MS });
    const safetyItems = removedItems(result.interactiveRemoved, SAFETY_ITEMS, t);
    if (safetyItems) {
      toast.info(t('anonymize.pdfInteractiveSafetyRemoved', { items: safetyItems }), { duration: LONG_TOAST_MS });
    }
  }
  if (format === 'eml') {
    if (result.attachmentsReplaced > 0) {
      toast.warning(t('anonymize.emlAttachmentsReplaced', { count: result.attachmentsReplaced }), { duration: LONG_TOAST_MS });
    }
    if (mimeType === OUTLOOK_MSG_MIME) toast.info(t('anonymize.msgExportedAsEml'));
  }
  if (format === 'xlsx') toast.info(t('anonymize.xlsxRebuilt'), { duration: XLSX_TOAST_MS });
}
