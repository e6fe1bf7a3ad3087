// Deciding which update, if any, the shell offers on this page.
import type { NativeUpdateInfo, UpdateInfo } from '../platform/updates';
import { isNewerVersion } from './versions';

export type UpdateOffer =
  | { kind: 'native'; version: string; notes: string | null }
  | { kind: 'legacy'; version: string; url: string; notes: string | null };

export interface UpdateServices {
  isDesktop: () => boolean;
  checkNativeUpdate: (language: string) => Promise<NativeUpdateInfo | null>;
  checkForUpdate: (language: string) => Promise<UpdateInfo | null>;
  getAppVersion: () => Promise<string>;
}

/**
 * The portable build's own updater decides first: in the host its answer is
 * final, with or without an update. Where it cannot run (another build, or a
 * plain browser) the published version is offered when it is newer than the
 * running one.
 */
export async function findUpdateOffer(language: string, services: UpdateServices): Promise<UpdateOffer | null> {
  try {
    const native = await services.checkNativeUpdate(language);
    if (native) return { kind: 'native', version: native.version, notes: native.notes };
    if (services.isDesktop()) return null;
  } catch {
    // Not a build that updates itself: the published version decides.
  }
  const published = await services.checkForUpdate(language);
  if (!published) return null;
  const running = await services.getAppVersion();
  if (!isNewerVersion(published.version, running)) return null;
  return { kind: 'legacy', version: published.version, url: published.url, notes: published.notes };
}

export const RELEASE_NOTES_LIMIT = 800;

/** The notes as the toast's description: trimmed, cut to 800 characters, none when empty. */
export function releaseNotesDescription(notes: string | null | undefined): string | undefined {
  const trimmed = (notes ?? '').trim();
  return trimmed === '' ? undefined : trimmed.slice(0, RELEASE_NOTES_LIMIT);
}
