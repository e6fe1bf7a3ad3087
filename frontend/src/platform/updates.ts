// The application version and the update checks of the host.
import { DOWNLOAD_PAGE_URL, FALLBACK_APP_VERSION, UPDATE_DOWNLOAD_HOSTS } from '../product';
import { invokeHost, isDesktop, listenHost } from './hostChannel';

/** A published version found by the manifest check. */
export interface UpdateInfo {
  version: string;
  url: string;
  notes: string | null;
}

/** A newer version the portable build can install in place. */
export interface NativeUpdateInfo {
  version: string;
  notes: string | null;
}

export type DownloadProgress = (downloaded: number, total: number | null) => void;

let versionLookup: Promise<string> | null = null;

/** The running application's version; looked up once per page. */
export function getAppVersion(): Promise<string> {
  versionLookup ??= (async () => {
    if (!isDesktop()) return FALLBACK_APP_VERSION;
    try {
      const version = await invokeHost<unknown>('plugin:app|version');
      return typeof version === 'string' ? version : FALLBACK_APP_VERSION;
    } catch {
      return FALLBACK_APP_VERSION;
    }
  })();
  return versionLookup;
}

/** The address itself when it is https on one of the maker's download hosts, else the download page. */
export function trustedDownloadUrl(url: unknown): string {
  if (typeof url !== 'string') return DOWNLOAD_PAGE_URL;
  try {
    const parsed = new URL(url);
    if (parsed.protocol === 'https:' && UPDATE_DOWNLOAD_HOSTS.includes(parsed.hostname)) return url;
  } catch {
    // Not an address at all.
  }
  return DOWNLOAD_PAGE_URL;
}

/** The version the maker publishes, or null (browser mode, or any failure). */
export async function checkForUpdate(language = 'en'): Promise<UpdateInfo | null> {
  if (!isDesktop()) return null;
  try {
    const info = await invokeHost<UpdateInfo | null>('check_for_update', { language });
    if (!info || typeof info.version !== 'string') return null;
    return { version: info.version, url: trustedDownloadUrl(info.url), notes: typeof info.notes === 'string' ? info.notes : null };
  } catch {
    return null;
  }
}

/** A newer version for the portable build, or null; a build that cannot update itself throws. */
export async function checkNativeUpdate(language = 'en'): Promise<NativeUpdateInfo | null> {
  if (!isDesktop()) return null;
  return invokeHost<NativeUpdateInfo | null>('check_native_update', { language });
}

/** Downloads and installs the pending native update, reporting progress on the way. */
export async function installNativeUpdate(onProgress: DownloadProgress): Promise<void> {
  const unlisten = await listenHost<{ downloaded: number; total: number | null }>('update-download-progress', (payload) =>
    onProgress(payload.downloaded, payload.total ?? null),
  );
  try {
    await invokeHost('install_native_update');
  } finally {
    unlisten();
  }
}
