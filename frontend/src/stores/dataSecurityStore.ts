// The shared state of the data-security sections: the one busy flag that
// covers key backup, key restore, the restorability check and the deletion of
// all data, and the key-recovery flag the sections read once per mount.
import { create } from 'zustand';

interface DataSecurityState {
  busy: boolean;
  keyRecoveryNeeded: boolean;
  /** Sets the busy flag; false (and nothing changed) when it was set already. */
  begin: () => boolean;
  end: () => void;
  setKeyRecoveryNeeded: (needed: boolean) => void;
}

export const useDataSecurityStore = create<DataSecurityState>((set, get) => ({
  busy: false,
  keyRecoveryNeeded: false,
  begin: () => {
    if (get().busy) return false;
    set({ busy: true });
    return true;
  },
  end: () => set({ busy: false }),
  setKeyRecoveryNeeded: (needed) => set({ keyRecoveryNeeded: needed }),
}));

/** Runs `work` with the busy flag set; does nothing while another step runs. */
export async function whileBusy(work: () => Promise<void>): Promise<void> {
  const store = useDataSecurityStore.getState();
  if (!store.begin()) return;
  try {
    await work();
  } finally {
    useDataSecurityStore.getState().end();
  }
}
