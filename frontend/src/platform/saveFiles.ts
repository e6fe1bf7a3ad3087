// Saving a file in two steps: choose where (the host's save dialog, or a
// browser download), then write the content there.
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { invokeHost, isDesktop } from './hostChannel';

export type SaveTarget = { kind: 'browser'; filename: string } | { kind: 'native'; path: string };

export type SavePayload =
  | { kind: 'text'; text: string }
  | { kind: 'blob'; blob: Blob }
  | { kind: 'base64'; base64: string; mimeType: string };

export type SaveOutcome = { saved: true; path: string | null } | { saved: false; cancelled: boolean };

const BASE64_SLICE = 32_768;

/** Standard base64 of the bytes, built in slices so large files do not overflow the call stack. */
export function bytesToBase64(bytes: Uint8Array): string {
  let binary = '';
  for (let offset = 0; offset < bytes.length; offset += BASE64_SLICE) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + BASE64_SLICE));
  }
  return btoa(binary);
}

function base64ToBytes(base64: string): Uint8Array<ArrayBuffer> {
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let index = 0; index < binary.length; index += 1) bytes[index] = binary.charCodeAt(index);
  return bytes;
}

/** Logs a failed save and tells the user once. */
export function reportSaveFailure(error: unknown): void {
  console.error('[download] native save failed:', error);
  toast.error(i18n.t('toast.saveFailed'));
}

/** Asks where to save; null when the user cancelled the dialog. The host's error reaches the caller. */
export async function chooseSaveTarget(filename: string): Promise<SaveTarget | null> {
  if (!isDesktop()) return { kind: 'browser', filename };
  const path = await invokeHost<string | null>('pick_export_path', { filename });
  return path === null || path === undefined ? null : { kind: 'native', path };
}

function payloadBlob(payload: SavePayload): Blob {
  switch (payload.kind) {
    case 'text':
      return new Blob([payload.text], { type: 'text/plain;charset=utf-8' });
    case 'blob':
      return payload.blob;
    case 'base64':
      return new Blob([base64ToBytes(payload.base64)], { type: payload.mimeType });
  }
}

async function payloadBase64(payload: SavePayload): Promise<string> {
  switch (payload.kind) {
    case 'text':
      return bytesToBase64(new TextEncoder().encode(payload.text));
    case 'blob':
      return bytesToBase64(new Uint8Array(await payload.blob.arrayBuffer()));
    case 'base64':
      return payload.base64;
  }
}

function downloadInBrowser(filename: string, payload: SavePayload): void {
  const url = URL.createObjectURL(payloadBlob(payload));
  try {
    const link = document.createElement('a');
    link.href = url;
    link.download = filename;
    document.body.appendChild(link);
    link.click();
    link.remove();
  } finally {
    URL.revokeObjectURL(url);
  }
}

/** Writes the content to the chosen place; a failure is reported here and answered as not saved. */
export interface WriteOptions {
  /** The file holds original values: the host creates it readable by its owner only. */
  ownerOnly?: boolean;
}

export async function writeSaveTarget(target: SaveTarget, payload: SavePayload, options: WriteOptions = {}): Promise<SaveOutcome> {
  if (target.kind === 'browser') {
    downloadInBrowser(target.filename, payload);
    return { saved: true, path: null };
  }
  try {
    const contentsBase64 = await payloadBase64(payload);
    const args: Record<string, unknown> = { path: target.path, contentsBase64 };
    if (options.ownerOnly) args.ownerOnly = true;
    const path = await invokeHost<string | null>('write_export_file', args);
    return { saved: true, path: path ?? null };
  } catch (error) {
    reportSaveFailure(error);
    return { saved: false, cancelled: false };
  }
}

async function saveFile(filename: string, payload: SavePayload, options: WriteOptions): Promise<SaveOutcome> {
  let target: SaveTarget | null;
  try {
    target = await chooseSaveTarget(filename);
  } catch (error) {
    reportSaveFailure(error);
    return { saved: false, cancelled: false };
  }
  if (target === null) return { saved: false, cancelled: true };
  return writeSaveTarget(target, payload, options);
}

export function saveTextFile(text: string, filename: string, options: WriteOptions = {}): Promise<SaveOutcome> {
  return saveFile(filename, { kind: 'text', text }, options);
}

export function saveBase64File(base64: string, mimeType: string, filename: string, options: WriteOptions = {}): Promise<SaveOutcome> {
  return saveFile(filename, { kind: 'base64', base64, mimeType }, options);
}
