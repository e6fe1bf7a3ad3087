// The backend's residual-risk advisory for the open document, and the
// documents whose advisory the user closed (for the life of the page).
import { create } from 'zustand';
import { api } from '../../api/backendApi';
import type { JsonObject } from '../../api/records';

export const RESIDUAL_RISK_TYPES = ['DATE', 'ADDRESS', 'LOCATION', 'ORGANIZATION'] as const;

export type ResidualRiskAdvisory = { flagged?: unknown } & JsonObject;

interface ResidualRiskState {
  advisory: ResidualRiskAdvisory | null;
  documentId: string | null;
  dismissed: ReadonlySet<string>;
  load: (documentId: string) => Promise<void>;
  dismiss: (documentId: string) => void;
}

/** Checks started so far, and the number of the latest: only its answer is taken. */
const checks = { started: 0, latest: 0 };

export const useResidualRiskStore = create<ResidualRiskState>()((set, get) => ({
  advisory: null,
  documentId: null,
  dismissed: new Set<string>(),

  load: async (documentId) => {
    checks.started += 1;
    const check = checks.started;
    checks.latest = check;
    if (get().documentId !== documentId) set({ advisory: null, documentId });
    let advisory: ResidualRiskAdvisory;
    try {
      advisory = await api.detection.getResidualRisk(documentId);
    } catch {
      return;
    }
    if (get().documentId === documentId && checks.latest === check) set({ advisory });
  },

  dismiss: (documentId) => set((state) => ({ dismissed: new Set([...state.dismissed, documentId]) })),
}));

/** True when the advisory applies. */
export const isFlagged = (advisory: ResidualRiskAdvisory | null) => advisory?.flagged === true;

/** Id and status of each date, address, location and organization detection, in list order. */
export function residualRiskSignature(detections: readonly { id: string; status: string; pii_type: string }[]): string {
  return detections
    .filter((detection) => (RESIDUAL_RISK_TYPES as readonly string[]).includes(detection.pii_type))
    .map((detection) => `${detection.id}:${detection.status}`)
    .join('|');
}
