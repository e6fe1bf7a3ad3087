// Turning what the batch pickers answer into the entries a batch starts with.
import { basename, type PickedDocument } from '../platform/documentFiles';
import type { BatchEntry } from '../stores/batchStore';

export const pathEntries = (picked: readonly PickedDocument[]): BatchEntry[] =>
  picked.map((document) => ({
    kind: 'path',
    path: document.path,
    filename: basename(document.path),
    sizeBytes: document.size_bytes,
  }));

export const fileEntries = (files: Iterable<File>): BatchEntry[] => [...files].map((file) => ({ kind: 'file', file }));

/** The browser's multi-file picker; null when the user cancelled. */
export function pickBrowserFiles(accept: string): Promise<File[] | null> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.multiple = true;
    input.accept = accept;
    input.style.display = 'none';
    const finish = (files: File[] | null) => {
      input.remove();
      resolve(files);
    };
    input.addEventListener('change', () => finish([...(input.files ?? [])]));
    input.addEventListener('cancel', () => finish(null));
    document.body.appendChild(input);
    input.click();
  });
}
