// How many entries of the project's mapping a restore uses: the project's
// whole mapping, every document anonymized in it, asked of the backend
// whenever the project or the open document's mapping changes. The guided
// tour asks the backend nothing: its demo project's mapping is the demo
// letter's.
import { useEffect, useState } from 'react';
import { api } from '../api/backendApi';
import { ApiError } from '../api/apiError';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';

const NOTHING_TO_RESTORE = new Set(['MAPPING_NOT_FOUND', 'PROJECT_NOT_FOUND']);

/** The count, 0 when the project has no mapping, null until known (or when it cannot be read). */
export function useRestoreEntryCount(projectId: string): number | null {
  const [count, setCount] = useState<{ projectId: string; entries: number } | null>(null);
  const documentMapping = useAnonymizationStore((state) => state.mapping);
  const hasActiveMapping = useProjectStore((state) => state.hasActiveMapping);
  const tourRunning = useTourStore((state) => state.running);

  useEffect(() => {
    if (tourRunning) return undefined;
    let current = true;
    api.projects
      .getMapping(projectId)
      .then((mapping) => current && setCount({ projectId, entries: mapping.entry_count }))
      .catch((error: unknown) => {
        if (!current) return;
        const none = error instanceof ApiError && error.code !== null && NOTHING_TO_RESTORE.has(error.code);
        setCount(none ? { projectId, entries: 0 } : null);
      });
    return () => {
      current = false;
    };
  }, [projectId, documentMapping, hasActiveMapping, tourRunning]);

  if (tourRunning) return documentMapping.length;
  return count?.projectId === projectId ? count.entries : null;
}
