import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { DocumentSummary } from '../api/records';
import { TooltipProvider } from '../components/ui/tooltip';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { DocumentListSidebar } from './DocumentListSidebar';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn() }));
vi.mock('sonner', () => ({ toast: { ...toasts, info: vi.fn() } }));

const summary = (id: string, changes: Partial<DocumentSummary> = {}): DocumentSummary => ({
  id,
  filename: `${id}.pdf`,
  mime_type: 'application/pdf',
  status: 'detected',
  created_at: new Date().toISOString(),
  ...changes,
});

let backend: FakeBackend;
const { loadDocument } = vi.hoisted(() => ({ loadDocument: vi.fn(async () => undefined) }));
vi.mock('../stores/documentSession', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../stores/documentSession')>()),
  loadDocument,
}));

beforeEach(() => {
  backend = installFakeBackend();
  toasts.success.mockReset();
  toasts.error.mockReset();
  loadDocument.mockClear();
  useDocumentStore.setState({ id: null, status: 'empty' });
  useProjectStore.setState({
    currentProject: { id: 'p', name: 'P', document_count: 3, has_mapping: false, mapping_destroyed_at: null },
    projects: [],
    isLoadingDocuments: false,
    projectDocuments: [
      summary('letter'),
      summary('pasted', { filename: 'pasted-text.txt', mime_type: 'text/plain' }),
      summary('old', { filename: null, status: 'purged' }),
    ],
  });
});

function renderSidebar() {
  render(
    <TooltipProvider>
      <DocumentListSidebar />
    </TooltipProvider>,
  );
}

const row = (name: string) => screen.getAllByRole('button').find((button) => button.getAttribute('tabindex') === '0' && button.textContent?.startsWith(name)) as HTMLElement;
const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

describe('DocumentListSidebar', () => {
  it('names pasted and unnamed documents "Pasted text" and shows "Purged" for a purged one', () => {
    renderSidebar();
    const rows = screen.getAllByRole('button').filter((button) => button.getAttribute('tabindex') === '0');
    expect(rows.map((entry) => entry.querySelector('span[title]')?.getAttribute('title'))).toEqual(['letter.pdf', 'Pasted text', 'Pasted text']);
    expect(within(rows[2]).getByText('Purged')).toBeTruthy();
    expect(within(rows[2]).queryByRole('button', { name: 'Purge originals' })).toBeNull();
  });

  it('opens a row by click or Enter, but never a purged one', async () => {
    renderSidebar();
    fireEvent.click(row('letter'));
    fireEvent.keyDown(row('Pasted'), { key: 'Enter' });
    const purged = screen.getAllByRole('button').filter((button) => button.getAttribute('aria-disabled') === 'true')[0];
    fireEvent.click(purged);
    fireEvent.keyDown(purged, { key: 'Enter' });
    await settle();
    expect(loadDocument.mock.calls).toEqual([['letter'], ['pasted']]);
  });

  it('deletes after the question, names the document in it, and closes the dialog', async () => {
    backend.on('DELETE /api/documents/pasted', jsonAnswer({}));
    backend.on('GET /api/projects/p', jsonAnswer({ id: 'p', name: 'P', document_count: 2, has_mapping: false, mapping_destroyed_at: null }));
    renderSidebar();
    fireEvent.click(within(row('Pasted')).getByRole('button', { name: 'Delete' }));
    expect(loadDocument).not.toHaveBeenCalled();
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText('Are you sure you want to delete "Pasted text"? This cannot be undone.')).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await settle();
    expect(toasts.success).toHaveBeenCalledWith('Document deleted');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(useProjectStore.getState().projectDocuments.map((entry) => entry.id)).toEqual(['letter', 'old']);
  });

  it('tells a failed deletion and keeps the row', async () => {
    backend.on('DELETE /api/documents/letter', jsonAnswer({ detail: 'no' }, 500));
    renderSidebar();
    fireEvent.click(within(row('letter')).getByRole('button', { name: 'Delete' }));
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await settle();
    expect(toasts.error).toHaveBeenCalledWith('Failed to delete document');
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(useProjectStore.getState().projectDocuments).toHaveLength(3);
  });

  it('purges without the mapping, reloads the list and closes the purged open document', async () => {
    useDocumentStore.setState({ id: 'letter', status: 'loaded' });
    backend.on('POST /api/documents/letter/purge', jsonAnswer({}));
    backend.on('GET /api/projects/p/documents', jsonAnswer([summary('letter', { status: 'purged' })]));
    renderSidebar();
    fireEvent.click(within(row('letter')).getByRole('button', { name: 'Purge originals' }));
    const dialog = screen.getByRole('dialog');
    expect(within(dialog).getByText(/^Remove the original text of "letter.pdf" but keep/)).toBeTruthy();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Purge' }));
    await settle();
    expect(backend.sentTo('POST /api/documents/letter/purge')[0].body).toEqual({ purge_mapping: false });
    expect([useDocumentStore.getState().id, useProjectStore.getState().projectDocuments[0].status]).toEqual([null, 'purged']);
    expect(toasts.success).toHaveBeenCalledWith('Originals purged');
  });

  it.each([
    {
      name: 'a delete hands it to the row that took the document\'s place',
      document: 'Pasted',
      opener: 'Delete',
      confirm: 'Delete',
      setUp: () => {
        backend.on('DELETE /api/documents/pasted', jsonAnswer({}));
        backend.on('GET /api/projects/p', jsonAnswer({ id: 'p', name: 'P', document_count: 2, has_mapping: false, mapping_destroyed_at: null }));
      },
      expected: () => screen.getAllByRole('button').find((button) => button.getAttribute('data-document-id') === 'old'),
    },
    {
      name: 'a purge hands it to the purged row',
      document: 'letter',
      opener: 'Purge originals',
      confirm: 'Purge',
      setUp: () => {
        backend.on('POST /api/documents/letter/purge', jsonAnswer({}));
        backend.on('GET /api/projects/p/documents', jsonAnswer([summary('letter', { status: 'purged' })]));
      },
      expected: () => row('letter'),
    },
    {
      name: 'a cancelled question gives it back to its button',
      document: 'letter',
      opener: 'Delete',
      confirm: 'Cancel',
      setUp: () => {},
      expected: () => within(row('letter')).getByRole('button', { name: 'Delete' }),
    },
  ])('the focus after the dialog: $name', async ({ document: name, opener, confirm, setUp, expected }) => {
    setUp();
    renderSidebar();
    const button = within(row(name)).getByRole('button', { name: opener });
    button.focus();
    fireEvent.click(button);
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: confirm }));
    await settle();
    expect(screen.queryByRole('dialog')).toBeNull();
    await waitFor(() => expect(document.activeElement).toBe(expected()));
  });
});
