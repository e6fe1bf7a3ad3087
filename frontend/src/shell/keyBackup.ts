// Saving the encryption key to a file the user chooses.
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { i18n } from '../i18n/i18n';
import { chooseSaveTarget, writeSaveTarget } from '../platform/saveFiles';
import { useSettingsStore } from '../stores/settingsStore';

export const KEY_BACKUP_FILE_NAME = 'veskor-encryption-key.txt';

/** Place first, then the key; a cancelled dialog ends it silently. */
export async function backUpEncryptionKey(): Promise<void> {
  try {
    const target = await chooseSaveTarget(KEY_BACKUP_FILE_NAME);
    if (!target) return;
    const { key_base64: key } = await api.security.exportKey();
    const outcome = await writeSaveTarget(target, { kind: 'text', text: key });
    if (!outcome.saved) return;
    await useSettingsStore.getState().updateSetting('key_backup_done', 'true');
    toast.success(i18n.t('settings.keyBackedUp'));
  } catch {
    toast.error(i18n.t('common.error'));
  }
}
