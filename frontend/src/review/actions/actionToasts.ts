// The texts every review action shows when it succeeds or fails, in one table.

export interface ActionToast {
  success: string;
  failure: string;
}

export const REVIEW_TOASTS = {
  confirmed: { success: 'toast.detectionConfirmed', failure: 'toast.confirmFailed' },
  rejected: { success: 'toast.detectionRejected', failure: 'toast.rejectFailed' },
  reclassify: { success: 'toast.reclassifySuccess', failure: 'toast.reclassifyFailed' },
  manual: { success: 'toast.manualDetectionAdded', failure: 'toast.manualDetectionFailed' },
  confirmAll: { success: 'toast.bulkConfirmed', failure: 'toast.confirmAllFailed' },
  confirmHighConfidence: { success: 'toast.bulkConfirmed', failure: 'toast.confirmHighConfidenceFailed' },
  confirmAboveThreshold: { success: 'toast.bulkConfirmed', failure: 'toast.confirmHighConfidenceFailed' },
  resetAll: { success: 'toast.bulkReset', failure: 'toast.resetAllFailed' },
} as const satisfies Record<string, ActionToast>;
