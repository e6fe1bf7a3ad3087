// The project list, the current project and its documents. New documents
// go to the current project; it is chosen anew on every page load.
import { create } from 'zustand';
import { api } from '../api';
import { ApiError } from '../api/apiError';
import { isAbortError, LatestOperation } from '../api/latest-operation';
import type { DocumentSummary, Project } from '../api/records';
import type { Outcome } from './outcome';

export const DEFAULT_PROJECT_ID = 'default';

interface ProjectState {
  projects: Project[];
  currentProject: Project | null;
  hasActiveMapping: boolean;
  projectDocuments: DocumentSummary[];
  isLoadingDocuments: boolean;
  keyRecoveryNeeded: boolean;
  initialLoadSucceeded: boolean;
  loadProjects: () => Promise<Outcome<'ok' | 'stale' | 'cancelled' | 'error'>>;
  loadProjectDocuments: (projectId: string) => Promise<Outcome<'ok' | 'stale' | 'cancelled' | 'error'>>;
  setHasActiveMapping: (active: boolean) => void;
}

/** The previous current project when the list still has it, else `default`, else the first, else none. */
export function chooseCurrentProject(projects: readonly Project[], previousId: string | null): Project | null {
  return (
    projects.find((project) => project.id === previousId) ??
    projects.find((project) => project.id === DEFAULT_PROJECT_ID) ??
    projects[0] ??
    null
  );
}

const needsKeyRecovery = (error: unknown) => error instanceof ApiError && error.code === 'KEY_RECOVERY_REQUIRED';

const listGuard = new LatestOperation();
const documentsGuard = new LatestOperation();

export const useProjectStore = create<ProjectState>()((set, get) => ({
  projects: [],
  currentProject: null,
  hasActiveMapping: false,
  projectDocuments: [],
  isLoadingDocuments: false,
  keyRecoveryNeeded: false,
  initialLoadSucceeded: false,

  loadProjects: async () => {
    const { generation, signal } = listGuard.begin();
    let projects: Project[];
    try {
      projects = await api.projects.list(signal);
    } catch (error) {
      if (!listGuard.isCurrent(generation)) return 'stale';
      if (isAbortError(error)) return 'cancelled';
      if (needsKeyRecovery(error)) set({ keyRecoveryNeeded: true });
      return 'error';
    }
    if (!listGuard.isCurrent(generation)) return 'stale';
    const current = chooseCurrentProject(projects, get().currentProject?.id ?? null);
    set({
      projects,
      currentProject: current,
      hasActiveMapping: current?.has_mapping ?? false,
      keyRecoveryNeeded: false,
      initialLoadSucceeded: true,
    });
    if (current) await get().loadProjectDocuments(current.id);
    return 'ok';
  },

  loadProjectDocuments: async (projectId) => {
    const { generation, signal } = documentsGuard.begin();
    set({ isLoadingDocuments: true });
    const stillWanted = () => documentsGuard.isCurrent(generation) && get().currentProject?.id === projectId;
    let documents: DocumentSummary[];
    try {
      documents = await api.projects.getDocuments(projectId, signal);
    } catch (error) {
      if (!stillWanted()) return 'stale';
      if (isAbortError(error)) return 'cancelled';
      set({ isLoadingDocuments: false, ...(needsKeyRecovery(error) ? { keyRecoveryNeeded: true } : {}) });
      return 'error';
    }
    if (!stillWanted()) return 'stale';
    set({ projectDocuments: documents, isLoadingDocuments: false, keyRecoveryNeeded: false });
    return 'ok';
  },

  setHasActiveMapping: (hasActiveMapping) => set({ hasActiveMapping }),
}));
