// The detection run as a view uses it: start a run, or cancel the active one.
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { useDetectionStore } from '../stores/detectionStore';
import { cancelActiveDetection, getActiveRun } from './activeRun';
import { startDetection } from './startDetection';

/** Cancels the page's active run, clears the detections and says so; without a run it does nothing. */
export function cancelDetection(): void {
  if (!getActiveRun()) return;
  cancelActiveDetection();
  useDetectionStore.getState().clearDetections();
  toast.info(i18n.t('detection.cancelledToast'));
}

// Both act on the page's one active run, so every view gets the same two functions.
const RUN_ACTIONS = Object.freeze({ startDetection, cancelDetection });

export function useDetectionRun(): typeof RUN_ACTIONS {
  return RUN_ACTIONS;
}
