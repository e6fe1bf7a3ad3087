import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import type { Detection } from '../../api/records';
import { useDetectionStore } from '../../stores/detectionStore';
import { useDocumentStore } from '../../stores/documentStore';
import { detection } from '../../test-support/detections';
import { deferred, installFakeApi, type FakeAnswer, type FakeApi } from '../../test-support/fakeApi';
import { applyClusterStatus } from './clusterActions';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const DOC = 'doc1';
const patch = (id: string) => `PATCH /api/documents/${DOC}/detections/${id}`;
const LIST = `GET /api/documents/${DOC}/detections`;
const refused: FakeAnswer = { status: 500, json: { detail: 'database is locked' } };

let api: FakeApi;
const statuses = () => Object.fromEntries(useDetectionStore.getState().detections.map((item) => [item.id, item.status]));

function open(detections: Detection[]) {
  useDocumentStore.setState({ id: DOC, status: 'loaded' });
  useDetectionStore.setState({ isDetecting: false });
  useDetectionStore.getState()._replaceDetections(detections);
}

const cluster = () => [
  detection({ id: 'a', start: 0, end: 4, cluster_id: 'K', status: 'confirmed' }),
  detection({ id: 'b', start: 10, end: 14, cluster_id: 'K' }),
  detection({ id: 'c', start: 20, end: 24, cluster_id: 'K', status: 'rejected' }),
];

beforeEach(() => {
  api = installFakeApi();
  open(cluster());
});

describe('confirming or rejecting a cluster', () => {
  it('changes the statuses on screen before the answers and sends one request per changed detection', async () => {
    const held = deferred<FakeAnswer>();
    api.answer(patch('b'), () => held.promise);
    api.answer(patch('c'), { json: { status: 'confirmed' } });
    const running = applyClusterStatus(DOC, cluster(), 'confirmed');
    expect(statuses()).toEqual({ a: 'confirmed', b: 'confirmed', c: 'confirmed' });
    held.resolve({ json: { status: 'confirmed' } });
    await expect(running).resolves.toBe('ok');
    expect(api.sent.map((request) => [request.method, request.path, request.body])).toEqual([
      ['PATCH', '/api/documents/doc1/detections/b', { status: 'confirmed' }],
      ['PATCH', '/api/documents/doc1/detections/c', { status: 'confirmed' }],
    ]);
    expect(toasts.success).toHaveBeenCalledOnce();
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('does nothing when every occurrence already has the status', async () => {
    const all = cluster().map((item) => ({ ...item, status: 'rejected' as const }));
    await expect(applyClusterStatus(DOC, all, 'rejected')).resolves.toBe('none');
    expect(api.sent).toEqual([]);
  });

  it('reads the detections back from the backend when a request fails', async () => {
    api.answer(patch('b'), { json: { status: 'confirmed' } });
    api.answer(patch('c'), refused);
    // The backend kept c rejected: that is what the screen must show.
    api.answer(LIST, { json: [{ ...cluster()[0] }, { ...cluster()[1], status: 'confirmed' }, { ...cluster()[2] }] });
    await expect(applyClusterStatus(DOC, cluster(), 'confirmed')).resolves.toBe('failed');
    expect(statuses()).toEqual({ a: 'confirmed', b: 'confirmed', c: 'rejected' });
    expect(api.sentTo(LIST)).toHaveLength(1);
    expect(toasts.error).toHaveBeenCalledOnce();
    expect(toasts.success).not.toHaveBeenCalled();
  });

  it('puts the failed detections back to their previous statuses when the read fails too', async () => {
    api.answer(patch('a'), refused);
    api.answer(patch('b'), { json: { status: 'rejected' } });
    await applyClusterStatus(DOC, cluster(), 'rejected');
    expect(statuses()).toEqual({ a: 'confirmed', b: 'rejected', c: 'rejected' });
  });

  it.each([
    ['another document was opened meanwhile', () => useDocumentStore.setState({ id: 'other' })],
    ['a detection run started meanwhile', () => useDetectionStore.getState()._setDetecting(true)],
  ])('leaves the list alone when %s', async (_name, change) => {
    api.answer(patch('b'), refused);
    api.answer(patch('c'), { json: { status: 'confirmed' } });
    const list = deferred<FakeAnswer>();
    api.answer(LIST, () => list.promise);
    const running = applyClusterStatus(DOC, cluster(), 'confirmed');
    await vi.waitFor(() => expect(api.sentTo(LIST)).toHaveLength(1));
    change();
    const shown = useDetectionStore.getState().detections;
    list.resolve({ json: [] });
    await running;
    expect(useDetectionStore.getState().detections).toBe(shown);
  });
});

describe('a cluster action and the rest of the document', () => {
  it('merges the occurrences the backend confirmed alongside into the same cluster', async () => {
    const elsewhere = detection({ id: 'd', start: 30, end: 34, cluster_id: 'K', status: 'confirmed' });
    api.answer(patch('b'), { json: { id: 'b', status: 'confirmed', propagated: [elsewhere] } });
    api.answer(patch('c'), { json: { id: 'c', status: 'confirmed', propagated: [] } });
    await expect(applyClusterStatus(DOC, cluster(), 'confirmed')).resolves.toBe('ok');
    expect(useDetectionStore.getState().detections.filter((item) => item.cluster_id === 'K').map((item) => item.id)).toEqual(['a', 'b', 'c', 'd']);
  });

  it('is refused while a run streams: nothing is sent and nothing changes', async () => {
    useDetectionStore.setState({ isDetecting: true });
    await expect(applyClusterStatus(DOC, cluster(), 'confirmed')).resolves.toBe('none');
    expect(api.sent).toEqual([]);
    expect(statuses()).toEqual({ a: 'confirmed', b: 'pending', c: 'rejected' });
  });
});
