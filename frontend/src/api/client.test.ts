import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../test-support/fakeHost';

// A fresh module graph per test: the identity is module state of the bridge.
async function loadClient() {
  vi.resetModules();
  const client = await import('./backendApi');
  const errors = await import('./apiError');
  const requests = await import('./request');
  const identity = await import('../platform/backendIdentity');
  return { ...client, ...errors, ...requests, ...identity };
}

interface SentRequest {
  url: string;
  method: string;
  headers: Headers;
  body: unknown;
}

let sent: SentRequest[];
let answer: () => Response | Promise<Response>;

beforeEach(() => {
  sent = [];
  answer = () => new Response('{}', { status: 200, headers: { 'Content-Type': 'application/json' } });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit = {}) => {
      sent.push({ url, method: init.method ?? 'GET', headers: new Headers(init.headers), body: init.body });
      return answer();
    }),
  );
});

describe('identity headers', () => {
  const cases = [
    { name: 'both values known', token: 'tok', identity: 'launch', headers: { token: 'tok', launch: 'launch' } },
    { name: 'only the token known', token: 'tok', identity: '', headers: { token: null, launch: null } },
    { name: 'only the identity known', token: null, identity: 'launch', headers: { token: null, launch: null } },
  ];

  it.each(cases)('with $name', async ({ token, identity, headers }) => {
    installFakeHost({ get_api_token: token, get_launch_identity: identity });
    const { api, establishBackendIdentity } = await loadClient();
    await establishBackendIdentity();
    await api.settings.get();
    expect(sent[0].headers.get('X-Veskor-Token')).toBe(headers.token);
    expect(sent[0].headers.get('X-Veskor-Launch-Id')).toBe(headers.launch);
  });

  it('are left off when the host refuses the identity', async () => {
    installFakeHost({ get_api_token: () => { throw 'unmanaged webview origin'; }, get_launch_identity: 'launch' });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { api, establishBackendIdentity } = await loadClient();
    await establishBackendIdentity();
    await api.projects.list();
    expect(sent[0].headers.has('X-Veskor-Token')).toBe(false);
    expect(sent[0].headers.has('X-Veskor-Launch-Id')).toBe(false);
    expect(errors).toHaveBeenCalledWith('[platform] Failed to establish the managed backend identity:', expect.anything());
  });

  it('are never asked for in browser mode', async () => {
    const { api, establishBackendIdentity } = await loadClient();
    await establishBackendIdentity();
    await api.health.check();
    expect([...sent[0].headers.keys()]).toEqual(['content-type']);
  });
});

describe('JSON requests', () => {
  it('send the JSON content type on a GET without a body, and let the caller replace a header', async () => {
    const { request } = await loadClient();
    await request('/settings');
    await request('/settings', { headers: { 'content-type': 'text/plain' } });
    expect(sent.map((request) => request.headers.get('Content-Type'))).toEqual(['application/json', 'text/plain']);
    expect(sent[0].body).toBeNull();
  });

  it('answer the parsed body', async () => {
    answer = () => new Response('[{"id":"default"}]', { status: 200 });
    const { api } = await loadClient();
    await expect(api.projects.list()).resolves.toEqual([{ id: 'default' }]);
  });

  it('turn a failure to reach the server into a "[fetch " error naming the URL and the failure', async () => {
    answer = () => Promise.reject(new TypeError('Load failed'));
    const { api, ApiError } = await loadClient();
    const error = await api.settings.get().catch((failure: unknown) => failure);
    expect(error).not.toBeInstanceOf(ApiError);
    expect((error as Error).message).toBe('[fetch /api/settings] TypeError: Load failed');
  });

  it('pass an aborted request on unchanged', async () => {
    const abort = new DOMException('The operation was aborted.', 'AbortError');
    answer = () => Promise.reject(abort);
    const { api } = await loadClient();
    await expect(api.projects.list(new AbortController().signal)).rejects.toBe(abort);
  });

  it('turn a refusal into an ApiError', async () => {
    answer = () => new Response('{"detail":"gone","error_code":"DOCUMENT_NOT_FOUND"}', { status: 404 });
    const { api, ApiError } = await loadClient();
    const error = await api.documents.get('d1').catch((failure: unknown) => failure);
    expect(error).toBeInstanceOf(ApiError);
    expect(error).toMatchObject({ status: 404, detail: 'gone', code: 'DOCUMENT_NOT_FOUND' });
  });
});

