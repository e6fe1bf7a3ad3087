// Which file formats the result of a document can be saved in.

export type ExportFormat = 'txt' | 'docx' | 'pdf' | 'eml' | 'csv' | 'rtf' | 'odt' | 'xlsx';

export const DOCX_MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
export const OUTLOOK_MSG_MIME = 'application/vnd.ms-outlook';

/** The MIME types of the documents each format besides txt is offered for. */
const NATIVE_FORMATS: readonly { format: ExportFormat; mimeTypes: readonly string[] }[] = [
  { format: 'docx', mimeTypes: [DOCX_MIME] },
  { format: 'pdf', mimeTypes: ['application/pdf'] },
  { format: 'eml', mimeTypes: ['message/rfc822', OUTLOOK_MSG_MIME] },
];

/** One button for these: the first whose MIME list holds the document's type. */
const TABLE_AND_TEXT_FORMATS: readonly { format: ExportFormat; mimeTypes: readonly string[] }[] = [
  { format: 'csv', mimeTypes: ['text/csv'] },
  { format: 'rtf', mimeTypes: ['application/rtf', 'text/rtf'] },
  { format: 'odt', mimeTypes: ['application/vnd.oasis.opendocument.text'] },
  { format: 'xlsx', mimeTypes: ['application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'] },
];

/** The formats offered for a document of this MIME type, in button order; txt always first. */
export function exportFormatsFor(mimeType: string | null | undefined): ExportFormat[] {
  const type = mimeType ?? '';
  const formats: ExportFormat[] = ['txt'];
  for (const { format, mimeTypes } of NATIVE_FORMATS) if (mimeTypes.includes(type)) formats.push(format);
  const other = TABLE_AND_TEXT_FORMATS.find(({ mimeTypes }) => mimeTypes.includes(type));
  if (other) formats.push(other.format);
  return formats;
}
