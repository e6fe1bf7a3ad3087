// The placeholder label overrides of one project at a time.
import { create } from 'zustand';
import { api } from '../api/backendApi';
import { entityLabelKey, normalizeSurface } from '../detection/placeholders';

export interface EntityLabelOverride {
  id: string;
  pii_type: string;
  surface: string;
  label: string;
}

export interface EntityLabelInput {
  pii_type: string;
  surface: string;
  label: string;
}

export const DEFAULT_LABEL_LIMIT = 200;

interface EntityLabelState {
  projectId: string | null;
  overrides: EntityLabelOverride[];
  limit: number;
  isLoading: boolean;
  applying: boolean;
  load: (projectId: string) => Promise<void>;
  upsert: (projectId: string, input: EntityLabelInput) => Promise<EntityLabelOverride>;
  remove: (projectId: string, overrideId: string) => Promise<void>;
  setApplying: (applying: boolean) => void;
  clear: () => void;
}

/** Map from the override key (type and normalised surface) to its label; a later override of the same key wins. */
export function overridesByKey(overrides: readonly EntityLabelOverride[]): Map<string, string> {
  return new Map(overrides.map((override) => [entityLabelKey(override.pii_type, override.surface), override.label]));
}

/** The first override of this type whose normalised surface equals the normalised surface, or undefined. */
export function findOverride(
  overrides: readonly EntityLabelOverride[],
  type: string,
  surface: string,
): EntityLabelOverride | undefined {
  const wanted = normalizeSurface(surface);
  return overrides.find((override) => override.pii_type === type && normalizeSurface(override.surface) === wanted);
}

export const useEntityLabelStore = create<EntityLabelState>()((set, get) => ({
  projectId: null,
  overrides: [],
  limit: DEFAULT_LABEL_LIMIT,
  isLoading: false,
  applying: false,

  load: async (projectId) => {
    set({ isLoading: true });
    try {
      const answer = await api.entityLabels.list(projectId);
      set({
        projectId,
        overrides: (answer.overrides ?? []) as unknown as EntityLabelOverride[],
        limit: typeof answer.limit === 'number' ? answer.limit : get().limit,
        isLoading: false,
      });
    } catch {
      set((state) => ({
        projectId,
        overrides: state.projectId === projectId ? state.overrides : [],
        isLoading: false,
      }));
    }
  },

  upsert: async (projectId, input) => {
    const stored = (await api.entityLabels.upsert(projectId, { ...input })) as unknown as EntityLabelOverride;
    set((state) =>
      state.projectId === projectId
        ? { overrides: [...state.overrides.filter((override) => override.id !== stored.id), stored] }
        : { projectId, overrides: [stored] },
    );
    return stored;
  },

  remove: async (projectId, overrideId) => {
    await api.entityLabels.remove(projectId, overrideId);
    set((state) =>
      state.projectId === projectId
        ? { overrides: state.overrides.filter((override) => override.id !== overrideId) }
        : {},
    );
  },

  setApplying: (applying) => set({ applying }),
  clear: () => set({ projectId: null, overrides: [], applying: false }),
}));