describe('downloads and uploads', () => {
  it('a download passes a network failure on unchanged and uses its fallback on refusal', async () => {
    const failure = new TypeError('Load failed');
    answer = () => Promise.reject(failure);
    const { api } = await loadClient();
    await expect(api.rules.exportCsv('en')).rejects.toBe(failure);
    answer = () => new Response('<html></html>', { status: 500 });
    await expect(api.rules.exportCsv('en')).rejects.toMatchObject({ detail: 'Rules export failed' });
  });

  it('an upload sends the file as a fresh multipart part without a content type of its own', async () => {
    const { api } = await loadClient();
    await api.documents.upload(new File(['abc'], 'a.bin'), 'p1', undefined, { batchItemId: 'b7' });
    const form = sent[0].body as FormData;
    expect(sent[0].headers.has('Content-Type')).toBe(false);
    const file = form.get('file') as File;
    expect([file.name, file.type, await file.text()]).toEqual(['a.bin', 'application/octet-stream', 'abc']);
    expect([form.get('project_id'), form.get('batch_item_id')]).toEqual(['p1', 'b7']);
  });

  it('an upload rewrites a network failure, the rules import does not', async () => {
    const failure = new TypeError('Load failed');
    answer = () => Promise.reject(failure);
    const { api } = await loadClient();
    await expect(api.documents.upload(new File(['x'], 'x.txt'))).rejects.toThrow('[fetch /api/documents/upload] TypeError: Load failed');
    await expect(api.rules.importCsv(new File(['x'], 'rules'))).rejects.toBe(failure);
    expect((sent[1].body as FormData).get('file')).toMatchObject({ type: 'text/csv' });
  });

  it('cancelling a run the backend no longer knows succeeds', async () => {
    const { api } = await loadClient();
    answer = () => new Response('{"detail":"no such run"}', { status: 404 });
    await expect(api.detection.cancelRun('d1', 'r1')).resolves.toBeUndefined();
    answer = () => new Response('{}', { status: 500 });
    await expect(api.detection.cancelRun('d1', 'r1')).rejects.toMatchObject({ detail: 'Failed to cancel detection' });
    expect(JSON.parse(sent[0].body as string)).toEqual({ run_id: 'r1' });
  });
});

describe('request paths', () => {
  const encoded = [
    { id: 'abc-123', path: '/api/documents/abc-123' },
    { id: 'a/b', path: '/api/documents/a%2Fb' },
    { id: '../settings', path: '/api/documents/..%2Fsettings' },
    { id: 'x?force=true#top', path: '/api/documents/x%3Fforce%3Dtrue%23top' },
    { id: '50% off', path: '/api/documents/50%25%20off' },
    { id: 'Müller', path: '/api/documents/M%C3%BCller' },
  ];
  it.each(encoded)('put the identifier $id into one path segment', async ({ id, path }) => {
    const { api } = await loadClient();
    await api.documents.get(id);
    expect(sent[0].url).toBe(path);
  });

  it.each(['', '.', '..'])('refuse the identifier %j, which no encoding keeps in its segment', async (id) => {
    const { api } = await loadClient();
    await expect(api.detection.update('doc', id, { status: 'confirmed' })).rejects.toThrow(TypeError);
    expect(sent).toEqual([]);
  });

  it('encode every identifier of a path', async () => {
    const { api } = await loadClient();
    await api.batches.updateItem('b/1', 'i#2', { status: 'done' });
    expect([sent[0].url, sent[0].method]).toEqual(['/api/batches/b%2F1/items/i%232', 'PATCH']);
  });

  const queries: { name: string; call: (client: Awaited<ReturnType<typeof loadClient>>) => Promise<unknown>; url: string }[] = [
    { name: 'the processing log without filters', call: ({ api }) => api.processingLog.list(), url: '/api/processing-log?limit=50&offset=0' },
    {
      name: 'the processing log with some filters',
      call: ({ api }) => api.processingLog.list({ projectId: 'p 1', operation: '', dateTo: '2024-01-31' }, 10, 20),
      url: '/api/processing-log?project_id=p+1&date_to=2024-01-31&limit=10&offset=20',
    },
    {
      name: 'the processing log export',
      call: ({ api }) => api.processingLog.export('csv', 'de', { operation: 'document_created' }),
      url: '/api/processing-log/export?operation=document_created&format=csv&lang=de',
    },
    { name: 'the batch list without a filter', call: ({ api }) => api.batches.list(), url: '/api/batches' },
    { name: 'the batch list by status', call: ({ api }) => api.batches.list({ status: 'running' }), url: '/api/batches?status=running' },
    {
      name: 'the document export',
      call: ({ api }) => api.anonymization.exportDocument('d1', 'pdf'),
      url: '/api/documents/d1/export?format=pdf&confirm_unverified=false',
    },
    {
      name: 'the mapping export',
      call: ({ api }) => api.projects.exportMapping('p1', 'csv', 'en'),
      url: '/api/projects/p1/mapping/export?format=csv&lang=en',
    },
  ];
  it.each(queries)('build the query of $name', async ({ call, url }) => {
    const client = await loadClient();
    await call(client);
    expect(sent[0].url).toBe(url);
  });
});

describe('anonymize body', () => {
  const cases = [
    { args: [undefined, undefined, undefined], body: {} },
    { args: [['PERSON'], 0.7, []], body: { enabled_types: ['PERSON'], confidence_threshold: 0.7 } },
    { args: [null, 0, ['ACME']], body: { confidence_threshold: 0, disabled_labels: ['ACME'] } },
  ] as const;
  it.each(cases)('sends only the given filters: %j', async ({ args, body }) => {
    const { api } = await loadClient();
    await api.anonymization.anonymize('d1', ...(args as unknown as [string[], number, string[]]));
    expect(JSON.parse(sent[0].body as string)).toEqual(body);
  });
});
