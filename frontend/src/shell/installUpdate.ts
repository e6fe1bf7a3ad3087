// Installing a native update in place, with its progress in one toast.
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { checkForUpdate, installNativeUpdate } from '../platform/updates';
import { openExternalUrl } from '../platform/desktopServices';
import { restartApplication } from '../platform/backendLifecycle';
import { DOWNLOAD_PAGE_URL } from '../product';

/** Percent downloaded, or null while the total is unknown. */
export function downloadPercent(downloaded: number, total: number | null): number | null {
  if (!total) return null;
  return Math.min(100, Math.round((downloaded / total) * 100));
}

export async function installUpdateWithProgress(version: string): Promise<void> {
  const id = toast.loading(i18n.t('update.downloading', { percent: 0 }), { duration: Infinity });
  try {
    await installNativeUpdate((downloaded, total) => {
      const percent = downloadPercent(downloaded, total);
      if (percent !== null) toast.loading(i18n.t('update.downloading', { percent }), { id, duration: Infinity });
    });
    toast.success(i18n.t('update.installed', { version }), {
      id,
      duration: Infinity,
      action: { label: i18n.t('update.restart'), onClick: () => void restartApplication() },
    });
  } catch {
    const published = await checkForUpdate(i18n.language.startsWith('de') ? 'de' : 'en');
    toast.error(i18n.t('update.failed'), {
      id,
      duration: Infinity,
      action: { label: i18n.t('update.download'), onClick: () => void openExternalUrl(published?.url ?? DOWNLOAD_PAGE_URL) },
    });
  }
}
