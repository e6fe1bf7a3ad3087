import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError';
import type { Batch, BatchItem } from '../api/records';
import { deferred } from '../test-support/fakeApi';

// A small in-memory batch backend: the batch record, uploads that name an
// item, and failures queued per call.
const backend = vi.hoisted(() => ({
  batches: new Map<string, { id: string; project_id: string; status: string; items: BatchItem[] }>(),
  failures: new Map<string, unknown[]>(),
  calls: [] as string[],
  holds: new Map<string, Promise<void>>(),
  nextDocument: 1,
}));

async function step(name: string) {
  backend.calls.push(name);
  const hold = backend.holds.get(name);
  if (hold) {
    backend.holds.delete(name);
    await hold;
  }
  const failure = backend.failures.get(name)?.shift();
  if (failure !== undefined) throw failure;
}

const copy = (id: string): Batch => structuredClone(backend.batches.get(id)!) as Batch;

vi.mock('../api/backendApi', () => ({
  api: {
    batches: {
      create: async (body: { project_id: string; items: { filename: string }[] }) => {
        await step('create');
        const id = 'b1';
        backend.batches.set(id, {
          id,
          project_id: body.project_id,
          status: 'running',
          items: body.items.map((item, position) => ({
            id: `i${position}`,
            position,
            filename: item.filename,
            status: 'queued',
            document_id: null,
            error_code: null,
          })),
        });
        return copy(id);
      },
      get: async (id: string) => {
        await step('get');
        return copy(id);
      },
      updateItem: async (batchId: string, itemId: string, body: { status: BatchItem['status']; error_code?: string }) => {
        await step(`item ${itemId} ${body.status}`);
        const item = backend.batches.get(batchId)!.items.find((entry) => entry.id === itemId)!;
        item.status = body.status;
        item.error_code = body.error_code ?? null;
        return copy(batchId);
      },
      update: async (id: string, status: string) => {
        await step(`batch ${status}`);
        backend.batches.get(id)!.status = status;
        return copy(id);
      },
      list: async (filter: { project_id: string; status: string }) => {
        await step('list');
        return {
          batches: [...backend.batches.values()].filter(
            (batch) => batch.project_id === filter.project_id && batch.status === filter.status,
          ),
        };
      },
      remove: async (id: string) => {
        await step('remove');
        backend.batches.delete(id);
        return {};
      },
    },
    documents: {
      upload: async (file: File, _projectId: string, _signal: unknown, options: { batchItemId: string }) => {
        await step(`upload ${file.name}`);
        for (const batch of backend.batches.values()) {
          const item = batch.items.find((entry) => entry.id === options.batchItemId);
          if (item) {
            item.status = 'uploaded';
            item.document_id = `d${backend.nextDocument++}`;
          }
        }
        return {};
      },
    },
  },
}));

const opened = vi.hoisted(() => ({ refuse: new Set<string>() }));
vi.mock('./documentSession', async () => {
  const { useDocumentStore } = await import('./documentStore');
  return {
    loadDocument: async (id: string) => {
      if (!opened.refuse.has(id)) useDocumentStore.setState({ id });
    },
  };
});

vi.mock('../platform/documentFiles', () => ({
  readDocumentFile: async (path: string) => {
    if (path.includes('unreadable')) throw new Error('read_document_file: permission denied');
    return new File(['text'], path.split('/').pop()!);
  },
}));

const { useBatchStore, haltReasonOf, itemErrorCodeOf, isBatchBusy } = await import('./batchStore');
const { useProjectStore } = await import('./projectStore');
const { useDocumentStore } = await import('./documentStore');
type BatchEntry = import('./batchStore').BatchEntry;
type RunOutcome = 'complete' | 'cancelled' | 'error' | 'network';

const entry = (name: string): BatchEntry => ({ kind: 'path', path: `/home/u/${name}`, filename: name, sizeBytes: 10 });
const entries = (...names: string[]) => names.map(entry);

/** A detection runner answering the given outcomes in turn ("complete" once they run out). */
function runner(...outcomes: RunOutcome[]) {
  const ran: string[] = [];
  const run = vi.fn(async (documentId: string) => {
    ran.push(documentId);
    return outcomes.shift() ?? 'complete';
  });
  return Object.assign(run, { ran });
}

const statuses = () => useBatchStore.getState().items.map((item) => item.status);
const stored = () => backend.batches.get('b1');

beforeEach(() => {
  backend.batches.clear();
  backend.failures.clear();
  backend.holds.clear();
  backend.calls = [];
  backend.nextDocument = 1;
  opened.refuse.clear();
  useDocumentStore.setState({ id: null });
  useBatchStore.setState({
    batchId: null,
    projectId: null,
    phase: 'idle',
    items: [],
    currentIndex: null,
    haltReason: null,
    cancelRequested: false,
    resumable: null,
  });
  useProjectStore.setState({ currentProject: null, loadProjectDocuments: vi.fn(async () => 'ok' as const) });
});

