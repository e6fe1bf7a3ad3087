import { toast } from 'sonner';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Detection } from '../api/records';
import { installFakeFetch, jsonResponse, sseEvent, type Answer, type SentRequest } from '../test-support/fakeDetectionBackend';
import { useDetectionStore } from '../stores/detectionStore';
import { useDocumentStore } from '../stores/documentStore';
import { getActiveRun } from './activeRun';
import { cancelActiveDetection, confirmLeaveRunningDetection } from './activeRun';
import { startDetection } from './startDetection';
import { cancelDetection } from './useDetectionRun';

const DOC = 'doc-1';
const stored: Detection[] = [
  { id: 'det-1', start: 0, end: 4, text: 'Anna', pii_type: 'PERSON', confidence: 0.95, source: 'patterns', status: 'pending' },
];
const streamed = { start: 0, end: 4, text: 'Anna', pii_type: 'PERSON', confidence: 0.95, source: 'patterns' };

/** One event of run `runId` of the open document. */
const event = (name: string, sequence: number, fields: Record<string, unknown> = {}, runId = 'run-1') =>
  sseEvent(name, { document_id: DOC, run_id: runId, sequence, ...fields });

const documentRecord = (status: string, quality: unknown = null) => ({
  id: DOC,
  text: 'Anna',
  filename: 'a.txt',
  mime_type: 'text/plain',
  char_count: 4,
  page_count: null,
  warnings: [],
  extraction_method: null,
  status,
  detection_inputs: null,
  quality,
});

interface Script {
  starts: Answer[];
  resumes?: Answer[];
  document?: ReturnType<typeof documentRecord>;
}

/** A backend that answers the start and resume requests in the order given, the last answer repeating. */
function backend(script: Script): SentRequest[] {
  const starts = [...script.starts];
  const resumes = [...(script.resumes ?? [])];
  const next = (queue: Answer[]) => (queue.length > 1 ? queue.shift()! : queue[0]);
  return installFakeFetch((request) => {
    const path = request.path;
    if (request.method === 'POST' && path.startsWith(`/documents/${DOC}/detect/cancel`)) return jsonResponse({});
    if (request.method === 'POST' && path.startsWith(`/documents/${DOC}/detect`)) return next(starts);
    if (path.startsWith(`/documents/${DOC}/detect/stream`)) return next(resumes);
    if (path === `/documents/${DOC}/detections`) return jsonResponse(stored);
    if (path === `/documents/${DOC}`) return jsonResponse(script.document ?? documentRecord('detected'));
    return jsonResponse({ detail: 'unexpected' }, 500);
  });
}

const kinds = (sent: SentRequest[]) =>
  sent
    .filter((r) => r.path.includes('/detect') && !r.path.includes('/detections'))
    .map((r) => (r.path.includes('/cancel') ? 'cancel' : r.path.includes('/stream') ? `resume ${r.path.split('?')[1]}` : `start ${r.path.split('?')[1] ?? ''}`.trim()));

const state = () => useDetectionStore.getState();

/** Lets the fake clock run until the run resolves (or the limit passes). */
async function settle<T>(promise: Promise<T>, limitMs = 200_000): Promise<T> {
  let done = false;
  void promise.finally(() => {
    done = true;
  });
  for (let elapsed = 0; !done && elapsed < limitMs; elapsed += 250) await vi.advanceTimersByTimeAsync(250);
  return promise;
}

beforeEach(() => {
  vi.useFakeTimers();
  useDocumentStore.setState({ id: DOC });
});
afterEach(() => {
  cancelActiveDetection();
  useDocumentStore.setState({ id: null });
  vi.useRealTimers();
});

