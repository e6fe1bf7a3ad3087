import { act, fireEvent, render, screen, within } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Project } from '../api/records';
import { TooltipProvider } from '../components/ui/tooltip';
import { setActiveRun } from '../detectionRun/activeRun';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { ProjectSwitcher } from './ProjectSwitcher';

const toasts = vi.hoisted(() => ({ success: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries({ ...toasts, info: vi.fn(), error: vi.fn() })) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const project = (id: string, changes: Partial<Project> = {}): Project => ({
  id,
  name: `Project ${id}`,
  document_count: 0,
  has_mapping: false,
  mapping_destroyed_at: null,
  ...changes,
});

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend();
  toasts.success.mockReset();
  setActiveRun(null);
  useDocumentStore.getState().clearDocument();
  useProjectStore.setState({ projects: [project('default')], currentProject: project('default'), projectDocuments: [] });
});

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

function renderSwitcher() {
  render(
    <TooltipProvider>
      <ProjectSwitcher />
    </TooltipProvider>,
  );
}

async function openMenu(name: RegExp = /Project a|—/) {
  const trigger = screen.getByRole('button', { name });
  fireEvent.keyDown(trigger, { key: 'Enter' });
  await settle();
  return screen.getByRole('menu');
}

describe('ProjectSwitcher with one project', () => {
  it('is a single button that creates "Default Project" and makes it current', async () => {
    backend.on('POST /api/projects', jsonAnswer(project('new', { name: 'Default Project' })));
    backend.on('GET /api/projects/new/documents', jsonAnswer([]));
    useDocumentStore.setState({ id: 'open', status: 'loaded' });
    renderSwitcher();
    expect(screen.getAllByRole('button').map((button) => button.textContent)).toEqual(['New Project']);
    fireEvent.click(screen.getByRole('button', { name: 'New Project' }));
    await settle();
    expect(backend.sentTo('POST /api/projects')[0].body).toEqual({ name: 'Default Project' });
    expect([useProjectStore.getState().currentProject?.id, useDocumentStore.getState().id]).toEqual(['new', null]);
    expect(toasts.success).toHaveBeenCalledWith('Project created');
  });

  it('creates nothing while a detection runs and the user keeps it', async () => {
    setActiveRun({ controller: new AbortController(), documentId: 'running', runId: null });
    vi.stubGlobal('confirm', () => false);
    renderSwitcher();
    fireEvent.click(screen.getByRole('button', { name: 'New Project' }));
    await settle();
    expect(backend.sent).toEqual([]);
  });
});

