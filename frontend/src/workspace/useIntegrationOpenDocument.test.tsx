import { act, renderHook } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentRecord } from '../api/records';
import { getActiveRun, setActiveRun } from '../detectionRun/activeRun';
import { useAnonymizationStore } from '../stores/anonymizationStore';
import { useDetectionStore } from '../stores/detectionStore';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { useTourStore } from '../stores/tourStore';
import { useUIStore } from '../stores/uiStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { installFakeHost, type FakeHost } from '../test-support/fakeHost';
import { TOUR_STEPS } from '../tour/tourSteps';
import { useIntegrationOpenDocument } from './useIntegrationOpenDocument';

const started = vi.hoisted(() => vi.fn(async () => 'complete'));
vi.mock('../detectionRun/startDetection', async (importOriginal) => ({ ...(await importOriginal<object>()), startDetection: started }));

const LEAVE = 'A detection is still running. Leaving this document will cancel it. Continue?';

const record = (id: string, status: DocumentRecord['status']): DocumentRecord => ({
  id,
  text: 'Text',
  filename: 'a.txt',
  mime_type: 'text/plain',
  char_count: 4,
  page_count: null,
  warnings: [],
  extraction_method: null,
  status,
  detection_inputs: null,
  quality: null,
});

let backend: FakeBackend;
let host: FakeHost;
let pendingIntent: string | null;
let userAgrees: boolean;