describe('a run that streams to its end', () => {
  it('takes the events, then replaces the streamed detections by the stored ones', async () => {
    const sent = backend({
      starts: [
        {
          stream: [
            event('stage_start', 1, { stage: 'patterns', message_key: 'patterns_start' }),
            event('detections_batch', 2, { detections: [streamed] }),
            event('complete', 3, { total_detections: 1, duration_ms: 2345 }),
          ],
        },
      ],
      document: documentRecord('detected', { warnings: [{ stage: 'detection', code: 'model_unavailable', message: '' }] }),
    });
    const outcome = await settle(startDetection(DOC));
    expect(outcome).toBe('complete');
    expect(state().detections.map((d) => d.id)).toEqual(['det-1']);
    expect(state()).toMatchObject({ stage: 'complete', isDetecting: false, durationMs: 2345, detectionsCount: 1 });
    expect(state().warnings.map((w) => w.reason)).toEqual(['model_unavailable']);
    expect(getActiveRun()).toBeNull();
    const start = sent[0];
    expect(start).toMatchObject({ method: 'POST', path: `/documents/${DOC}/detect` });
    expect(start.headers.get('Accept')).toBe('text/event-stream');
  });

  it('paints the first detections before it takes the events that came with them', async () => {
    const second = { ...streamed, start: 10, end: 14, text: 'Bert' };
    backend({
      starts: [
        {
          stream: [
            event('stage_start', 1, { stage: 'patterns', message_key: 'patterns_start' }),
            event('detections_batch', 2, { detections: [streamed] }),
            event('detections_batch', 3, { detections: [second] }),
            event('complete', 4, { total_detections: 2 }),
          ],
        },
      ],
    });
    const run = startDetection(DOC);
    // Everything arrived, but no frame has passed yet: the stage went on at once, the detections stop at the first.
    await vi.advanceTimersByTimeAsync(0);
    expect([state().detections.map((d) => d.text), state().stage]).toEqual([['Anna'], 'patterns']);
    expect(await settle(run)).toBe('complete');
  });

  it('ends with the error event', async () => {
    backend({ starts: [{ stream: [event('error', 1, { message: 'Engine failed' })] }] });
    expect(await startDetection(DOC)).toBe('error');
    expect(state()).toMatchObject({ stage: 'error', error: 'Engine failed', isDetecting: false });
  });
});

describe('the start request', () => {
  it.each([
    {
      name: '409 retried once with force',
      starts: [jsonResponse({ detail: 'busy' }, 409), { stream: [event('complete', 1)] }],
      outcome: 'complete',
      requests: ['start', 'start force=true'],
      error: null,
    },
    {
      name: '409 twice gives the backend detail',
      starts: [jsonResponse({ detail: 'A run is active' }, 409)],
      outcome: 'error',
      requests: ['start', 'start force=true'],
      error: 'A run is active',
    },
    {
      name: 'another failure with a detail',
      starts: [jsonResponse({ detail: 'Document not found' }, 404)],
      outcome: 'error',
      requests: ['start'],
      error: 'Document not found',
    },
    {
      name: 'a failure whose body is not JSON',
      starts: [new Response('oops', { status: 500 })],
      outcome: 'error',
      requests: ['start'],
      error: 'Detection failed. Please try again.',
    },
    {
      name: 'a success without a body',
      starts: [new Response(null, { status: 200 })],
      outcome: 'network',
      requests: ['start'],
      error: "Couldn't reach the local service. Please try again.",
    },
  ])('$name', async ({ starts, outcome, requests, error }) => {
    const sent = backend({ starts });
    expect(await startDetection(DOC)).toBe(outcome);
    expect(kinds(sent)).toEqual(requests);
    expect(state().error).toBe(error);
  });

  it('a connection failure gives "network"', async () => {
    vi.stubGlobal('fetch', vi.fn(async () => Promise.reject(new TypeError('Failed to fetch'))));
    expect(await startDetection(DOC)).toBe('network');
    expect(state().error).toBe("Couldn't reach the local service. Please try again.");
  });
});

