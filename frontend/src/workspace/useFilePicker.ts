// Opening a document: the native or browser file picker, and the type check
// every chosen, dropped or picked file passes before it is uploaded.
import { useCallback } from 'react';
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { isDesktop } from '../platform/hostChannel';
import { pickFile } from '../platform/documentFiles';
import { uploadFile } from '../stores/documentSession';
import { useTourStore } from '../stores/tourStore';
import { checkDocumentFile, DOCUMENT_ACCEPT } from './intakeRules';

export type FileCallback = (file: File) => void;

/** The type check, then the callback or the upload. Refused files are never sent. */
export function handleFile(file: File, onFile?: FileCallback): void {
  const verdict = checkDocumentFile(file);
  if (verdict.largeFile) toast.info(i18n.t('upload.largeFileNotice'));
  if (!verdict.accepted) {
    toast.error(i18n.t(verdict.messageKey, { name: file.name }));
    return;
  }
  if (onFile) {
    onFile(file);
    return;
  }
  // A guided tour in progress ends first, so the sample letter never shares the stores with this document.
  useTourStore.getState().finish();
  void uploadFile(file);
}

// The browser's picker: one hidden input, made on first use and reused.
let browserInput: HTMLInputElement | null = null;
let browserChoice: ((file: File) => void) | null = null;

function browserFileInput(): HTMLInputElement {
  if (browserInput && browserInput.isConnected) return browserInput;
  const input = document.createElement('input');
  input.type = 'file';
  input.accept = DOCUMENT_ACCEPT;
  input.style.display = 'none';
  input.addEventListener('change', () => {
    const file = input.files?.[0];
    // Emptied so that choosing the same file again still reports a change.
    input.value = '';
    if (file) browserChoice?.(file);
  });
  document.body.appendChild(input);
  browserInput = input;
  return input;
}

export function useFilePicker(onFile?: FileCallback) {
  const handle = useCallback((file: File) => handleFile(file, onFile), [onFile]);

  const openFilePicker = useCallback(async () => {
    if (isDesktop()) {
      const file = await pickFile(DOCUMENT_ACCEPT);
      if (file) handle(file);
      return;
    }
    const input = browserFileInput();
    browserChoice = handle;
    input.click();
  }, [handle]);

  return { openFilePicker, handleFile: handle };
}
