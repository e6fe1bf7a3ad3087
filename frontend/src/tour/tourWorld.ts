// The demo world the tour shows in place of the user's own: which phase is
// installed, the timed demo actions, and the way back to the tab and document
// that were open before. A generation counter, raised by every change of the
// world, lets a demo action still waiting see that it is out of date.
import { cancelActiveDetection } from '../detectionRun/activeRun';
import { i18n } from '../i18n/i18n';
import { isDesktop } from '../platform/hostChannel';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useDetectionStore } from '../stores/detectionStore';
import { closeDocument, loadDocument } from '../stores/documentSession';
import { useDocumentStore } from '../stores/documentStore';
import { useSettingsStore } from '../stores/settingsStore';
import { useUIStore, type MainTab } from '../stores/uiStore';
import { TOUR_DEMO_DOCUMENT_ID } from './demoDocument';
import { demoForLanguage, type TourDemo } from './demoWorld';
import { TOUR_VERSION, type TourPhase, type TourStep } from './tourSteps';

export const TOUR_VERSION_STORAGE_KEY = 'veskor_tour_version';
/**
 * Where the user was when a tour started, kept until the tour is left, so
 * that a page reloaded or a window recreated in the middle of the tour still
 * finds the way back. In the desktop window it is kept in the settings as
 * well: the page's origin, and with it its local storage, is new at every
 * start of the application.
 */
export const TOUR_RETURN_STORAGE_KEY = 'veskor_tour_return';

const DOCX_MIME = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';
const DETECTION_STAGE_WAIT_MS = 420;
const ANONYMIZATION_WAIT_MS = 380;
const DEMO_DETECTION_DURATION_MS = 1240;
const DETECTION_STAGES = ['patterns', 'ner', 'slm'] as const;

export interface ReturnPoint {
  documentId: string | null;
  tab: MainTab;
}

let returnPoint: ReturnPoint | null = null;
let demo: TourDemo | null = null;
let appliedPhase: TourPhase = 'none';
let generation = 0;

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

export const currentDemo = (): TourDemo | null => demo;
export const currentPhase = (): TourPhase => appliedPhase;
export const currentReturnPoint = (): ReturnPoint | null => returnPoint;

function storeReturnPoint(point: ReturnPoint | null): void {
  if (isDesktop()) {
    const settings = useSettingsStore.getState();
    const saved = point ? JSON.stringify(point) : null;
    if (settings.tourReturn !== saved) {
      useSettingsStore.setState({ tourReturn: saved });
      void settings.updateSetting('tour_return', saved);
    }
  }
  try {
    if (point) window.localStorage.setItem(TOUR_RETURN_STORAGE_KEY, JSON.stringify(point));
    else window.localStorage.removeItem(TOUR_RETURN_STORAGE_KEY);
  } catch {
    // Without storage the way back lives only as long as the page.
  }
}

function storedReturnText(): string | null {
  try {
    const stored = window.localStorage.getItem(TOUR_RETURN_STORAGE_KEY);
    if (stored !== null) return stored;
  } catch {
    // The settings may still hold it.
  }
  return isDesktop() ? useSettingsStore.getState().tourReturn : null;
}

const isTab = (value: unknown): value is MainTab => value === 'anonymize' || value === 'deanonymize' || value === 'settings';

function readStoredReturnPoint(): ReturnPoint | null {
  try {
    const parsed: unknown = JSON.parse(storedReturnText() ?? 'null');
    if (typeof parsed !== 'object' || parsed === null) return null;
    const { documentId, tab } = parsed as Record<string, unknown>;
    if (!isTab(tab) || (documentId !== null && typeof documentId !== 'string')) return null;
    return { documentId, tab };
  } catch {
    return null;
  }
}

function clearTourWorld(): void {
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.setState({
    anonymizedText: null,
    options: null,
    mapping: [],
    entityClusters: [],
    stats: null,
    projectId: null,
    isAnonymizing: false,
    error: null,
  });
  useUIStore.getState().clearDeanonymizePrefill();
}

function installDemoDocument(current: TourDemo): void {
  useDocumentStore.setState({
    id: TOUR_DEMO_DOCUMENT_ID,
    text: current.text,
    filename: current.filename,
    mimeType: DOCX_MIME,
    charCount: current.text.length,
    pageCount: 1,
    warnings: [],
    extractionMethod: null,
    status: 'loaded',
    error: null,
  });
}

function installDemoDetections(current: TourDemo): void {
  const detections = useDetectionStore.getState();
  detections._replaceDetections(current.detections.map((detection) => ({ ...detection })));
  detections._setComplete(current.detections.length, DEMO_DETECTION_DURATION_MS);
}

