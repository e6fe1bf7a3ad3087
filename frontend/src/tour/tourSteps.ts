// The steps of the guided tour, their chapters, and the read-only arithmetic
// the overlay needs: neighbours, chapter jumps, progress and the marker rule.

export type TourPhase = 'none' | 'document' | 'detected' | 'anonymized';
export type TourTab = 'anonymize' | 'deanonymize' | 'settings';
export type CardSide = 'top' | 'bottom' | 'left' | 'right';
export type IllustrationDirection = 'anonymize' | 'restore';
export type TourAction = 'runDetection' | 'anonymize';

export interface TourStep {
  id: string;
  chapter: string;
  anchor?: string;
  phase: TourPhase;
  tab: TourTab;
  settingsGroup?: string;
  placement?: CardSide;
  wide?: boolean;
  illustration?: IllustrationDirection;
  action?: TourAction;
}

/** The marker a finished tour leaves; any other value lets the tour start by itself again. */
export const TOUR_VERSION = '2';

export const TOUR_STEPS: readonly TourStep[] = [
  { id: 'welcome', chapter: 'welcome', phase: 'none', tab: 'anonymize' },
  { id: 'sources', chapter: 'add', anchor: 'paste-area', phase: 'none', tab: 'anonymize', placement: 'right' },
  { id: 'projects', chapter: 'add', anchor: 'project-switcher', phase: 'document', tab: 'anonymize', placement: 'bottom' },
  { id: 'detect', chapter: 'detect', anchor: 'detect-button', phase: 'document', tab: 'anonymize', placement: 'bottom', action: 'runDetection' },
  { id: 'highlights', chapter: 'review', anchor: 'document-body', phase: 'detected', tab: 'anonymize', placement: 'right' },
  { id: 'sidePanel', chapter: 'review', anchor: 'review-panel', phase: 'detected', tab: 'anonymize', placement: 'left' },
  { id: 'accept', chapter: 'review', anchor: 'toolbar-accept', phase: 'detected', tab: 'anonymize', placement: 'bottom' },
  { id: 'types', chapter: 'review', anchor: 'toolbar-types', phase: 'detected', tab: 'anonymize', placement: 'bottom' },
  { id: 'sensitivity', chapter: 'review', anchor: 'toolbar-sensitivity', phase: 'detected', tab: 'anonymize', placement: 'bottom' },
  { id: 'profiles', chapter: 'review', anchor: 'toolbar-profile', phase: 'detected', tab: 'anonymize', placement: 'bottom' },
  { id: 'anonymize', chapter: 'anonymize', anchor: 'anonymize-bar', phase: 'detected', tab: 'anonymize', placement: 'bottom', action: 'anonymize' },
  { id: 'mapping', chapter: 'anonymize', anchor: 'mapping-panel', phase: 'anonymized', tab: 'anonymize', placement: 'left' },
  { id: 'export', chapter: 'anonymize', anchor: 'export-actions', phase: 'anonymized', tab: 'anonymize', placement: 'bottom', wide: true, illustration: 'anonymize' },
  { id: 'handoff', chapter: 'roundtrip', anchor: 'tab-deanonymize', phase: 'anonymized', tab: 'deanonymize', placement: 'bottom' },
  { id: 'restore', chapter: 'roundtrip', anchor: 'deanon-input', phase: 'anonymized', tab: 'deanonymize', placement: 'top', wide: true, illustration: 'restore' },
  { id: 'depth', chapter: 'more', anchor: 'settings-depth', phase: 'anonymized', tab: 'settings', settingsGroup: 'detection', placement: 'bottom' },
  { id: 'rules', chapter: 'more', anchor: 'settings-rules', phase: 'anonymized', tab: 'settings', settingsGroup: 'detection', placement: 'top' },
  { id: 'finish', chapter: 'finish', phase: 'anonymized', tab: 'anonymize' },
];

/** The chapter ids in the order of their first step. */
export const TOUR_CHAPTERS: readonly string[] = [...new Set(TOUR_STEPS.map((step) => step.chapter))];

export const nextStepIndex = (index: number): number | null => (index + 1 < TOUR_STEPS.length ? index + 1 : null);

export const previousStepIndex = (index: number): number | null => (index > 0 ? index - 1 : null);

/** The first step after `index` in another chapter, or null in the last chapter. */
export function nextChapterIndex(index: number): number | null {
  const chapter = TOUR_STEPS[index]?.chapter;
  for (let next = index + 1; next < TOUR_STEPS.length; next += 1) {
    if (TOUR_STEPS[next].chapter !== chapter) return next;
  }
  return null;
}

export interface TourProgress {
  overall: number;
  overallTotal: number;
  stepsInChapter: number;
}

export function tourProgress(index: number): TourProgress {
  const chapter = TOUR_STEPS[index]?.chapter;
  return {
    overall: index + 1,
    overallTotal: TOUR_STEPS.length,
    stepsInChapter: TOUR_STEPS.filter((step) => step.chapter === chapter).length,
  };
}

/** True unless the stored marker is the current tour version (a missing marker counts as empty). */
export const isTourPending = (marker: string | null | undefined): boolean => (marker ?? '') !== TOUR_VERSION;
