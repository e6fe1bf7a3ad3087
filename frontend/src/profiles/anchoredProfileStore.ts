// The profile applied or created last (a saved profile's id, or a preset's
// select value), so that a setup changed afterwards can be shown as that
// profile "modified". Memory only: a reload forgets it.
import { create } from 'zustand';

interface AnchoredProfileState {
  anchoredId: string | null;
  setAnchoredId: (id: string | null) => void;
}

export const useAnchoredProfileStore = create<AnchoredProfileState>()((set) => ({
  anchoredId: null,
  setAnchoredId: (anchoredId) => set({ anchoredId }),
}));