function installDemoResult(current: TourDemo): void {
  useAnonymizationStore.setState({
    anonymizedText: current.anonymizedText,
    options: null,
    mapping: current.mapping.map((entry) => ({ ...entry })),
    entityClusters: current.clusters.map((cluster) => ({ ...cluster, member_texts: [...cluster.member_texts] })),
    stats: { ...current.stats, pii_types_found: [...current.stats.pii_types_found] },
    projectId: null,
    isAnonymizing: false,
    error: null,
  });
}

/** Remembers where the user is, closes the user's document and shows the Anonymize tab with nothing open. */
export function enterTourWorld(): void {
  // A user's detection run or document load still under way must not write into the demo.
  cancelActiveDetection();
  const openId = useDocumentStore.getState().id;
  returnPoint = { documentId: openId === TOUR_DEMO_DOCUMENT_ID ? null : openId, tab: useUIStore.getState().activeTab };
  storeReturnPoint(returnPoint);
  demo = demoForLanguage(i18n.resolvedLanguage ?? i18n.language);
  appliedPhase = 'none';
  generation += 1;
  closeDocument();
  clearTourWorld();
  useUIStore.getState().setActiveTab('anonymize');
}

export function applyTourPhase(phase: TourPhase): void {
  const current = demo;
  if (!current || phase === appliedPhase) return;
  generation += 1;
  appliedPhase = phase;
  if (phase === 'none') {
    clearTourWorld();
    useDocumentStore.getState().clearDocument();
    return;
  }
  installDemoDocument(current);
  if (phase === 'document') {
    clearTourWorld();
    return;
  }
  useUIStore.getState().clearDeanonymizePrefill();
  installDemoDetections(current);
  if (phase === 'detected') {
    useAnonymizationStore.setState({ anonymizedText: null, options: null, mapping: [], entityClusters: [], stats: null, isAnonymizing: false });
  } else {
    installDemoResult(current);
  }
}

export function enterTourStep(step: TourStep): void {
  applyTourPhase(step.phase);
  const ui = useUIStore.getState();
  if (step.settingsGroup) ui.setSettingsGroup(step.settingsGroup);
  ui.setActiveTab(step.tab);
  if (step.id === 'handoff' && demo) ui.prefillDeanonymize(demo.aiResponse);
}

/** Plays a detection run on the demo letter: three stages, then the prepared findings. */
export async function runDemoDetection(): Promise<void> {
  if (!demo) return;
  generation += 1;
  const mine = generation;
  const isCurrent = () => generation === mine && demo !== null;
  const detections = useDetectionStore.getState();
  detections.clearDetections();
  installDemoDocument(demo);
  detections._setDetecting(true);
  for (const stage of DETECTION_STAGES) {
    if (!isCurrent()) return;
    useDetectionStore.getState()._setStage(stage, i18n.t(`detection.stages.${stage}_start`));
    await wait(DETECTION_STAGE_WAIT_MS);
  }
  if (!isCurrent() || !demo) return;
  installDemoDetections(demo);
  appliedPhase = 'detected';
}

/** Plays an anonymization of the demo letter and installs the prepared result. */
export async function runDemoAnonymization(): Promise<void> {
  if (!demo) return;
  generation += 1;
  const mine = generation;
  useAnonymizationStore.setState({ isAnonymizing: true });
  await wait(ANONYMIZATION_WAIT_MS);
  if (generation !== mine || !demo) return;
  installDemoResult(demo);
  appliedPhase = 'anonymized';
}

/** Returns to the tab that was open and reopens the document from the backend; forgets the way back. */
function returnTo(point: ReturnPoint): void {
  useUIStore.getState().setActiveTab(point.tab);
  if (point.documentId) void loadDocument(point.documentId);
}

/** Drops the demo world and takes the user back to where the tour started. */
export function leaveTourWorld(): void {
  if (!demo) return;
  generation += 1;
  demo = null;
  appliedPhase = 'none';
  clearTourWorld();
  closeDocument();
  const point = returnPoint;
  returnPoint = null;
  storeReturnPoint(null);
  if (point) returnTo(point);
}

/**
 * After a page load, once the settings are loaded: when an earlier page was
 * left in the middle of a tour (reloaded, or its window closed), go back to
 * where that tour started.
 * Answers whether there was such a way back.
 */
export function resumeInterruptedTour(): boolean {
  if (demo) return false;
  const point = readStoredReturnPoint();
  storeReturnPoint(null);
  if (!point) return false;
  returnTo(point);
  return true;
}

/** Stores that the tour was taken, so it does not start by itself again. */
export function markTourDone(): void {
  if (isDesktop()) {
    const settings = useSettingsStore.getState();
    const completed = settings.onboardingCompleted;
    void settings.updateSetting('onboarding_tour_version', TOUR_VERSION).then(() => {
      if (!completed) void useSettingsStore.getState().updateSetting('onboarding_completed', 'true');
    });
    return;
  }
  try {
    window.localStorage.setItem(TOUR_VERSION_STORAGE_KEY, TOUR_VERSION);
  } catch {
    // A marker that cannot be written only means the tour may start again.
  }
}