function failNext(name: string, failure: unknown) {
  backend.failures.set(name, [...(backend.failures.get(name) ?? []), failure]);
}

function holdNext(name: string) {
  const gate = deferred<void>();
  backend.holds.set(name, gate.promise);
  return gate;
}

const networkFailure = () => new Error('[fetch /api/batches] TypeError: Load failed');

describe('haltReasonOf', () => {
  it.each([
    { name: 'a refused preflight', error: new ApiError(413, 'too large', 'BATCH_PREFLIGHT_FAILED'), reason: 'preflight' },
    { name: 'a locked key', error: new ApiError(423, 'locked', 'KEY_RECOVERY_REQUIRED'), reason: 'key_recovery' },
    { name: 'another API error', error: new ApiError(500, 'boom', 'INTERNAL'), reason: 'unknown' },
    { name: 'an API error without a code', error: new ApiError(502, 'bad gateway'), reason: 'unknown' },
    { name: 'a network failure', error: networkFailure(), reason: 'network' },
  ])('$name halts with $reason', ({ error, reason }) => {
    expect(haltReasonOf(error)).toBe(reason);
  });
});

describe('itemErrorCodeOf', () => {
  it.each([
    { name: 'the API code', error: new ApiError(422, 'x', 'DOCUMENT_EXTRACTION_FAILED'), code: 'DOCUMENT_EXTRACTION_FAILED' },
    { name: 'the status without a code', error: new ApiError(500, 'x'), code: 'HTTP_500' },
    { name: 'a long code cut to 64 characters', error: new ApiError(400, 'x', 'A'.repeat(80)), code: 'A'.repeat(64) },
    { name: 'an unreadable file', error: new Error('permission denied'), code: 'UPLOAD_FAILED' },
    { name: 'a request that never arrived', error: networkFailure(), code: 'UPLOAD_FAILED' },
  ])('$name', ({ error, code }) => {
    expect(itemErrorCodeOf(error)).toBe(code);
  });
});

