// What the intake accepts: the picker's accept string, the document types
// and the sizes above which the user is told that things take a while.

export const DOCUMENT_ACCEPT = '.txt,.csv,.rtf,.odt,.xlsx,.pdf,.docx,.eml,.msg';

const WORD_DOCUMENT = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const SPREADSHEET = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

export const ACCEPTED_MIME_TYPES: readonly string[] = [
  'text/plain',
  'text/csv',
  'application/rtf',
  'text/rtf',
  'application/vnd.oasis.opendocument.text',
  SPREADSHEET,
  'application/pdf',
  WORD_DOCUMENT,
  'message/rfc822',
  'application/vnd.ms-outlook',
];

/** 100 MiB. */
export const LARGE_FILE_NOTICE_BYTES = 104_857_600;
export const LARGE_TEXT_WARNING_CHARS = 100_000;

// Exact, case-sensitive name endings, tried in this order.
const TYPE_BY_SUFFIX: readonly [string, string][] = [
  ['.pdf', 'application/pdf'],
  ['.docx', WORD_DOCUMENT],
  ['.eml', 'message/rfc822'],
  ['.msg', 'application/vnd.ms-outlook'],
  ['.csv', 'text/csv'],
  ['.rtf', 'application/rtf'],
  ['.odt', 'application/vnd.oasis.opendocument.text'],
  ['.xlsx', SPREADSHEET],
];

/** The type the check goes by: the file's own, or one derived from its name when it has none. */
export function checkedType(file: Pick<File, 'name' | 'type'>): string {
  if (file.type !== '' && file.type !== 'application/octet-stream') return file.type;
  return TYPE_BY_SUFFIX.find(([suffix]) => file.name.endsWith(suffix))?.[1] ?? 'text/plain';
}

export type FileVerdict =
  | { accepted: true; largeFile: boolean }
  | { accepted: false; largeFile: boolean; messageKey: 'upload.docFormat' | 'upload.xlsFormat' | 'upload.unsupportedType' };

/** Whether a file may go to the backend, and whether it is large enough for a notice. */
export function checkDocumentFile(file: Pick<File, 'name' | 'type' | 'size'>): FileVerdict {
  const largeFile = file.size >= LARGE_FILE_NOTICE_BYTES;
  if (ACCEPTED_MIME_TYPES.includes(checkedType(file))) return { accepted: true, largeFile };
  if (file.name.endsWith('.doc')) return { accepted: false, largeFile, messageKey: 'upload.docFormat' };
  if (file.name.endsWith('.xls')) return { accepted: false, largeFile, messageKey: 'upload.xlsFormat' };
  return { accepted: false, largeFile, messageKey: 'upload.unsupportedType' };
}
