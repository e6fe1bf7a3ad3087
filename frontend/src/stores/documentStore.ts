// The open document's fields. Opening and closing a document across the
// stores (and the rule that the action begun last wins) live in documentSession.
import { create } from 'zustand';
import type { DocumentRecord, DocumentWarning } from '../api/records';

export type DocumentStatus = 'empty' | 'loading' | 'loaded' | 'error';

/** Uploads that answer at least this many characters get a notice that detection may take a while. */
export const LONG_DOCUMENT_NOTICE_CHARS = 500_000;

interface DocumentFields {
  id: string | null;
  text: string | null;
  filename: string | null;
  mimeType: string | null;
  charCount: number;
  pageCount: number | null;
  warnings: DocumentWarning[];
  extractionMethod: string | null;
  status: DocumentStatus;
  error: string | null;
}

interface DocumentState extends DocumentFields {
  /** Empties the fields; closing a document goes through documentSession. */
  clearDocument: () => void;
  _setLoading: () => void;
  _setLoaded: (record: DocumentRecord) => void;
  _setError: (message: string) => void;
}

const EMPTY: DocumentFields = {
  id: null,
  text: null,
  filename: null,
  mimeType: null,
  charCount: 0,
  pageCount: null,
  warnings: [],
  extractionMethod: null,
  status: 'empty',
  error: null,
};

function fieldsOf(record: DocumentRecord): DocumentFields {
  return {
    id: record.id,
    text: record.text,
    filename: record.filename,
    mimeType: record.mime_type,
    charCount: record.char_count,
    pageCount: record.page_count ?? null,
    warnings: record.warnings ?? [],
    extractionMethod: record.extraction_method ?? null,
    status: 'loaded',
    error: null,
  };
}

export const useDocumentStore = create<DocumentState>()((set) => ({
  ...EMPTY,
  clearDocument: () => set(EMPTY),
  _setLoading: () => set({ status: 'loading', error: null }),
  _setLoaded: (record) => set(fieldsOf(record)),
  _setError: (error) => set({ status: 'error', error }),
}));
