// Saving the project's mapping as a JSON or CSV file made by the backend.
import type { TFunction } from 'i18next';
import { toast } from 'sonner';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import { chooseSaveTarget, writeSaveTarget } from '../platform/saveFiles';
import { exportLanguage } from '../lib/exportLanguage';
import { mappingFileName } from './mappingFileName';

export type MappingFormat = 'json' | 'csv';

export interface MappingExportRequest {
  projectId: string;
  projectName: string;
  format: MappingFormat;
  language: string;
  setRunning: (running: boolean) => void;
  t: TFunction;
}

/** The place is chosen first (a cancelled dialog ends it silently), then the file is fetched and written. */
export async function exportMapping({ projectId, projectName, format, language, setRunning, t }: MappingExportRequest): Promise<void> {
  let target;
  try {
    target = await chooseSaveTarget(mappingFileName(projectName, projectId, format));
  } catch {
    toast.error(t('toast.saveFailed'));
    return;
  }
  if (target === null) return;
  setRunning(true);
  try {
    const blob = await api.projects.exportMapping(projectId, format, exportLanguage(language));
    // The mapping holds every original value: only its owner may read the file.
    const outcome = await writeSaveTarget(target, { kind: 'blob', blob }, { ownerOnly: true });
    if (outcome.saved) toast.success(t('exportMapping.downloaded', { format: format.toUpperCase() }));
  } catch (failure) {
    const code = failure instanceof ApiError ? failure.code : null;
    if (code === 'KEY_RECOVERY_REQUIRED') toast.error(t('settings.recoveryBanner'));
    else if (code === 'MAPPING_NOT_FOUND') toast.info(t('exportMapping.noMapping'));
    else toast.error(t('exportMapping.failed'));
  } finally {
    setRunning(false);
  }
}
