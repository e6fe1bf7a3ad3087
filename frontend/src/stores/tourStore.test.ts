import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../api/records';
import { i18n } from '../i18n/i18n';
import { installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { installFakeHost } from '../test-support/fakeHost';
import { settingsRecord } from '../test-support/settingsRecord';
import { demoForLanguage } from '../tour/demoWorld';
import { TOUR_DEMO_DOCUMENT_ID } from '../tour/demoDocument';
import { TOUR_STEPS } from '../tour/tourSteps';
import {
  currentReturnPoint,
  resumeInterruptedTour,
  TOUR_RETURN_STORAGE_KEY,
  TOUR_VERSION_STORAGE_KEY,
} from '../tour/tourWorld';
import { useAnonymizationStore } from './anonymizationStore';
import { useDetectionStore } from './detectionStore';
import { useDocumentStore } from './documentStore';
import { useSettingsStore } from './settingsStore';
import { useTourStore } from './tourStore';
import { useUIStore, type MainTab } from './uiStore';

const USER_DOCUMENT: DocumentRecord = {
  id: 'user-doc',
  text: 'Mein eigener Brief an Frau Beispiel.',
  filename: 'mine.txt',
  mime_type: 'text/plain',
  char_count: 36,
  page_count: null,
  warnings: [],
  extraction_method: null,
  status: 'uploaded',
  detection_inputs: null,
  quality: null,
};
const SETTINGS = settingsRecord({ onboarding_completed: 'false', onboarding_tour_version: null });
const USER_DOCUMENT_ROUTE = 'GET /api/documents/user-doc';

let api: FakeApi;
const tour = () => useTourStore.getState();
const indexOf = (id: string) => TOUR_STEPS.findIndex((step) => step.id === id);

/** The user is on `tab` with their own document open, as a page would be. */
function openUserDocument(tab: MainTab): void {
  useDocumentStore.getState()._setLoaded(USER_DOCUMENT);
  useUIStore.getState().setActiveTab(tab);
}

/** Walks the tour with next (and the step actions) up to the step `id`. */
async function walkTo(id: string): Promise<void> {
  while (TOUR_STEPS[tour().index].id !== id) {
    if (TOUR_STEPS[tour().index].action) {
      tour().runAction();
      await vi.runAllTimersAsync();
    } else tour().next();
  }
}

/** Nothing of the demo is left anywhere a later anonymize or mapping export could pick it up. */
function expectNoDemoLeft(): void {
  expect(useDocumentStore.getState().id).not.toBe(TOUR_DEMO_DOCUMENT_ID);
  expect(useDetectionStore.getState().detections.filter((d) => d.id.startsWith('tour-'))).toEqual([]);
  expect(useDetectionStore.getState().isDetecting).toBe(false);
  expect(useAnonymizationStore.getState()).toMatchObject({ anonymizedText: null, mapping: [], entityClusters: [], stats: null, isAnonymizing: false });
  expect(useUIStore.getState().deanonymizePrefillText).toBeNull();
}

beforeEach(async () => {
  vi.useFakeTimers();
  api = installFakeApi();
  window.localStorage.clear();
  await i18n.changeLanguage('en');
  tour().finish();
  useDocumentStore.getState().clearDocument();
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
  useUIStore.setState({ activeTab: 'anonymize', settingsGroup: null, deanonymizePrefillText: null });
  api.sent.length = 0;
});

afterEach(() => {
  vi.useRealTimers();
});

describe('the demo world of each step', () => {
  it('asks nothing of the backend during a whole tour, and only restores and marks after it', async () => {
    openUserDocument('settings');
    api.answer(USER_DOCUMENT_ROUTE, { json: USER_DOCUMENT });
    tour().start();
    await walkTo('finish');
    expect(api.sent).toEqual([]);
    tour().next();
    await vi.runAllTimersAsync();
    expect(api.sent.map((request) => `${request.method} ${request.path}`)).toEqual([USER_DOCUMENT_ROUTE]);
  });

  it.each(TOUR_STEPS.map((step, index) => [index + 1, step.id, step.phase, step.tab] as const))(
    'step %i %s shows the %s world on the %s tab',
    async (_number, id, phase, tab) => {
      const demo = demoForLanguage('en');
      tour().start();
      await walkTo(id);
      expect(useUIStore.getState().activeTab).toBe(tab);
      const documents = useDocumentStore.getState();
      const detections = useDetectionStore.getState().detections;
      const result = useAnonymizationStore.getState();
      expect(documents.id).toBe(phase === 'none' ? null : TOUR_DEMO_DOCUMENT_ID);
      expect(detections).toHaveLength(phase === 'detected' || phase === 'anonymized' ? 17 : 0);
      expect(result.anonymizedText).toBe(phase === 'anonymized' ? demo.anonymizedText : null);
      expect(result.mapping).toHaveLength(phase === 'anonymized' ? 12 : 0);
      // The sample reply, put in at the handoff, stays until the world changes.
      const prefilled = TOUR_STEPS.findIndex((step) => step.id === id) >= indexOf('handoff');
      expect(useUIStore.getState().deanonymizePrefillText).toBe(prefilled ? demo.aiResponse : null);
    },
  );

  it.each([
    ['mapping', 'anonymize', 17, null],
    ['highlights', 'detect', 0, null],
  ])('going back from %s to %s leaves %i detections and no result', async (from, to, detections, text) => {
    tour().start();
    await walkTo(from);
    tour().back();
    expect(TOUR_STEPS[tour().index].id).toBe(to);
    expect(useDetectionStore.getState().detections).toHaveLength(detections);
    expect(useAnonymizationStore.getState().anonymizedText).toBe(text);
    expect(useDocumentStore.getState().id).toBe(TOUR_DEMO_DOCUMENT_ID);
  });

  it.each([
    ['highlights', 'anonymize', 17, false],
    ['anonymize', 'handoff', 17, true],
    ['depth', 'finish', 17, true],
  ])('skipping the section of %s lands on %s with its world installed', async (from, to, detections, hasResult) => {
    tour().start();
    await walkTo(from);
    tour().skipChapter();
    expect(TOUR_STEPS[tour().index].id).toBe(to);
    expect(useDetectionStore.getState().detections).toHaveLength(detections);
    expect(useAnonymizationStore.getState().anonymizedText !== null).toBe(hasResult);
  });

  it('runs the detection stages, then lands on highlights with the findings', async () => {
    tour().start();
    await walkTo('detect');
    tour().runAction();
    expect(tour().busy).toBe(true);
    expect(useDetectionStore.getState()).toMatchObject({ isDetecting: true, stage: 'patterns' });
    await vi.advanceTimersByTimeAsync(420);
    expect(useDetectionStore.getState().stage).toBe('ner');
    await vi.runAllTimersAsync();
    expect(tour()).toMatchObject({ busy: false, index: indexOf('highlights') });
    expect(useDetectionStore.getState()).toMatchObject({ isDetecting: false, detectionsCount: 17, durationMs: 1240 });
  });

  it('takes the German demo when the interface is German', async () => {
    await i18n.changeLanguage('de');
    tour().start();
    await walkTo('projects');
    expect(useDocumentStore.getState()).toMatchObject({ filename: 'Anschreiben-Beispiel.docx', text: demoForLanguage('de').text });
  });

  it('does nothing when started while it runs', async () => {
    tour().start();
    await walkTo('types');
    tour().start();
    expect(tour().index).toBe(indexOf('types'));
  });

  it('does nothing on back at the first step and finishes on next at the last', async () => {
    tour().start();
    tour().back();
    expect(tour()).toMatchObject({ running: true, index: 0 });
    await walkTo('finish');
    tour().next();
    expect(tour().running).toBe(false);
  });
});

describe('leaving the tour', () => {
  // Each phase, left from a step of it, with the user on each tab before.
  const leaves = [
    ['welcome', 'anonymize'],
    ['projects', 'deanonymize'],
    ['sidePanel', 'settings'],
    ['mapping', 'deanonymize'],
    ['handoff', 'anonymize'],
    ['rules', 'settings'],
  ] as const;

  it.each(leaves)('at %s: back on the %s tab with the own document reopened and no demo left', async (at, tab) => {
    openUserDocument(tab);
    api.answer(USER_DOCUMENT_ROUTE, { json: USER_DOCUMENT });
    tour().start();
    expect(useDocumentStore.getState().id).toBeNull();
    await walkTo(at);
    tour().finish();
    expectNoDemoLeft();
    expect(useUIStore.getState().activeTab).toBe(tab);
    await vi.runAllTimersAsync();
    expect(useDocumentStore.getState()).toMatchObject({ id: 'user-doc', text: USER_DOCUMENT.text, status: 'loaded' });
    expect(window.localStorage.getItem(TOUR_RETURN_STORAGE_KEY)).toBeNull();
    expect(currentReturnPoint()).toBeNull();
  });

  it.each([
    ['detect', 'runDetection'],
    ['anonymize', 'anonymize'],
  ])('while the %s action plays: the action installs nothing afterwards', async (at) => {
    openUserDocument('anonymize');
    api.answer(USER_DOCUMENT_ROUTE, { json: USER_DOCUMENT });
    tour().start();
    await walkTo(at);
    tour().runAction();
    await vi.advanceTimersByTimeAsync(200);
    tour().finish();
    await vi.runAllTimersAsync();
    expect(useDocumentStore.getState().id).toBe('user-doc');
    expectNoDemoLeft();
    expect(tour()).toMatchObject({ running: false, busy: false });
  });

  it('an action of a tour left and started again does not move the new tour', async () => {
    tour().start();
    await walkTo('detect');
    tour().runAction();
    tour().finish();
    tour().start();
    await vi.runAllTimersAsync();
    expect(tour()).toMatchObject({ running: true, index: 0, busy: false });
    expect(useDetectionStore.getState().detections).toEqual([]);
  });

  it('without an open document: back on the tab with nothing open and nothing asked', async () => {
    useUIStore.getState().setActiveTab('settings');
    tour().start();
    await walkTo('export');
    tour().finish();
    await vi.runAllTimersAsync();
    expectNoDemoLeft();
    expect(useDocumentStore.getState().status).toBe('empty');
    expect(useUIStore.getState().activeTab).toBe('settings');
    expect(api.sent).toEqual([]);
  });

  it('a page reloaded in the middle of the tour finds the way back on its next load', async () => {
    openUserDocument('deanonymize');
    tour().start();
    await walkTo('detect');
    tour().runAction();
    expect(JSON.parse(window.localStorage.getItem(TOUR_RETURN_STORAGE_KEY) ?? 'null')).toEqual({ documentId: 'user-doc', tab: 'deanonymize' });

    // The next page starts with fresh modules and empty stores.
    vi.resetModules();
    const fresh = {
      world: await import('../tour/tourWorld'),
      documents: (await import('./documentStore')).useDocumentStore,
      ui: (await import('./uiStore')).useUIStore,
    };
    api.answer(USER_DOCUMENT_ROUTE, { json: USER_DOCUMENT });
    expect(fresh.world.resumeInterruptedTour()).toBe(true);
    expect(fresh.ui.getState().activeTab).toBe('deanonymize');
    await vi.runAllTimersAsync();
    expect(fresh.documents.getState()).toMatchObject({ id: 'user-doc', status: 'loaded' });
    expect(window.localStorage.getItem(TOUR_RETURN_STORAGE_KEY)).toBeNull();
    expect(fresh.world.resumeInterruptedTour()).toBe(false);
  });

  it.each(['not json', '{"documentId":5,"tab":"anonymize"}', '{"documentId":null,"tab":"elsewhere"}'])(
    'a damaged way back (%s) is dropped without effect',
    (stored) => {
      window.localStorage.setItem(TOUR_RETURN_STORAGE_KEY, stored);
      useUIStore.getState().setActiveTab('settings');
      expect(resumeInterruptedTour()).toBe(false);
      expect(useUIStore.getState().activeTab).toBe('settings');
      expect(window.localStorage.getItem(TOUR_RETURN_STORAGE_KEY)).toBeNull();
      expect(api.sent).toEqual([]);
    },
  );
});

describe('the way back in the desktop window', () => {
  it('is kept in the settings while the tour runs, and a page with a new origin finds it there', async () => {
    installFakeHost();
    const saved = { json: SETTINGS };
    api.answer('PUT /api/settings', saved, saved, saved);
    openUserDocument('deanonymize');
    tour().start();
    await walkTo('detect');
    await vi.runAllTimersAsync();
    const way = JSON.stringify({ documentId: 'user-doc', tab: 'deanonymize' });
    expect(api.sentTo('PUT /api/settings').map((r) => r.body)).toEqual([{ tour_return: way }]);

    // A restart: new modules, and local storage of the new origin is empty.
    window.localStorage.clear();
    vi.resetModules();
    const fresh = {
      world: await import('../tour/tourWorld'),
      settings: (await import('./settingsStore')).useSettingsStore,
      documents: (await import('./documentStore')).useDocumentStore,
      ui: (await import('./uiStore')).useUIStore,
    };
    fresh.settings.setState({ tourReturn: way });
    api.answer(USER_DOCUMENT_ROUTE, { json: USER_DOCUMENT });
    expect(fresh.world.resumeInterruptedTour()).toBe(true);
    expect(fresh.ui.getState().activeTab).toBe('deanonymize');
    await vi.runAllTimersAsync();
    expect(fresh.documents.getState()).toMatchObject({ id: 'user-doc', status: 'loaded' });
    expect(api.sentTo('PUT /api/settings').map((r) => r.body).at(-1)).toEqual({ tour_return: null });
    expect(fresh.world.resumeInterruptedTour()).toBe(false);
  });
});

describe('the marker of a finished tour', () => {
  it('in a browser: "2" in local storage, nothing sent', () => {
    tour().start();
    tour().finish();
    expect(window.localStorage.getItem(TOUR_VERSION_STORAGE_KEY)).toBe('2');
    expect(api.sent).toEqual([]);
  });

  it.each([
    [false, ['onboarding_tour_version', 'onboarding_completed']],
    [true, ['onboarding_tour_version']],
  ])('on the desktop (completed before: %s): saved through the settings', async (completed, keys) => {
    installFakeHost();
    useSettingsStore.setState({ onboardingCompleted: completed });
    const saved = { json: { ...SETTINGS, onboarding_tour_version: '2', onboarding_completed: 'true' } };
    api.answer('PUT /api/settings', saved, saved, saved, saved);
    tour().start();
    tour().finish();
    await vi.runAllTimersAsync();
    // The way back is saved and dropped along the way (see its own test).
    const sent = api
      .sentTo('PUT /api/settings')
      .map((request) => request.body)
      .filter((body) => !Object.hasOwn(body as object, 'tour_return'));
    expect(sent).toEqual(keys.map((key) => ({ [key]: key === 'onboarding_tour_version' ? '2' : 'true' })));
    expect(window.localStorage.getItem(TOUR_VERSION_STORAGE_KEY)).toBeNull();
  });
});
