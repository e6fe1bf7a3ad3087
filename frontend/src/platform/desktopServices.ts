// Small native services: clipboard, confirmation, external links and the
// data folders. The browser's own facility stands in only in browser mode:
// when the desktop host refuses or fails a call, the refusal holds and no
// browser dialog, tab or clipboard write happens behind its back.
import { invokeHost, isDesktop } from './hostChannel';

/** The folders named to the user when they cannot be opened for them. */
export const LOGS_FOLDER_HINT = '~/.veskor/logs';
export const DATA_FOLDER_HINT = '~/.veskor';

/** Puts text on the system clipboard; a failure reaches the caller. */
export async function writeClipboardText(text: string): Promise<void> {
  if (isDesktop()) {
    await invokeHost('write_clipboard_text', { text });
    return;
  }
  await navigator.clipboard.writeText(text);
}

/** Asks the user a yes/no question; true only when they confirmed. */
export async function showConfirmation(message: string): Promise<boolean> {
  if (!isDesktop()) return window.confirm(message);
  try {
    return (await invokeHost<unknown>('show_confirmation', { message })) === true;
  } catch (error) {
    console.error('[platform] The confirmation could not be shown:', error);
    return false;
  }
}

/** Opens an address outside the application (the host admits only the maker's). */
export async function openExternalUrl(url: string): Promise<void> {
  if (!isDesktop()) {
    window.open(url, '_blank', 'noopener');
    return;
  }
  try {
    await invokeHost('open_external_url', { url });
  } catch (error) {
    console.error('[platform] The link could not be opened:', error);
  }
}

async function openFolder(command: string): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    await invokeHost(command);
    return true;
  } catch {
    return false;
  }
}

/** True when the host showed the log folder. */
export function openLogsDirectory(): Promise<boolean> {
  return openFolder('open_logs_directory');
}

/** True when the host showed the data folder. */
export function openDataDirectory(): Promise<boolean> {
  return openFolder('open_data_directory');
}

/** Takes this application's entries out of the desktop's recent files; false when that failed or there is no host. */
export async function forgetRecentDocuments(): Promise<boolean> {
  if (!isDesktop()) return false;
  try {
    await invokeHost('forget_recent_documents');
    return true;
  } catch (error) {
    console.error('[platform] The recent files could not be cleaned:', error);
    return false;
  }
}
