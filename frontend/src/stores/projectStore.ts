// The project list, the current project and its documents. New documents
// go to the current project; it is chosen anew on every page load. Closing the
// open document on a switch or deletion is documentSession's part.
import { create } from 'zustand';
import { api } from '../api/backendApi';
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
  /** Makes a listed project current and loads its documents. */
  switchProject: (projectId: string) => Promise<void>;
  createProject: (name: string) => Promise<Project>;
  renameProject: (projectId: string, name: string) => Promise<void>;
  /**
   * Deletes a project. Answers undefined when another project was deleted,
   * else the project made current in its place (null when none is left);
   * its documents are then not loaded yet.
   */
  deleteProject: (projectId: string) => Promise<Project | null | undefined>;
  removeDocument: (documentId: string) => Promise<void>;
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
const switchGuard = new LatestOperation();
const documentsGuard = new LatestOperation();

const withProject = (projects: readonly Project[], project: Project) =>
  projects.map((entry) => (entry.id === project.id ? project : entry));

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

  switchProject: async (projectId) => {
    const { generation } = switchGuard.begin();
    documentsGuard.cancel();
    const project = get().projects.find((entry) => entry.id === projectId);
    if (!project || !switchGuard.isCurrent(generation)) return;
    set({ currentProject: project, hasActiveMapping: project.has_mapping, projectDocuments: [] });
    await get().loadProjectDocuments(projectId);
  },

  createProject: async (name) => {
    const project = await api.projects.create(name);
    set((state) => ({ projects: [project, ...state.projects] }));
    return project;
  },

  renameProject: async (projectId, name) => {
    const project = await api.projects.update(projectId, name);
    set((state) => ({
      projects: withProject(state.projects, project),
      currentProject: state.currentProject?.id === projectId ? project : state.currentProject,
    }));
  },

  deleteProject: async (projectId) => {
    await api.projects.delete(projectId);
    const { projects: before, currentProject } = get();
    const projects = before.filter((entry) => entry.id !== projectId);
    if (currentProject?.id !== projectId) {
      set({ projects, hasActiveMapping: currentProject?.has_mapping ?? false });
      return undefined;
    }
    const next = projects.find((entry) => entry.id === DEFAULT_PROJECT_ID) ?? projects[0] ?? null;
    documentsGuard.cancel();
    set({
      projects,
      currentProject: next,
      hasActiveMapping: next?.has_mapping ?? false,
      projectDocuments: [],
      isLoadingDocuments: false,
    });
    return next;
  },

  removeDocument: async (documentId) => {
    await api.documents.delete(documentId);
    set((state) => ({ projectDocuments: state.projectDocuments.filter((entry) => entry.id !== documentId) }));
    const current = get().currentProject;
    if (current) {
      // The count follows at once; the fresh record corrects it when it arrives.
      const lowered = { ...current, document_count: Math.max(0, current.document_count - 1) };
      set((state) => ({ currentProject: lowered, projects: withProject(state.projects, lowered) }));
      try {
        const fresh = await api.projects.get(current.id);
        if (get().currentProject?.id === fresh.id) {
          set((state) => ({ currentProject: fresh, projects: withProject(state.projects, fresh), hasActiveMapping: fresh.has_mapping }));
        }
      } catch {
        // The lowered count stays.
      }
    }
  },
}));