describe('the batch transitions', () => {
  it('idle -> preflight on start, preflight -> uploading once created, then detecting -> completed', async () => {
    const created = holdNext('create');
    const run = runner();
    const done = useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', run);
    expect(useBatchStore.getState()).toMatchObject({ phase: 'preflight', projectId: 'p1', batchId: null });

    const upload = holdNext('upload a.txt');
    created.resolve();
    await vi.waitFor(() => expect(useBatchStore.getState().phase).toBe('uploading'));
    expect(useBatchStore.getState().currentIndex).toBe(0);
    upload.resolve();
    await done;

    expect(run.ran).toEqual(['d1', 'd2']);
    expect(useBatchStore.getState()).toMatchObject({ phase: 'completed', currentIndex: null });
    expect(statuses()).toEqual(['detected', 'detected']);
    expect(stored()?.status).toBe('completed');
    expect(isBatchBusy()).toBe(false);
  });

  it('uploading -> detecting once all entries are done', async () => {
    const detection = deferred<RunOutcome>();
    const done = useBatchStore.getState().start(entries('a.txt'), 'p1', () => detection.promise);
    await vi.waitFor(() => expect(useBatchStore.getState().phase).toBe('detecting'));
    expect(useBatchStore.getState().currentIndex).toBe(0);
    expect(stored()?.items[0].status).toBe('detecting');
    detection.resolve('complete');
    await done;
  });

  it.each([
    { code: 'BATCH_PREFLIGHT_FAILED', failure: new ApiError(507, 'no room', 'BATCH_PREFLIGHT_FAILED'), reason: 'preflight' },
    { code: 'KEY_RECOVERY_REQUIRED', failure: new ApiError(423, 'locked', 'KEY_RECOVERY_REQUIRED'), reason: 'key_recovery' },
    { code: 'another code', failure: new ApiError(500, 'boom', 'INTERNAL'), reason: 'unknown' },
    { code: 'no answer', failure: networkFailure(), reason: 'network' },
  ])('preflight -> halted when creation is refused ($code)', async ({ failure, reason }) => {
    failNext('create', failure);
    await useBatchStore.getState().start(entries('a.txt'), 'p1', runner());
    expect(useBatchStore.getState()).toMatchObject({ phase: 'halted', haltReason: reason, batchId: null });
    expect(backend.calls).toEqual(['create']);
  });

  it('uploading -> halted (key_recovery) when an upload is refused for the key; nothing more is read', async () => {
    failNext('upload b.txt', new ApiError(423, 'locked', 'KEY_RECOVERY_REQUIRED'));
    const run = runner();
    await useBatchStore.getState().start(entries('a.txt', 'b.txt', 'c.txt'), 'p1', run);
    expect(useBatchStore.getState()).toMatchObject({ phase: 'halted', haltReason: 'key_recovery', currentIndex: null });
    expect(backend.calls).not.toContain('upload c.txt');
    expect(run).not.toHaveBeenCalled();
    expect(stored()?.status).toBe('running');
  });

  it('uploading -> cancelled on a stop: the file in progress finishes, nothing is detected', async () => {
    const upload = holdNext('upload a.txt');
    const run = runner();
    const done = useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', run);
    await vi.waitFor(() => expect(backend.calls).toContain('upload a.txt'));
    useBatchStore.getState().cancel();
    upload.resolve();
    await done;
    expect(backend.calls).not.toContain('upload b.txt');
    expect(run).not.toHaveBeenCalled();
    expect(useBatchStore.getState().phase).toBe('cancelled');
    expect(stored()?.status).toBe('cancelled');
    expect(statuses()).toEqual(['uploaded', 'queued']);
  });

  it('idle -> detecting on resume; never-uploaded items are marked, uploaded ones detected', async () => {
    await useBatchStore.getState().start(entries('a.txt'), 'p1', runner('network'));
    const batch: Batch = {
      ...copy('b1'),
      items: [
        ...copy('b1').items,
        { id: 'i9', position: 1, filename: 'late.txt', status: 'queued', document_id: null, error_code: null },
      ],
    };
    backend.batches.set('b1', structuredClone(batch));
    useBatchStore.setState({ phase: 'idle' });
    const detection = deferred<RunOutcome>();
    const done = useBatchStore.getState().resume(batch, () => detection.promise);
    expect(useBatchStore.getState().phase).toBe('detecting');
    detection.resolve('complete');
    await done;
    expect(stored()?.items.map((item) => [item.status, item.error_code])).toEqual([
      ['detected', null],
      ['failed', 'NOT_UPLOADED_BEFORE_RESTART'],
    ]);
    expect(useBatchStore.getState().phase).toBe('completed');
  });

  it('detecting -> halted (network): the item goes back to uploaded and the batch stays running', async () => {
    const run = runner('complete', 'network');
    await useBatchStore.getState().start(entries('a.txt', 'b.txt', 'c.txt'), 'p1', run);
    expect(useBatchStore.getState()).toMatchObject({ phase: 'halted', haltReason: 'network', currentIndex: null });
    expect(run.ran).toEqual(['d1', 'd2']);
    expect(statuses()).toEqual(['detected', 'uploaded', 'uploaded']);
    expect(stored()?.status).toBe('running');
  });

  it.each([
    {
      name: 'a stop during a run keeps its result and starts no other',
      setup: () => {},
      run: (ids: string[]) => async (id: string) => {
        ids.push(id);
        useBatchStore.getState().cancel();
        return 'complete' as const;
      },
      ran: ['d1'],
      items: ['detected', 'uploaded'],
    },
    {
      name: 'a run cancelled from the viewer puts its item back',
      setup: () => {},
      run: (ids: string[]) => async (id: string) => {
        ids.push(id);
        return 'cancelled' as const;
      },
      ran: ['d1'],
      items: ['uploaded', 'uploaded'],
    },
    {
      name: 'an item whose document does not open',
      setup: () => opened.refuse.add('d1'),
      run: (ids: string[]) => async (id: string) => {
        ids.push(id);
        return 'complete' as const;
      },
      ran: [],
      items: ['uploaded', 'uploaded'],
    },
  ])('detecting -> cancelled: $name', async ({ setup, run, ran, items }) => {
    setup();
    const ids: string[] = [];
    await useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', run(ids));
    expect(ids).toEqual(ran);
    expect(statuses()).toEqual(items);
    expect(useBatchStore.getState().phase).toBe('cancelled');
    expect(stored()?.status).toBe('cancelled');
  });

  it.each(['completed', 'cancelled', 'halted'] as const)('%s -> idle on dismiss, deleting the batch', async (phase) => {
    await useBatchStore.getState().start(entries('a.txt'), 'p1', runner());
    useBatchStore.setState({ phase });
    await useBatchStore.getState().dismiss();
    expect(useBatchStore.getState()).toMatchObject({ phase: 'idle', batchId: null, items: [], haltReason: null });
    expect(backend.batches.size).toBe(0);
  });
});

describe('failures of single files', () => {
  it('an unreadable file and a refused upload fail alone; the rest is detected', async () => {
    failNext('upload c.txt', new ApiError(422, 'no text', 'DOCUMENT_EXTRACTION_FAILED'));
    const run = runner('complete', 'error');
    await useBatchStore.getState().start(entries('unreadable.pdf', 'b.txt', 'c.txt', 'd.txt'), 'p1', run);
    expect(useBatchStore.getState().items.map((item) => [item.status, item.error_code])).toEqual([
      ['failed', 'UPLOAD_FAILED'],
      ['detected', null],
      ['failed', 'DOCUMENT_EXTRACTION_FAILED'],
      ['failed', 'DETECTION_FAILED'],
    ]);
    expect(useBatchStore.getState().phase).toBe('completed');
  });

  it('a failed refresh right after an upload counts as a failed upload', async () => {
    failNext('get', new ApiError(500, 'x'));
    await useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', runner());
    expect(useBatchStore.getState().items.map((item) => item.error_code)).toEqual(['HTTP_500', null]);
  });
});

