// Keeps the classes of the marks in step with the review filters of the
// detection store: the passes run on the next animation frame after a change,
// so a change of threshold or of switched-off types never re-renders the text.
import { useDetectionStore } from '../stores/detectionStore';
import { applyThresholdClasses, applyTypeClasses } from './highlightClasses';

interface FilterFields {
  confidenceThreshold: number;
  enabledTypes: readonly string[];
  disabledLabels: readonly string[];
}

interface FilterStore {
  getState: () => FilterFields;
  subscribe: (listener: (state: FilterFields, previous: FilterFields) => void) => () => void;
}

/** Subscribes the passes to the store's filters; answers the unsubscribe function. */
export function subscribeHighlightPasses(store: FilterStore = useDetectionStore): () => void {
  return store.subscribe((state, previous) => {
    if (state.confidenceThreshold !== previous.confidenceThreshold) {
      const threshold = state.confidenceThreshold;
      requestAnimationFrame(() => applyThresholdClasses(threshold));
    }
    if (state.enabledTypes !== previous.enabledTypes || state.disabledLabels !== previous.disabledLabels) {
      const { enabledTypes, disabledLabels } = state;
      requestAnimationFrame(() => applyTypeClasses(enabledTypes, disabledLabels));
    }
  });
}
