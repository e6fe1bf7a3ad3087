// Picking documents in the host's dialogs and turning a picked path into a
// file object the upload can send.
import { toast } from 'sonner';
import { invokeHost, isDesktop } from './hostChannel';

/** A document the multi-document or folder picker answered. */
export interface PickedDocument {
  path: string;
  size_bytes: number;
}

/** The type of a file object made from a host path, by lower-case extension. */
export const MIME_BY_EXTENSION: Readonly<Record<string, string>> = {
  pdf: 'application/pdf',
  docx: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
  txt: 'text/plain',
  csv: 'text/csv',
  rtf: 'application/rtf',
  odt: 'application/vnd.oasis.opendocument.text',
  xlsx: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet',
  eml: 'message/rfc822',
  msg: 'application/vnd.ms-outlook',
};

const FALLBACK_MIME = 'application/octet-stream';

/** The extensions of an accept string such as ".txt,.pdf", without their dots, in order. */
export function extensionsFromAccept(accept: string): string[] {
  return accept
    .split(',')
    .map((piece) => piece.trim().replace(/^\./, ''))
    .filter((piece) => piece !== '');
}

/** The last component of a POSIX or Windows path; "document" when it is empty. */
export function basename(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
  return name === '' ? 'document' : name;
}

/** The type of a file name by its last extension (the whole name when it has none). */
export function mimeTypeForName(name: string): string {
  const extension = name.slice(name.lastIndexOf('.') + 1).toLowerCase();
  return MIME_BY_EXTENSION[extension] ?? FALLBACK_MIME;
}

/** A fresh buffer holding a copy of the bytes. */
export function toArrayBuffer(bytes: ArrayBuffer | ArrayBufferView): ArrayBuffer {
  const view = bytes instanceof ArrayBuffer ? new Uint8Array(bytes) : new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const copy = new Uint8Array(view.byteLength);
  copy.set(view);
  return copy.buffer;
}

/** "report.final.pdf" with "pdf" gives "report.final_anonymized.pdf". */
export function anonymizedFileName(name: string | null | undefined, extension: string): string {
  if (!name) return `document_anonymized.${extension}`;
  const dot = name.lastIndexOf('.');
  const stem = dot === -1 ? name : name.slice(0, dot);
  return `${stem}_anonymized.${extension}`;
}

/** Reads a document the user picked in a host dialog; the host's error reaches the caller. */
export async function readDocumentFile(path: string): Promise<File> {
  const bytes = await invokeHost<ArrayBuffer | ArrayBufferView>('read_document_file', { path });
  const name = basename(path);
  return new File([toArrayBuffer(bytes)], name, { type: mimeTypeForName(name) });
}

function pickWithFileInput(accept: string): Promise<File | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = accept;
    input.style.display = 'none';
    const finish = (file: File | null) => {
      input.remove();
      resolve(file);
    };
    input.addEventListener('change', () => finish(input.files?.[0] ?? null));
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}

/** Lets the user pick one document; null when they cancelled or the dialog failed. */
export async function pickFile(accept: string): Promise<File | null> {
  if (!isDesktop()) return pickWithFileInput(accept);
  try {
    const path = await invokeHost<string | null>('pick_document_file', { extensions: extensionsFromAccept(accept) });
    if (path === null || path === undefined) return null;
    return await readDocumentFile(path);
  } catch (error) {
    const text = error instanceof Error ? error.message : String(error);
    console.error('[pickFile] FAILED:', error);
    toast.error(`File dialog error: ${text}`);
    return null;
  }
}

/** Lets the user pick several documents (desktop only); null when cancelled. */
export async function pickDocumentFiles(accept: string): Promise<PickedDocument[] | null> {
  return invokeHost<PickedDocument[] | null>('pick_document_files', { extensions: extensionsFromAccept(accept) });
}

/** Lets the user pick a folder of documents (desktop only); null when cancelled. */
export async function pickDocumentFolder(accept: string): Promise<PickedDocument[] | null> {
  return invokeHost<PickedDocument[] | null>('pick_document_folder', { extensions: extensionsFromAccept(accept) });
}
