// How a listed document is named and marked in the sidebar.
import type { DocumentSummary } from '../api/records';
import { ownFileName } from '../lib/pastedText';

export const DOCUMENT_STATUS_DOT_CLASSES: Readonly<Record<string, string>> = {
  uploaded: 'bg-gray-400 dark:bg-gray-500',
  detecting: 'bg-blue-500 animate-pulse',
  detected: 'bg-yellow-500',
  anonymized: 'bg-green-500',
  purged: 'bg-gray-300 dark:bg-gray-500',
};

export const statusDotClass = (status: string) => DOCUMENT_STATUS_DOT_CLASSES[status] ?? DOCUMENT_STATUS_DOT_CLASSES.uploaded;

/** The file name, or null for pasted text (shown as "Pasted text"). */
export function listedFileName(document: Pick<DocumentSummary, 'filename'>): string | null {
  return ownFileName(document.filename);
}

export type DocumentIconKind = 'pdf' | 'word' | 'text';

export function documentIconKind(mimeType: string): DocumentIconKind {
  if (mimeType === 'application/pdf') return 'pdf';
  if (mimeType.includes('wordprocessingml')) return 'word';
  return 'text';
}
