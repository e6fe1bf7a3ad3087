import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Project } from '../api/records';
import { chooseCurrentProject } from './projectStore';

const project = (id: string, changes: Partial<Project> = {}): Project => ({
  id,
  name: id,
  document_count: 0,
  has_mapping: false,
  mapping_destroyed_at: null,
  ...changes,
});

describe('chooseCurrentProject', () => {
  const cases = [
    { name: 'the previous one while listed', list: ['a', 'default', 'b'], previous: 'b', chosen: 'b' },
    { name: 'default when the previous one is gone', list: ['a', 'default'], previous: 'gone', chosen: 'default' },
    { name: 'default on a first load', list: ['a', 'default'], previous: null, chosen: 'default' },
    { name: 'the first one without default', list: ['a', 'b'], previous: 'gone', chosen: 'a' },
    { name: 'none for an empty list', list: [], previous: 'a', chosen: null },
  ];
  it.each(cases)('$name', ({ list, previous, chosen }) => {
    expect(chooseCurrentProject(list.map((id) => project(id)), previous)?.id ?? null).toBe(chosen);
  });
});

type Answer = () => Promise<Response>;
let answers: Map<string, Answer[]>;
let sent: string[];

const json = (body: unknown, status = 200): Answer => async () => new Response(JSON.stringify(body), { status });

async function loadStore() {
  vi.resetModules();
  return (await import('./projectStore')).useProjectStore;
}

beforeEach(() => {
  answers = new Map();
  sent = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string, init: RequestInit = {}) => {
      sent.push(url);
      const queue = answers.get(url) ?? [];
      const answer = queue.shift();
      if (!answer) return Promise.reject(new TypeError('Load failed'));
      // An aborted request fails as the platform's fetch does.
      return new Promise<Response>((resolve, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        void answer().then(resolve);
      });
    }),
  );
});

describe('loadProjects', () => {
  it('chooses the current project, takes its mapping flag and loads its documents', async () => {
    answers.set('/api/projects', [json([project('a'), project('default', { has_mapping: true })])]);
    answers.set('/api/projects/default/documents', [json([{ id: 'd1', filename: null, mime_type: 'text/plain', status: 'uploaded', created_at: '' }])]);
    const store = await loadStore();
    await expect(store.getState().loadProjects()).resolves.toBe('ok');
    expect(store.getState()).toMatchObject({
      currentProject: { id: 'default' },
      hasActiveMapping: true,
      initialLoadSucceeded: true,
      keyRecoveryNeeded: false,
      isLoadingDocuments: false,
      projectDocuments: [{ id: 'd1' }],
    });
  });

  it('marks key recovery on a refusal that asks for it, and clears it with the next good load', async () => {
    answers.set('/api/projects', [json({ detail: 'key missing', error_code: 'KEY_RECOVERY_REQUIRED' }, 409), json([])]);
    const store = await loadStore();
    await expect(store.getState().loadProjects()).resolves.toBe('error');
    expect(store.getState()).toMatchObject({ keyRecoveryNeeded: true, initialLoadSucceeded: false });
    await store.getState().loadProjects();
    expect(store.getState()).toMatchObject({ keyRecoveryNeeded: false, initialLoadSucceeded: true, currentProject: null });
  });

  it('keeps the list as it was after another failure', async () => {
    answers.set('/api/projects', [json([project('default')]), json({ detail: 'boom' }, 500)]);
    answers.set('/api/projects/default/documents', [json([])]);
    const store = await loadStore();
    await store.getState().loadProjects();
    await expect(store.getState().loadProjects()).resolves.toBe('error');
    expect(store.getState()).toMatchObject({ projects: [{ id: 'default' }], keyRecoveryNeeded: false });
  });

  it('drops the answer of a load a newer one superseded', async () => {
    let releaseFirst: () => void = () => undefined;
    answers.set('/api/projects', [
      () => new Promise((resolve) => (releaseFirst = () => resolve(new Response(JSON.stringify([project('old')]))))),
      json([project('new')]),
    ]);
    answers.set('/api/projects/new/documents', [json([])]);
    const store = await loadStore();
    const first = store.getState().loadProjects();
    const second = store.getState().loadProjects();
    releaseFirst();
    expect(await Promise.all([first, second])).toEqual(['stale', 'ok']);
    expect(store.getState().projects.map((p) => p.id)).toEqual(['new']);
  });
});

describe('loadProjectDocuments', () => {
  it('drops a list that arrives after the current project changed', async () => {
    answers.set('/api/projects/a/documents', [json([{ id: 'late' }])]);
    const store = await loadStore();
    store.setState({ currentProject: project('a') });
    const loading = store.getState().loadProjectDocuments('a');
    store.setState({ currentProject: project('b') });
    await expect(loading).resolves.toBe('stale');
    expect(store.getState().projectDocuments).toEqual([]);
  });

  it('ends the loading state and marks key recovery on a refusal that asks for it', async () => {
    answers.set('/api/projects/a/documents', [json({ error_code: 'KEY_RECOVERY_REQUIRED' }, 409)]);
    const store = await loadStore();
    store.setState({ currentProject: project('a') });
    await expect(store.getState().loadProjectDocuments('a')).resolves.toBe('error');
    expect(store.getState()).toMatchObject({ isLoadingDocuments: false, keyRecoveryNeeded: true });
  });

  it('puts the project id into its own path segment', async () => {
    const store = await loadStore();
    store.setState({ currentProject: project('a/b') });
    await store.getState().loadProjectDocuments('a/b');
    expect(sent).toEqual(['/api/projects/a%2Fb/documents']);
  });
});