describe('ProjectSwitcher with several projects', () => {
  beforeEach(() => {
    useProjectStore.setState({
      projects: [project('default'), project('a', { document_count: 1 })],
      currentProject: project('a', { document_count: 1 }),
    });
    backend.on('GET /api/projects', jsonAnswer([project('default'), project('a', { document_count: 1 })]));
    backend.on('GET /api/projects/a/documents', jsonAnswer([]));
    backend.on('GET /api/projects/default/documents', jsonAnswer([]));
  });

  it('reloads the list on opening and offers rename and delete only beside projects other than default', async () => {
    renderSwitcher();
    const menu = await openMenu();
    expect(backend.sentTo('GET /api/projects')).toHaveLength(1);
    const items = within(menu).getAllByRole('menuitem');
    expect(items.map((item) => item.textContent)).toEqual(['Project default0 documents', 'Project a1 document', 'New Project']);
    expect(within(items[0]).queryAllByRole('button')).toEqual([]);
    expect(within(items[1]).getAllByRole('button').map((button) => button.getAttribute('aria-label'))).toEqual(['Rename', 'Delete']);
  });

  it('marks the current project, numbers a new one after the names taken, and names the document count before a deletion', async () => {
    useProjectStore.setState({
      projects: [project('default', { name: 'Default Project' }), project('a', { name: 'Default Project 2', document_count: 1 })],
      currentProject: project('a', { name: 'Default Project 2', document_count: 1 }),
    });
    backend.on('GET /api/projects', jsonAnswer([project('default', { name: 'Default Project' }), project('a', { name: 'Default Project 2', document_count: 1 })]));
    backend.on('POST /api/projects', jsonAnswer(project('b', { name: 'Default Project 3' })));
    backend.on('GET /api/projects/b/documents', jsonAnswer([]));
    renderSwitcher();
    let menu = await openMenu(/Default Project 2/);
    const items = within(menu).getAllByRole('menuitem');
    expect(items.map((item) => item.getAttribute('aria-current'))).toEqual([null, 'true', null]);

    fireEvent.click(within(items[1]).getByRole('button', { name: 'Delete' }));
    await settle();
    expect(within(screen.getByRole('dialog')).getByText('Default Project 2 · 1 document')).toBeTruthy();
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Cancel' }));
    await settle();

    menu = await openMenu(/Default Project 2/);
    fireEvent.click(within(menu).getByRole('menuitem', { name: 'New Project' }));
    await settle();
    expect(backend.sentTo('POST /api/projects')[0].body).toEqual({ name: 'Default Project 3' });
  });

  it('choosing the current project again closes the open document and reloads its list', async () => {
    useDocumentStore.setState({ id: 'open', status: 'loaded' });
    renderSwitcher();
    const menu = await openMenu();
    fireEvent.click(within(menu).getAllByRole('menuitem')[1]);
    await settle();
    expect(useDocumentStore.getState().id).toBeNull();
    expect(backend.sentTo('GET /api/projects/a/documents').length).toBeGreaterThan(0);
  });

  it('renames to the trimmed text, and blank text cannot be submitted', async () => {
    backend.on('PATCH /api/projects/a', jsonAnswer(project('a', { name: 'Matter 7' })));
    renderSwitcher();
    const menu = await openMenu();
    fireEvent.click(within(within(menu).getAllByRole('menuitem')[1]).getByRole('button', { name: 'Rename' }));
    await settle();
    const dialog = screen.getByRole('dialog');
    const input = within(dialog).getByPlaceholderText('Project name') as HTMLInputElement;
    expect([input.value, document.activeElement === input]).toEqual(['Project a', true]);
    fireEvent.change(input, { target: { value: '   ' } });
    expect((within(dialog).getByRole('button', { name: 'Rename' }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.keyDown(input, { key: 'Enter' });
    await settle();
    expect(backend.sentTo('PATCH /api/projects/a')).toEqual([]);
    fireEvent.change(input, { target: { value: '  Matter 7 ' } });
    fireEvent.keyDown(input, { key: 'Enter' });
    await settle();
    expect(backend.sentTo('PATCH /api/projects/a')[0].body).toEqual({ name: 'Matter 7' });
    expect([useProjectStore.getState().currentProject?.name, screen.queryByRole('dialog')]).toEqual(['Matter 7', null]);
    expect(toasts.success).toHaveBeenCalledWith('Project renamed');
  });

  // In the web view the closing menu gives the focus back to its trigger only after the
  // dialog opened; typed keys must still reach the dialog.
  it.each([
    ['Rename', (dialog: HTMLElement) => within(dialog).getByPlaceholderText('Project name')],
    ['Delete', (dialog: HTMLElement) => within(dialog).getByRole('button', { name: 'Cancel' })],
  ])('keeps the focus in the %s dialog when the closing menu refocuses its trigger late', async (button, focused) => {
    renderSwitcher();
    const trigger = screen.getByRole('button', { name: /Project a/ });
    const menu = await openMenu();
    fireEvent.click(within(within(menu).getAllByRole('menuitem')[1]).getByRole('button', { name: button }));
    await settle();
    await settle();
    const dialog = screen.getByRole('dialog');
    trigger.focus();
    expect(document.activeElement).toBe(focused(dialog));
  });

  it('deletes after naming the project in the question', async () => {
    backend.on('DELETE /api/projects/a', jsonAnswer({}));
    renderSwitcher();
    const menu = await openMenu();
    fireEvent.click(within(within(menu).getAllByRole('menuitem')[1]).getByRole('button', { name: 'Delete' }));
    await settle();
    const dialog = screen.getByRole('dialog');
    expect(
      within(dialog).getByText('Are you sure you want to delete "Project a"? All documents and mappings in this project will be permanently lost.'),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await settle();
    expect([useProjectStore.getState().currentProject?.id, screen.queryByRole('dialog')]).toEqual(['default', null]);
    expect(toasts.success).toHaveBeenCalledWith('Project deleted');
  });
});