describe('resuming a broken stream', () => {
  it('backs off 1, 2, 4, 8, 15, 15 s without progress and to 1 s after progress', async () => {
    const sent = backend({
      starts: [{ stream: [1, 2, 3, 4, 5].map((n) => event('stage_start', n)), end: 'fail' }],
      resumes: [
        ...Array.from({ length: 6 }, () => ({ stream: [], end: 'fail' as const })),
        { stream: [event('stage_start', 6)], end: 'fail' },
        { stream: [event('complete', 7)] },
      ],
    });
    const run = startDetection(DOC);
    expect(await settle(run)).toBe('complete');
    const resumes = sent.filter((r) => r.path.includes('/stream'));
    const gaps = resumes.map((r, i) => r.at - (i === 0 ? sent[0].at : resumes[i - 1].at));
    expect(gaps).toEqual([1_000, 2_000, 4_000, 8_000, 15_000, 15_000, 15_000, 1_000]);
    expect(resumes[0].path).toBe(`/documents/${DOC}/detect/stream?run_id=run-1&after=5`);
    expect(resumes[7].path).toBe(`/documents/${DOC}/detect/stream?run_id=run-1&after=6`);
    expect(resumes[0].headers.get('Accept')).toBe('text/event-stream');
  });

  it('starts over with a new POST when no event arrived before the break', async () => {
    const sent = backend({ starts: [{ stream: [], end: 'fail' }, { stream: [event('complete', 1)] }] });
    const run = startDetection(DOC);
    expect(await settle(run)).toBe('complete');
    expect(kinds(sent)).toEqual(['start', 'start']);
  });

  it('percent-encodes the document id in the resume path', async () => {
    const id = 'doc 1';
    useDocumentStore.setState({ id });
    const sent = installFakeFetch((request) =>
      request.method === 'POST'
        ? { stream: [sseEvent('stage_start', { document_id: id, run_id: 'r', sequence: 1 })], end: 'fail' }
        : { stream: [sseEvent('error', { document_id: id, run_id: 'r', sequence: 2 })] },
    );
    const run = startDetection(id);
    expect(await settle(run)).toBe('error');
    expect(sent[1].path).toBe('/documents/doc%201/detect/stream?run_id=r&after=1');
  });

  it.each([
    { status: 410, document: 'detected', outcome: 'complete', requests: ['start', 'resume run_id=run-1&after=1'], error: null },
    { status: 404, document: 'error', outcome: 'error', requests: ['start', 'resume run_id=run-1&after=1'], error: 'Detection failed. Please try again.' },
    { status: 410, document: 'uploaded', outcome: 'complete', requests: ['start', 'resume run_id=run-1&after=1', 'start'], error: null },
  ])('after $status for a document "$document": $outcome', async ({ status, document, outcome, requests, error }) => {
    const sent = backend({
      starts: [{ stream: [event('stage_start', 1)], end: 'fail' }, { stream: [event('complete', 1, {}, 'run-2')] }],
      resumes: [jsonResponse({ detail: 'gone' }, status)],
      document: documentRecord(document),
    });
    const run = startDetection(DOC);
    expect(await settle(run)).toBe(outcome);
    expect(kinds(sent)).toEqual(requests);
    expect(state().error).toBe(error);
    if (outcome === 'complete') expect(state().detections.map((d) => d.id)).toEqual(['det-1']);
  });

  it('gives up with a network error after 120 s without progress', async () => {
    const sent = backend({ starts: [{ stream: [event('stage_start', 1)], end: 'fail' }], resumes: [{ stream: [], end: 'fail' }] });
    const run = startDetection(DOC);
    expect(await settle(run)).toBe('network');
    expect(state()).toMatchObject({ stage: 'error', error: "Couldn't reach the local service. Please try again." });
    expect(sent.filter((r) => r.path.includes('/stream')).at(-1)!.at - sent[0].at).toBe(120_000);
  });

  it('keeps resuming after a resume request that could not connect', async () => {
    let resumeCalls = 0;
    installFakeFetch((request) => {
      if (request.method === 'POST') return { stream: [event('stage_start', 1)], end: 'fail' };
      if (!request.path.includes('/stream')) return jsonResponse(stored);
      resumeCalls += 1;
      if (resumeCalls === 1) throw new TypeError('Failed to fetch');
      return { stream: [event('complete', 2)] };
    });
    const run = startDetection(DOC);
    expect(await settle(run)).toBe('complete');
    expect(resumeCalls).toBe(2);
  });
});

