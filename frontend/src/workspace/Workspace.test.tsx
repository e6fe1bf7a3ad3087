import { act, fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Project } from '../api/records';
import { TooltipProvider } from '../components/ui/tooltip';
import { i18n } from '../i18n/i18n';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { DocumentArea } from './DocumentArea';
import { Workspace } from './Workspace';

const project: Project = { id: 'p', name: 'P', document_count: 0, has_mapping: false, mapping_destroyed_at: null };
const loadProjectDocuments = vi.fn(async () => 'ok' as const);
const { loadSample, clearDocument } = vi.hoisted(() => ({ loadSample: vi.fn(async () => undefined), clearDocument: vi.fn() }));
vi.mock('../stores/documentSession', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../stores/documentSession')>()),
  loadSample,
  closeDocument: clearDocument,
}));

beforeEach(async () => {
  await i18n.changeLanguage('en');
  loadProjectDocuments.mockClear();
  loadSample.mockClear();
  clearDocument.mockClear();
  useDocumentStore.setState({ id: null, status: 'empty', error: null });
  useProjectStore.setState({ currentProject: project, projectDocuments: [], keyRecoveryNeeded: false, isLoadingDocuments: false, loadProjectDocuments });
});

const renderArea = () => render(<DocumentArea hasCopied={false} />);

describe('DocumentArea', () => {
  it('shows the add-document page under its tour anchor, with the sample for an empty project', () => {
    renderArea();
    const page = screen.getByRole('heading', { name: 'Anonymize a Document' }).closest('[data-tour]');
    expect(page?.getAttribute('data-tour')).toBe('paste-area');
    fireEvent.click(screen.getByRole('button', { name: 'Try a sample document' }));
    expect(loadSample).toHaveBeenCalledWith('en');
  });

  it('loads the German sample when the interface speaks German, and offers none once the project has documents', async () => {
    await i18n.changeLanguage('de');
    const { unmount } = renderArea();
    fireEvent.click(screen.getByRole('button', { name: 'Beispieldokument ausprobieren' }));
    expect(loadSample).toHaveBeenCalledWith('de');
    unmount();
    act(() => useProjectStore.setState({ projectDocuments: [{ id: 'd', filename: null, mime_type: 'text/plain', status: 'uploaded', created_at: '' }] }));
    renderArea();
    expect(screen.queryByRole('button', { name: 'Beispieldokument ausprobieren' })).toBeNull();
  });

  it('shows a failure until it is dismissed', () => {
    useDocumentStore.setState({ status: 'error', error: 'This document no longer exists.' });
    renderArea();
    expect(screen.getByRole('alert').textContent).toContain('This document no longer exists.');
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss' }));
    expect(clearDocument).toHaveBeenCalled();
  });

  it.each([
    { name: 'loading', state: { status: 'loading' as const }, recovery: false, text: 'Extracting text from document...' },
    { name: 'locked data', state: {}, recovery: true, text: 'Your documents are locked, not lost' },
    { name: 'loading beats the locked-data notice', state: { status: 'loading' as const }, recovery: true, text: 'Large or scanned documents can take a few minutes.' },
  ])('$name', ({ state, recovery, text }) => {
    useDocumentStore.setState(state);
    useProjectStore.setState({ keyRecoveryNeeded: recovery });
    renderArea();
    expect(screen.getByText(text)).toBeTruthy();
    expect(screen.queryByRole('heading', { name: 'Anonymize a Document' })).toBeNull();
  });

  it('puts the progress line above an open document', () => {
    useDocumentStore.setState({ id: 'd', status: 'loaded', text: 'Text' });
    renderArea();
    expect(screen.getAllByRole('listitem').map((item) => item.textContent)).toContain('Add');
  });
});

describe('Workspace', () => {
  it('loads the current project documents while nothing is open, and again when the document closes', () => {
    render(<Workspace hasCopied={false} />);
    expect(loadProjectDocuments.mock.calls).toEqual([['p']]);
    act(() => useDocumentStore.setState({ id: 'd', status: 'loading' }));
    act(() => useDocumentStore.setState({ status: 'loaded' }));
    expect(loadProjectDocuments).toHaveBeenCalledTimes(1);
    act(() => useDocumentStore.setState({ id: null, status: 'empty' }));
    expect(loadProjectDocuments).toHaveBeenCalledTimes(2);
  });

  it('shows the document list only while the project has documents', async () => {
    const { rerender } = render(
      <TooltipProvider>
        <Workspace hasCopied={false} />
      </TooltipProvider>,
    );
    expect(screen.queryByText('Documents')).toBeNull();
    act(() => useProjectStore.setState({ projectDocuments: [{ id: 'd', filename: 'a.txt', mime_type: 'text/plain', status: 'uploaded', created_at: new Date().toISOString() }] }));
    rerender(
      <TooltipProvider>
        <Workspace hasCopied={false} />
      </TooltipProvider>,
    );
    expect(await screen.findByText('Documents', {}, { timeout: 15_000 })).toBeTruthy();
    expect(screen.getByText('a.txt')).toBeTruthy();
  });
});