beforeEach(() => {
  started.mockClear();
  setActiveRun(null);
  pendingIntent = null;
  userAgrees = true;
  backend = installFakeBackend();
  backend.on('GET /api/documents/up', jsonAnswer(record('up', 'uploaded')));
  backend.on('GET /api/documents/det', jsonAnswer(record('det', 'detected')));
  backend.on('GET /api/documents/det/detections', jsonAnswer([]));
  backend.on('GET /api/documents/gone', jsonAnswer({ detail: 'Not found', error_code: 'DOCUMENT_NOT_FOUND' }, 404));
  host = installFakeHost({
    get_integration_intent: () => {
      const intent = pendingIntent;
      pendingIntent = null;
      return intent;
    },
    show_confirmation: () => userAgrees,
  });
  useDocumentStore.getState().clearDocument();
  useUIStore.getState().setActiveTab('settings');
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

async function mountHook(enabled = true) {
  const view = renderHook(({ on }) => useIntegrationOpenDocument(on), { initialProps: { on: enabled } });
  await settle();
  return view;
}

async function requestDocument(documentId: string) {
  act(() => host.emit('integration-open-document', { document_id: documentId }));
  await vi.waitFor(() => expect(backend.sentTo(`GET /api/documents/${documentId}`).length).toBeGreaterThan(0));
  await settle();
  await settle();
}

const opened = () => ({ id: useDocumentStore.getState().id, tab: useUIStore.getState().activeTab, started: started.mock.calls });

describe('useIntegrationOpenDocument', () => {
  it.each([
    { name: 'an uploaded document opens and starts its detection', documentId: 'up', result: { id: 'up', tab: 'anonymize', started: [['up']] } },
    { name: 'a detected document opens without a new detection', documentId: 'det', result: { id: 'det', tab: 'anonymize', started: [] } },
    { name: 'a document the backend does not give out changes nothing', documentId: 'gone', result: { id: null, tab: 'settings', started: [] } },
  ])('$name', async ({ documentId, result }) => {
    await mountHook();
    await requestDocument(documentId);
    await vi.waitFor(() => expect(opened()).toEqual(result));
    // Each event also takes the host's stored copy of the intent (besides the one look on mounting).
    expect(host.callsOf('get_integration_intent')).toHaveLength(2);
  });

  it.each([
    { name: 'a project the page knows', known: true },
    { name: 'a project the outside tool made after the page loaded its list', known: false },
  ])('a document filed in another project shows with that project current: $name', async ({ known }) => {
    const project = (id: string, name: string) => ({ id, name, document_count: 1, has_mapping: false, mapping_destroyed_at: null });
    const builtIn = project('default', 'Default Project');
    const second = project('p2', 'Default Project 2');
    useProjectStore.setState({ projects: known ? [builtIn, second] : [second], currentProject: second, projectDocuments: [] });
    backend.on('GET /api/documents/filed', jsonAnswer({ ...record('filed', 'detected'), project_id: 'default' }));
    backend.on('GET /api/documents/filed/detections', jsonAnswer([]));
    backend.on('GET /api/projects', jsonAnswer([builtIn, second]));
    backend.on('GET /api/projects/default/documents', jsonAnswer([{ id: 'filed', filename: 'a.txt', mime_type: 'text/plain', status: 'detected', created_at: '2026-12-01T10:00:00Z' }]));
    backend.on('GET /api/projects/p2/documents', jsonAnswer([]));
    await mountHook();
    await requestDocument('filed');
    await vi.waitFor(() => expect(opened()).toEqual({ id: 'filed', tab: 'anonymize', started: [] }));
    expect(useProjectStore.getState().currentProject?.id).toBe('default');
    await vi.waitFor(() => expect(useProjectStore.getState().projectDocuments.map((entry) => entry.id)).toEqual(['filed']));
  });

  it('opens an intent that waited with the host before the page listened', async () => {
    pendingIntent = 'det';
    await mountHook();
    await vi.waitFor(() => expect(useDocumentStore.getState().id).toBe('det'));
  });

  it.each([
    { name: 'the user keeps the running detection', agrees: false, result: { id: null, tab: 'settings', started: [] }, runKept: true },
    { name: 'the user lets it go', agrees: true, result: { id: 'up', tab: 'anonymize', started: [['up']] }, runKept: false },
  ])('while another document is being detected, it asks first: $name', async ({ agrees, result, runKept }) => {
    userAgrees = agrees;
    const run = { controller: new AbortController(), documentId: 'other', runId: null };
    setActiveRun(run);
    await mountHook();
    await requestDocument('up');
    expect(host.callsOf('show_confirmation')).toEqual([{ message: LEAVE }]);
    await vi.waitFor(() => expect(opened()).toEqual(result));
    expect([getActiveRun() === run, run.controller.signal.aborted]).toEqual([runKept, !runKept]);
  });

  it('asks nothing when the running detection belongs to the requested document', async () => {
    setActiveRun({ controller: new AbortController(), documentId: 'det', runId: null });
    await mountHook();
    await requestDocument('det');
    expect(host.callsOf('show_confirmation')).toEqual([]);
    expect(opened().id).toBe('det');
  });

  it('ends a running tour first: the requested document opens and nothing of the sample letter stays', async () => {
    const tour = useTourStore.getState();
    tour.start();
    while (TOUR_STEPS[useTourStore.getState().index].phase !== 'anonymized') useTourStore.getState().skipChapter();
    expect(useAnonymizationStore.getState().mapping.length).toBeGreaterThan(0);
    await mountHook();
    await requestDocument('det');
    await vi.waitFor(() => expect(opened()).toEqual({ id: 'det', tab: 'anonymize', started: [] }));
    expect(useTourStore.getState().running).toBe(false);
    expect(useDetectionStore.getState().detections).toEqual([]);
    expect(useAnonymizationStore.getState()).toMatchObject({ anonymizedText: null, mapping: [] });
  });

  it('listens only while enabled', async () => {
    const view = await mountHook(false);
    expect(host.listenerCount('integration-open-document')).toBe(0);
    view.rerender({ on: true });
    await settle();
    expect(host.listenerCount('integration-open-document')).toBe(1);
    view.rerender({ on: false });
    expect(host.listenerCount('integration-open-document')).toBe(0);
    view.rerender({ on: true });
    view.unmount();
    await settle();
    expect(host.listenerCount('integration-open-document')).toBe(0);
  });
});
