// When the guided tour starts by itself: once everything the first screen
// needs is in place, nothing is open, and the tour of this version was never
// finished.
import { isTourPending } from './tourSteps';
import { TOUR_VERSION_STORAGE_KEY } from './tourWorld';

export interface AutostartConditions {
  backendReady: boolean;
  settingsLoaded: boolean;
  modelCheckDone: boolean;
  projectsLoadedOnce: boolean;
  keyRecoveryNeeded: boolean;
  documentStatus: string;
  /** The stored marker of the last finished tour (settings on the desktop, local storage in a browser). */
  marker: string | null;
}

export const shouldAutostartTour = (c: AutostartConditions): boolean =>
  c.backendReady &&
  c.settingsLoaded &&
  c.modelCheckDone &&
  c.projectsLoadedOnce &&
  !c.keyRecoveryNeeded &&
  c.documentStatus === 'empty' &&
  isTourPending(c.marker);

/** The browser's marker of a finished tour; unreadable storage counts as none. */
export function storedTourMarker(): string | null {
  try {
    return window.localStorage.getItem(TOUR_VERSION_STORAGE_KEY);
  } catch {
    return null;
  }
}
