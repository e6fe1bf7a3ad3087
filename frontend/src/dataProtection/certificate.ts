// Saving a project's destruction certificate as a PDF.
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import { i18n } from '../i18n/i18n';
import { chooseSaveTarget, reportSaveFailure, writeSaveTarget } from '../platform/saveFiles';
import { exportLanguage } from '../lib/exportLanguage';

/** The proposed file name: runs of "/", "\" and ":" in the project's name become one "_". */
export function certificateFileName(projectName: string): string {
  return `${projectName.replace(/[/\\:]+/g, '_')}_destruction-certificate.pdf`;
}

/** Asks where to save, then downloads and writes the certificate; `setRunning` brackets the request. */
export async function downloadCertificate(
  project: { id: string; name: string },
  setRunning: (running: boolean) => void,
): Promise<void> {
  let target;
  try {
    target = await chooseSaveTarget(certificateFileName(project.name));
  } catch (error) {
    reportSaveFailure(error);
    return;
  }
  if (target === null) return;
  setRunning(true);
  try {
    const blob = await api.projects.destructionCertificate(project.id, exportLanguage(i18n.language));
    const outcome = await writeSaveTarget(target, { kind: 'blob', blob });
    if (!outcome.saved) return;
    toast.success(i18n.t('destroyMapping.certificateDownloaded'));
  } catch (error) {
    if (error instanceof ApiError && error.code === 'DESTRUCTION_RECORD_NOT_FOUND') {
      toast.info(i18n.t('destroyMapping.certificateGone'));
    } else {
      toast.error(i18n.t('common.error'));
    }
  } finally {
    setRunning(false);
  }
}