describe('resuming after a crash', () => {
  it('detects again an item left in detecting, so the batch never completes with it undetected', async () => {
    await useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', runner('network'));
    // The page went away while a.txt was in the model.
    stored()!.items[0].status = 'detecting';
    useBatchStore.setState({ phase: 'idle' });
    const run = runner();
    await useBatchStore.getState().resume(copy('b1'), run);
    expect(run.ran).toEqual(['d1', 'd2']);
    expect(stored()?.items.map((item) => item.status)).toEqual(['detected', 'detected']);
    expect(stored()?.status).toBe('completed');
  });
});

describe('a failure in the detection phase', () => {
  it.each([
    { name: 'the refresh at its start', call: 'get', skip: 2 },
    { name: 'an item update', call: 'item i0 detected', skip: 0 },
  ])('($name) halts as unknown, frees the page and leaves the batch running', async ({ call, skip }) => {
    // The refreshes after each upload come first and succeed.
    backend.failures.set(call, [...Array(skip).fill(undefined), new ApiError(500, 'x')]);
    await useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', runner());
    expect(useBatchStore.getState()).toMatchObject({ phase: 'halted', haltReason: 'unknown', currentIndex: null });
    expect(isBatchBusy()).toBe(false);
    expect(stored()?.status).toBe('running');

    // The page can start another batch, and a later load offers this one again.
    await useBatchStore.getState().dismiss();
    expect(useBatchStore.getState().phase).toBe('idle');
  });

  it('a failure while marking never-uploaded items on resume halts as unknown too', async () => {
    await useBatchStore.getState().start(entries('a.txt'), 'p1', runner('network'));
    useBatchStore.setState({ phase: 'idle' });
    const batch = copy('b1');
    batch.items.push({ id: 'i5', position: 1, filename: 'x.txt', status: 'queued', document_id: null, error_code: null });
    backend.batches.set('b1', structuredClone(batch));
    failNext('item i5 failed', networkFailure());
    await useBatchStore.getState().resume(batch, runner());
    expect(useBatchStore.getState()).toMatchObject({ phase: 'halted', haltReason: 'unknown' });
    expect(isBatchBusy()).toBe(false);
  });
});

describe('busy flag', () => {
  it('admits one batch at a time; cancel works only while busy; dismiss waits unless halted', async () => {
    useBatchStore.getState().cancel();
    expect(useBatchStore.getState().cancelRequested).toBe(false);

    const created = holdNext('create');
    const first = useBatchStore.getState().start(entries('a.txt'), 'p1', runner());
    await useBatchStore.getState().start(entries('b.txt'), 'p1', runner());
    await useBatchStore.getState().dismiss();
    await useBatchStore.getState().checkResumable('p1');
    expect(backend.calls).toEqual(['create']);
    expect(useBatchStore.getState().phase).toBe('preflight');
    created.resolve();
    await first;
    expect(useBatchStore.getState().phase).toBe('completed');
  });

  it('an empty pick starts nothing', async () => {
    await useBatchStore.getState().start([], 'p1', runner());
    expect(useBatchStore.getState().phase).toBe('idle');
    expect(backend.calls).toEqual([]);
  });
});

describe('checkResumable and discarding', () => {
  it('offers the running batch of the project, and nothing once it was discarded', async () => {
    await useBatchStore.getState().start(entries('a.txt', 'b.txt'), 'p1', runner('network'));
    useBatchStore.setState({ phase: 'idle' });
    await useBatchStore.getState().checkResumable('other');
    expect(useBatchStore.getState().resumable).toBeNull();
    await useBatchStore.getState().checkResumable('p1');
    const resumable = useBatchStore.getState().resumable!;
    expect(resumable.id).toBe('b1');

    await useBatchStore.getState().discardResumable(resumable);
    expect(useBatchStore.getState()).toMatchObject({ phase: 'idle', resumable: null });
    await useBatchStore.getState().checkResumable('p1');
    expect(useBatchStore.getState().resumable).toBeNull();
  });

  it('a failed look-up leaves nothing offered', async () => {
    useBatchStore.setState({ resumable: { id: 'old', project_id: 'p1', status: 'running', items: [] } });
    failNext('list', networkFailure());
    await useBatchStore.getState().checkResumable('p1');
    expect(useBatchStore.getState().resumable).toBeNull();
  });
});
