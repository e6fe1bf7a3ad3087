// The two key routines the data-security section and the move-machine
// wizard share: backing the document key up to a file, and restoring it
// from pasted text.
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import { i18n } from '../i18n/i18n';
import { chooseSaveTarget, writeSaveTarget } from '../platform/saveFiles';
import { useProjectStore } from '../stores/projectStore';
import { useSettingsStore } from '../stores/settingsStore';

export const KEY_BACKUP_FILE_NAME = 'veskor-encryption-key.txt';

function markKeyBackedUp(): void {
  void useSettingsStore.getState().updateSetting('key_backup_done', 'true');
}

/**
 * Saves the key to a file the user chooses; true only when the file was written.
 * The place is chosen before the key is fetched, and the file is created
 * readable by its owner only: the key is a secret.
 */
export async function backupEncryptionKey(): Promise<boolean> {
  try {
    const target = await chooseSaveTarget(KEY_BACKUP_FILE_NAME);
    if (target === null) return false;
    const { key_base64: key } = await api.security.exportKey();
    const outcome = await writeSaveTarget(target, { kind: 'text', text: key }, { ownerOnly: true });
    if (!outcome.saved) return false;
    markKeyBackedUp();
    toast.success(i18n.t('settings.keyBackedUp'));
    return true;
  } catch (error) {
    console.error('[key backup] failed:', error);
    toast.error(i18n.t('common.error'));
    return false;
  }
}

/**
 * Sends the trimmed text as the key; a failure reaches the caller. The caller
 * then loads the projects again (reloadAfterRestore), once nothing it shows
 * depends on the notice that asks for the key any more.
 */
export async function restoreEncryptionKey(text: string): Promise<void> {
  const key = text.trim();
  if (key === '') throw new Error('empty key');
  await api.security.importKey(key);
  markKeyBackedUp();
  toast.success(i18n.t('settings.keyRestored'));
}

/**
 * Loads the projects and the current project's documents again: the list was
 * refused while the key was missing, and the notice that asks for the key
 * goes only with a list that loads.
 */
export function reloadAfterRestore(): void {
  void useProjectStore.getState().loadProjects();
}

/** The message key of a failed restore; only the wizard names an invalid key. */
export function restoreFailureKey(error: unknown, place: 'settings' | 'wizard'): string {
  const code = error instanceof ApiError ? error.code : null;
  if (code === 'KEY_MISMATCH') return 'moveMachine.keyMismatch';
  if (code === 'CREDENTIAL_STORE_UNAVAILABLE') return 'moveMachine.credentialStoreUnavailable';
  if (code === 'INVALID_ENCRYPTION_KEY' && place === 'wizard') return 'moveMachine.keyInvalid';
  return 'settings.keyRestoreFailed';
}
