// View state of the shell: the active tab, the settings group and the round trip.
import { create } from 'zustand';

export type MainTab = 'anonymize' | 'deanonymize' | 'settings';

interface UIState {
  activeTab: MainTab;
  settingsGroup: string | null;
  hasCopiedForLLM: boolean;
  deanonymizePrefillText: string | null;
  setActiveTab: (tab: MainTab) => void;
  setSettingsGroup: (group: string | null) => void;
  markCopiedForLLM: () => void;
  resetRoundTrip: () => void;
  prefillDeanonymize: (text: string) => void;
  clearDeanonymizePrefill: () => void;
}

export const useUIStore = create<UIState>()((set) => ({
  activeTab: 'anonymize',
  settingsGroup: null,
  hasCopiedForLLM: false,
  deanonymizePrefillText: null,
  setActiveTab: (activeTab) => set({ activeTab }),
  setSettingsGroup: (settingsGroup) => set({ settingsGroup }),
  markCopiedForLLM: () => set({ hasCopiedForLLM: true }),
  resetRoundTrip: () => set({ hasCopiedForLLM: false }),
  prefillDeanonymize: (deanonymizePrefillText) => set({ deanonymizePrefillText }),
  clearDeanonymizePrefill: () => set({ deanonymizePrefillText: null }),
}));
