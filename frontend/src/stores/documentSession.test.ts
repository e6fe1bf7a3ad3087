import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import type { Detection, DocumentRecord } from '../api/records';
import { useAnonymizationStore } from './anonymizationStore';
import { heldAnswer, installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { useDetectionStore } from './detectionStore';
import * as session from './documentSession';
import { useDocumentStore } from './documentStore';
import { useProjectStore } from './projectStore';
import { useUIStore } from './uiStore';

const toasts = vi.hoisted(() => ({ info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries({ info: toasts.info, error: vi.fn(), success: vi.fn() })) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const record = (id: string, changes: Partial<DocumentRecord> = {}): DocumentRecord => ({
  id,
  text: `text of ${id}`,
  filename: `${id}.txt`,
  mime_type: 'text/plain',
  char_count: 10,
  page_count: null,
  warnings: [],
  extraction_method: null,
  status: 'uploaded',
  detection_inputs: null,
  quality: null,
  ...changes,
});

const detection = (id: string, status: Detection['status'] = 'pending'): Detection => ({
  id,
  start: 0,
  end: 4,
  text: 'text',
  pii_type: 'PERSON',
  confidence: 0.9,
  source: 'patterns',
  status,
});

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend();
  backend.on('GET /api/projects', jsonAnswer([]));
  session.closeDocument();
  useProjectStore.setState({ currentProject: null, projects: [] });
  toasts.info.mockReset();
});

const documentState = () => {
  const { id, status, error, text } = useDocumentStore.getState();
  return { id, status, error, text };
};

describe('creating a document', () => {
  it('sends pasted text without a file name, into the current project, and reloads the project list', async () => {
    useProjectStore.setState({ currentProject: { id: 'p1', name: 'P', document_count: 0, has_mapping: false, mapping_destroyed_at: null } });
    backend.on('POST /api/documents/paste', jsonAnswer(record('d1')));
    await session.pasteText('Hello');
    expect(backend.sentTo('POST /api/documents/paste')[0].body).toEqual({ text: 'Hello', project_id: 'p1' });
    expect(documentState()).toEqual({ id: 'd1', status: 'loaded', error: null, text: 'text of d1' });
    expect(backend.sentTo('GET /api/projects')).toHaveLength(1);
  });

  it('resets the review state of the document before', async () => {
    useDetectionStore.getState()._replaceDetections([detection('old')]);
    useAnonymizationStore.setState({ anonymizedText: 'old result' });
    useUIStore.getState().markCopiedForLLM();
    backend.on('POST /api/documents/sample', jsonAnswer(record('sample')));
    const loading = session.loadSample('de');
    expect([useDetectionStore.getState().detections, useAnonymizationStore.getState().anonymizedText, useUIStore.getState().hasCopiedForLLM]).toEqual([
      [],
      null,
      false,
    ]);
    await loading;
    expect(backend.sentTo('POST /api/documents/sample')[0].body).toEqual({ lang: 'de' });
  });

  it.each([
    { charCount: 500_000, notice: true },
    { charCount: 499_999, notice: false },
  ])('an upload answering $charCount characters: long-document notice $notice', async ({ charCount, notice }) => {
    backend.on('POST /api/documents/upload', jsonAnswer(record('up', { char_count: charCount })));
    await session.uploadFile(new File(['x'], 'x.txt', { type: 'text/plain' }));
    expect(toasts.info.mock.calls).toEqual(notice ? [['Long document. Detection may take a while.']] : []);
  });

  it('shows the message of a refusal', async () => {
    backend.on('POST /api/documents/paste', jsonAnswer({ detail: 'nope', error_code: 'KEY_RECOVERY_REQUIRED' }, 409));
    await session.pasteText('Hello');
    expect(documentState()).toMatchObject({
      status: 'error',
      error: 'Your encryption key is unavailable. Restore it under Settings → Data & Privacy before adding documents.',
    });
  });
});

describe('the last action begun wins', () => {
  it.each([
    { name: 'a paste overtaken by an upload', first: 'paste', second: 'upload' },
    { name: 'an upload overtaken by a paste', first: 'upload', second: 'paste' },
    { name: 'a stored document overtaken by a sample', first: 'load', second: 'sample' },
  ] as const)('$name', async ({ first, second }) => {
    const routes = { paste: 'POST /api/documents/paste', upload: 'POST /api/documents/upload', sample: 'POST /api/documents/sample', load: 'GET /api/documents/old' };
    const held = heldAnswer(record('old'));
    backend.on(routes[first], held.answer);
    backend.on(routes[second], jsonAnswer(record('new')));
    const start = (action: string) => {
      const store = session;
      if (action === 'paste') return store.pasteText('text');
      if (action === 'upload') return store.uploadFile(new File(['x'], 'x.txt'));
      if (action === 'sample') return store.loadSample('en');
      return store.loadDocument('old');
    };
    const older = start(first);
    const newer = start(second);
    held.release();
    await Promise.all([older, newer]);
    expect(backend.sentTo(routes[first])[0].signal?.aborted).toBe(true);
    expect(documentState()).toMatchObject({ id: 'new', status: 'loaded', error: null });
  });

  it('closing the document aborts the request in flight and returns to the empty state', async () => {
    const held = heldAnswer(record('late'));
    backend.on('POST /api/documents/paste', held.answer);
    useUIStore.getState().markCopiedForLLM();
    const loading = session.pasteText('text');
    session.closeDocument();
    held.release();
    await loading;
    expect(documentState()).toEqual({ id: null, status: 'empty', error: null, text: null });
    expect(useUIStore.getState().hasCopiedForLLM).toBe(false);
  });
});

describe('loadDocument', () => {
  it('a detected document with no detections leaves the detection stage idle', async () => {
    backend.on('GET /api/documents/d1', jsonAnswer(record('d1', { status: 'detected', detection_inputs: { language: 'de' } })));
    backend.on('GET /api/documents/d1/detections', jsonAnswer([]));
    await session.loadDocument('d1');
    expect(useDetectionStore.getState()).toMatchObject({ stage: 'idle', detections: [], detectedInputs: { language: 'de' } });
  });

  it('a detected document brings its detections, marked complete', async () => {
    backend.on('GET /api/documents/d1', jsonAnswer(record('d1', { status: 'detected' })));
    backend.on('GET /api/documents/d1/detections', jsonAnswer([detection('a'), detection('b', 'confirmed')]));
    await session.loadDocument('d1');
    expect(useDetectionStore.getState()).toMatchObject({ stage: 'complete', detectionsCount: 2, durationMs: 0 });
  });

  it('an uploaded document asks for no detections', async () => {
    backend.on('GET /api/documents/d1', jsonAnswer(record('d1')));
    await session.loadDocument('d1');
    expect(backend.sent.map((request) => request.url)).toEqual(['/api/documents/d1']);
    expect(documentState()).toMatchObject({ id: 'd1', status: 'loaded' });
  });

  it.each([
    { name: 'a stored result', answer: jsonAnswer({ anonymized_text: 'Hi [PERSON_1]' }), toast: null },
    {
      name: 'a stale result',
      answer: jsonAnswer({ detail: 'stale', error_code: 'ANONYMIZATION_STALE' }, 409),
      toast: 'This document changed since it was anonymized. Re-run Anonymize to refresh the output.',
    },
    {
      name: 'an unreadable result',
      answer: jsonAnswer({ detail: 'no key' }, 500),
      toast: "The anonymization mapping for this document couldn't be loaded. Re-run Anonymize to continue.",
    },
  ])('an anonymized document with $name stays open', async ({ answer, toast }) => {
    backend.on('GET /api/documents/d1', jsonAnswer(record('d1', { status: 'anonymized' })));
    backend.on('GET /api/documents/d1/detections', jsonAnswer([detection('a', 'confirmed')]));
    backend.on('GET /api/documents/d1/anonymized', answer);
    await session.loadDocument('d1');
    await vi.waitFor(() => expect(useAnonymizationStore.getState().isAnonymizing).toBe(false));
    expect(toasts.info.mock.calls).toEqual(toast ? [[toast]] : []);
    expect(documentState()).toMatchObject({ id: 'd1', status: 'loaded' });
  });

  it('a label change after reopening re-anonymizes with the options stored with the result, not the review filters', async () => {
    const stored = { enabled_types: ['PERSON', 'LICENSE_PLATE'], confidence_threshold: 0.5, disabled_labels: ['Akte'] };
    const result = { anonymized_text: 'Hi [PERSON_1]', mapping: [], clusters: [], project_id: 'p1', options: stored };
    backend.on('GET /api/documents/d1', jsonAnswer(record('d1', { status: 'anonymized' })));
    backend.on('GET /api/documents/d1/detections', jsonAnswer([detection('a', 'confirmed')]));
    backend.on('GET /api/documents/d1/anonymized', jsonAnswer(result));
    backend.on('POST /api/documents/d1/anonymize', jsonAnswer(result));
    await session.loadDocument('d1');
    await vi.waitFor(() => expect(useAnonymizationStore.getState().anonymizedText).toBe('Hi [PERSON_1]'));
    // The review reopened with other filters (a stricter default, fewer types).
    useDetectionStore.setState({ confidenceThreshold: 0.7, enabledTypes: ['EMAIL'], disabledLabels: [] });
    const { confidenceThreshold, enabledTypes, disabledLabels } = useDetectionStore.getState();
    await expect(useAnonymizationStore.getState().reanonymize('d1', { confidenceThreshold, enabledTypes, disabledLabels })).resolves.toBe('ok');
    expect(backend.sentTo('POST /api/documents/d1/anonymize').map((request) => request.body)).toEqual([
      { enabled_types: ['PERSON', 'LICENSE_PLATE'], confidence_threshold: 0.5, disabled_labels: ['Akte'] },
    ]);
  });

  it('a missing document shows its message', async () => {
    backend.on('GET /api/documents/gone', jsonAnswer({ detail: 'Not found', error_code: 'DOCUMENT_NOT_FOUND' }, 404));
    await session.loadDocument('gone');
    expect(documentState()).toMatchObject({ status: 'error', error: 'This document no longer exists.' });
  });
});