describe('cancelling', () => {
  it('cancelDetection aborts the stream, cancels the adopted backend run, clears the store and says so', async () => {
    const info = vi.spyOn(toast, 'info');
    const sent = backend({ starts: [{ stream: [event('detections_batch', 1, { detections: [streamed] })], end: 'hang' }] });
    const run = startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    expect(state().detections).toHaveLength(1);
    cancelDetection();
    expect(await run).toBe('cancelled');
    await vi.advanceTimersByTimeAsync(0);
    const cancel = sent.find((r) => r.path.endsWith('/detect/cancel'));
    expect(JSON.parse(String(cancel?.body))).toEqual({ run_id: 'run-1' });
    expect(state()).toMatchObject({ detections: [], isDetecting: false, stage: 'idle' });
    expect(info).toHaveBeenCalledWith('Detection cancelled.');
    expect(getActiveRun()).toBeNull();
  });

  it('sends no cancel request before a run id was adopted', async () => {
    const sent = backend({ starts: [{ stream: [], end: 'hang' }] });
    const run = startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    cancelDetection();
    expect(await run).toBe('cancelled');
    expect(kinds(sent)).toEqual(['start']);
  });

  it('cancelDetection without a run does nothing', () => {
    const info = vi.spyOn(toast, 'info');
    cancelDetection();
    expect(info).not.toHaveBeenCalled();
  });

  it('a newer run replaces the older, which resolves "cancelled"', async () => {
    const sent = backend({ starts: [{ stream: [event('stage_start', 1)], end: 'hang' }, { stream: [event('complete', 1, {}, 'run-2')] }] });
    const first = startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    const second = startDetection(DOC);
    expect(await first).toBe('cancelled');
    expect(await second).toBe('complete');
    expect(kinds(sent)).toEqual(['start', 'cancel', 'start']);
  });

  it('a run whose document was closed ignores its events and resolves "cancelled" without a backend cancel', async () => {
    const sent = backend({ starts: [{ stream: [event('stage_start', 1)], end: 'fail' }] });
    const run = startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    useDocumentStore.setState({ id: 'doc-2' });
    expect(await settle(run)).toBe('cancelled');
    expect(kinds(sent)).toEqual(['start']);
  });

  it('cancelActiveDetection with another document id leaves the run alone', async () => {
    backend({ starts: [{ stream: [], end: 'hang' }] });
    void startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    cancelActiveDetection('doc-2');
    expect(getActiveRun()?.documentId).toBe(DOC);
  });
});

describe('confirmLeaveRunningDetection', () => {
  it.each([
    { name: 'no run active', running: false, id: 'doc-2', answer: false, asked: false, result: true, stillRunning: false },
    { name: 'the running document', running: true, id: DOC, answer: false, asked: false, result: true, stillRunning: true },
    { name: 'another document, confirmed', running: true, id: 'doc-2', answer: true, asked: true, result: true, stillRunning: false },
    { name: 'another document, declined', running: true, id: 'doc-2', answer: false, asked: true, result: false, stillRunning: true },
    { name: 'no document given, declined', running: true, id: undefined, answer: false, asked: true, result: false, stillRunning: true },
  ])('$name', async ({ running, id, answer, asked, result, stillRunning }) => {
    const confirm = vi.spyOn(window, 'confirm').mockReturnValue(answer);
    backend({ starts: [{ stream: [], end: 'hang' }] });
    if (running) void startDetection(DOC);
    await vi.advanceTimersByTimeAsync(0);
    expect(await confirmLeaveRunningDetection('Leave?', id)).toBe(result);
    expect(confirm).toHaveBeenCalledTimes(asked ? 1 : 0);
    if (asked) expect(confirm).toHaveBeenCalledWith('Leave?');
    expect(getActiveRun() !== null).toBe(stillRunning);
  });
});
