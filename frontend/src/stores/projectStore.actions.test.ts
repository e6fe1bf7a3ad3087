import { beforeEach, describe, expect, it } from 'vitest';
import type { DocumentSummary, Project } from '../api/records';
import { useAnonymizationStore } from './anonymizationStore';
import { heldAnswer, installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { useDetectionStore } from './detectionStore';
import * as session from './documentSession';
import { useDocumentStore } from './documentStore';
import { useProjectStore } from './projectStore';

const project = (id: string, changes: Partial<Project> = {}): Project => ({
  id,
  name: `Project ${id}`,
  document_count: 0,
  has_mapping: false,
  mapping_destroyed_at: null,
  ...changes,
});

const summary = (id: string): DocumentSummary => ({ id, filename: `${id}.txt`, mime_type: 'text/plain', status: 'uploaded', created_at: '2026-01-01T00:00:00Z' });

let backend: FakeBackend;

/** A document open with detections and a result, so closing it is visible in all three stores. */
function openDocument(id: string) {
  useDocumentStore.setState({ id, status: 'loaded', text: 'text' });
  useDetectionStore.getState()._replaceDetections([
    { id: 'x', start: 0, end: 1, text: 't', pii_type: 'PERSON', confidence: 1, source: 'patterns', status: 'pending' },
  ]);
  useAnonymizationStore.setState({ anonymizedText: 'result' });
}

const openState = () => [useDocumentStore.getState().id, useDetectionStore.getState().detections.length, useAnonymizationStore.getState().anonymizedText];
const CLOSED = [null, 0, null];
const ids = (list: { id: string }[]) => list.map((entry) => entry.id);

beforeEach(() => {
  backend = installFakeBackend();
  useDocumentStore.getState().clearDocument();
  useDetectionStore.getState().clearDetections();
  useAnonymizationStore.getState().clearAnonymization();
  useProjectStore.setState({
    projects: [project('default'), project('a', { has_mapping: true, document_count: 1 }), project('b')],
    currentProject: project('default'),
    hasActiveMapping: false,
    projectDocuments: [summary('d0')],
    isLoadingDocuments: false,
    keyRecoveryNeeded: false,
  });
});

describe('switchProject', () => {
  it.each([
    { name: 'to another project', target: 'a', mapping: true },
    { name: 'to the current one again', target: 'default', mapping: false },
  ])('$name closes the open document and loads the list anew', async ({ target, mapping }) => {
    backend.on(`GET /api/projects/${target}/documents`, jsonAnswer([summary(`${target}-1`)]));
    openDocument('d0');
    const switching = session.switchProject(target);
    expect(useProjectStore.getState()).toMatchObject({ currentProject: { id: target }, hasActiveMapping: mapping, projectDocuments: [] });
    expect(openState()).toEqual(CLOSED);
    await switching;
    expect(ids(useProjectStore.getState().projectDocuments)).toEqual([`${target}-1`]);
  });

  it('does nothing for a project the list does not hold', async () => {
    openDocument('d0');
    await session.switchProject('gone');
    expect([useProjectStore.getState().currentProject?.id, openState()]).toEqual(['default', ['d0', 1, 'result']]);
    expect(backend.sent).toEqual([]);
  });

  it('drops the list of a project switched away from while it loaded', async () => {
    const slow = heldAnswer([summary('a-1')]);
    backend.on('GET /api/projects/a/documents', slow.answer);
    backend.on('GET /api/projects/b/documents', jsonAnswer([summary('b-1')]));
    const first = session.switchProject('a');
    const second = session.switchProject('b');
    slow.release();
    await Promise.all([first, second]);
    expect([useProjectStore.getState().currentProject?.id, ids(useProjectStore.getState().projectDocuments)]).toEqual(['b', ['b-1']]);
  });
});

describe('create, rename and delete', () => {
  it('puts a created project first without making it current', async () => {
    backend.on('POST /api/projects', jsonAnswer(project('new', { name: 'Default Project' })));
    const created = await useProjectStore.getState().createProject('Default Project');
    expect(created.id).toBe('new');
    expect(backend.sent[0].body).toEqual({ name: 'Default Project' });
    expect([ids(useProjectStore.getState().projects), useProjectStore.getState().currentProject?.id]).toEqual([['new', 'default', 'a', 'b'], 'default']);
  });

  it('renames the list entry and the current project, leaving the open document open', async () => {
    useProjectStore.setState({ currentProject: project('a') });
    openDocument('d0');
    backend.on('PATCH /api/projects/a', jsonAnswer(project('a', { name: 'Renamed' })));
    await useProjectStore.getState().renameProject('a', 'Renamed');
    expect(useProjectStore.getState().projects.map((entry) => entry.name)).toEqual(['Project default', 'Renamed', 'Project b']);
    expect([useProjectStore.getState().currentProject?.name, openState()[0]]).toEqual(['Renamed', 'd0']);
  });

  it('deleting the current project makes default current, closes the document and loads the list', async () => {
    useProjectStore.setState({ currentProject: project('a'), hasActiveMapping: true });
    openDocument('d0');
    backend.on('DELETE /api/projects/a', jsonAnswer({ deleted: true }));
    backend.on('GET /api/projects/default/documents', jsonAnswer([summary('def-1')]));
    await session.deleteProject('a');
    expect(useProjectStore.getState()).toMatchObject({ currentProject: { id: 'default' }, hasActiveMapping: false, isLoadingDocuments: false });
    expect([ids(useProjectStore.getState().projects), ids(useProjectStore.getState().projectDocuments), openState()]).toEqual([
      ['default', 'b'],
      ['def-1'],
      CLOSED,
    ]);
  });

  it('deleting the current project without default makes the first remaining one current', async () => {
    useProjectStore.setState({ projects: [project('a'), project('b')], currentProject: project('a') });
    backend.on('DELETE /api/projects/a', jsonAnswer({}));
    backend.on('GET /api/projects/b/documents', jsonAnswer([]));
    await session.deleteProject('a');
    expect(useProjectStore.getState().currentProject?.id).toBe('b');
  });

  it('deleting another project keeps the current one, its list and the open document', async () => {
    openDocument('d0');
    backend.on('DELETE /api/projects/b', jsonAnswer({}));
    await session.deleteProject('b');
    expect([ids(useProjectStore.getState().projects), useProjectStore.getState().currentProject?.id, ids(useProjectStore.getState().projectDocuments), openState()[0]]).toEqual([
      ['default', 'a'],
      'default',
      ['d0'],
      'd0',
    ]);
  });

  it('a failed deletion throws and changes nothing', async () => {
    backend.on('DELETE /api/projects/a', jsonAnswer({ detail: 'busy' }, 500));
    await expect(session.deleteProject('a')).rejects.toMatchObject({ detail: 'busy' });
    expect(ids(useProjectStore.getState().projects)).toEqual(['default', 'a', 'b']);
  });
});

describe('removeDocument', () => {
  beforeEach(() => {
    useProjectStore.setState({ currentProject: project('a', { document_count: 1 }), projectDocuments: [summary('d0'), summary('d1')] });
  });

  it('lowers the count at once and takes the fresh record when it arrives', async () => {
    const fresh = heldAnswer(project('a', { document_count: 7, has_mapping: true }));
    backend.on('DELETE /api/documents/d1', jsonAnswer({}));
    backend.on('GET /api/projects/a', fresh.answer);
    const removing = session.removeDocument('d1');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect([ids(useProjectStore.getState().projectDocuments), useProjectStore.getState().currentProject?.document_count]).toEqual([['d0'], 0]);
    expect(useProjectStore.getState().projects.find((entry) => entry.id === 'a')?.document_count).toBe(0);
    fresh.release();
    await removing;
    expect(useProjectStore.getState()).toMatchObject({ currentProject: { document_count: 7 }, hasActiveMapping: true });
  });

  it('never lowers the count below 0, keeps it when the refresh fails, and closes the removed open document', async () => {
    useProjectStore.setState({ currentProject: project('a', { document_count: 0 }) });
    openDocument('d1');
    backend.on('DELETE /api/documents/d1', jsonAnswer({}));
    await session.removeDocument('d1');
    expect([useProjectStore.getState().currentProject?.document_count, openState()]).toEqual([0, CLOSED]);
  });

  it('leaves another open document open', async () => {
    openDocument('d0');
    backend.on('DELETE /api/documents/d1', jsonAnswer({}));
    backend.on('GET /api/projects/a', jsonAnswer(project('a')));
    await session.removeDocument('d1');
    expect(openState()[0]).toBe('d0');
  });

  it('a failed deletion throws and leaves the list as it was', async () => {
    backend.on('DELETE /api/documents/d1', jsonAnswer({ detail: 'locked' }, 409));
    await expect(session.removeDocument('d1')).rejects.toMatchObject({ detail: 'locked' });
    expect([ids(useProjectStore.getState().projectDocuments), useProjectStore.getState().currentProject?.document_count]).toEqual([['d0', 'd1'], 1]);
  });
});
