import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { Batch, BatchItem } from '../api/records';
import { useBatchStore } from '../stores/batchStore';
import { useDocumentStore } from '../stores/documentStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { BatchPanel } from './BatchPanel';

const { loadDocument } = vi.hoisted(() => ({ loadDocument: vi.fn(async () => undefined) }));
vi.mock('../stores/documentSession', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../stores/documentSession')>()),
  loadDocument,
}));

const item = (position: number, status: BatchItem['status'], error_code: string | null = null): BatchItem => ({
  id: `i${position}`,
  position,
  filename: `file${position}.pdf`,
  status,
  document_id: status === 'queued' || (status === 'failed' && position === 1) ? null : `d${position}`,
  error_code,
});
const runner = vi.fn(async () => 'complete' as const);
let api: FakeApi;

beforeEach(() => {
  api = installFakeApi();
  useProjectStore.setState({
    currentProject: { id: 'p1', name: 'p1', document_count: 0, has_mapping: false, mapping_destroyed_at: null },
    loadProjectDocuments: vi.fn(async () => 'ok' as const),
  });
  useBatchStore.setState({ batchId: null, projectId: null, phase: 'idle', items: [], currentIndex: null, haltReason: null, cancelRequested: false, resumable: null });
});

describe('BatchPanel', () => {
  it('lists skipped files with their reasons, an unknown code as itself, and opens the first detected document', () => {
    useBatchStore.setState({
      batchId: 'b1',
      phase: 'completed',
      items: [
        item(0, 'failed', 'UPLOAD_FAILED'),
        item(1, 'failed', null),
        item(2, 'failed', 'HTTP_418'),
        item(3, 'detected'),
        item(4, 'detected'),
      ],
    });
    render(<BatchPanel runner={runner} />);
    expect(screen.getByText('Batch finished: 2 of 5 documents detected.')).toBeTruthy();
    expect(screen.getByText('3 files were skipped')).toBeTruthy();
    expect(screen.getAllByRole('listitem').map((line) => line.textContent)).toEqual([
      'file0.pdf – could not be read',
      'file1.pdf – skipped',
      'file2.pdf – HTTP_418',
    ]);
    fireEvent.click(screen.getByRole('button', { name: 'Open the first' }));
    expect(loadDocument).toHaveBeenCalledWith('d3');
  });

  it('while active: the current file, the stop button, then the finishing line after a stop', () => {
    useBatchStore.setState({ batchId: 'b1', phase: 'detecting', currentIndex: 1, items: [item(0, 'detected'), item(1, 'detecting')] });
    render(<BatchPanel runner={runner} />);
    expect(screen.getByText('file1.pdf')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Dismiss batch summary' })).toBeNull();
    useBatchStore.setState({ cancelRequested: true });
    return waitFor(() => expect(screen.getByText(/Finishing the file that is currently in the model/)).toBeTruthy());
  });

  it('offers an unfinished batch of the project, counting every document still waiting; discard deletes it', async () => {
    const batch: Batch = { id: 'b7', project_id: 'p1', status: 'running', items: [item(0, 'uploaded'), item(1, 'detecting'), item(2, 'detected')] };
    api.answer('GET /api/batches?project_id=p1&status=running', { json: { batches: [batch] } }, { json: { batches: [] } });
    api.answer('DELETE /api/batches/b7', { json: { id: 'b7', deleted: true } });
    render(<BatchPanel runner={runner} />);
    expect(await screen.findByText('An unfinished batch has 2 documents waiting for detection.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Discard' }));
    await waitFor(() => expect(api.sentTo('DELETE /api/batches/b7')).toHaveLength(1));
    await waitFor(() => expect(screen.queryByText(/unfinished batch/)).toBeNull());
    expect(api.sentTo('GET /api/batches?project_id=p1&status=running')).toHaveLength(2);
  });

  it('shows the halt reason and lets the summary be dismissed', async () => {
    useBatchStore.setState({ batchId: 'b1', phase: 'halted', haltReason: 'network', items: [item(0, 'uploaded')] });
    api.answer('DELETE /api/batches/b1', { json: {} });
    api.answer('GET /api/batches?project_id=p1&status=running', { json: { batches: [] } });
    render(<BatchPanel runner={runner} />);
    expect(screen.getByText('The local service could not be reached; the batch paused. You can continue it later.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Dismiss batch summary' }));
    await waitFor(() => expect(useBatchStore.getState().phase).toBe('idle'));
  });

  it.each([
    { phase: 'completed' as const, leaves: true },
    { phase: 'cancelled' as const, leaves: true },
    // A halted batch's summary says why it could not go on: it stays until dismissed.
    { phase: 'halted' as const, leaves: false },
  ])('the $phase summary leaves when a document is opened: $leaves', async ({ phase, leaves }) => {
    useDocumentStore.getState().clearDocument();
    useBatchStore.setState({ batchId: 'b1', phase, haltReason: phase === 'halted' ? 'network' : null, items: [item(0, 'detected'), item(1, 'detected')] });
    api.answer('DELETE /api/batches/b1', { json: {} });
    api.answer('GET /api/batches?project_id=p1&status=running', { json: { batches: [] } });
    render(<BatchPanel runner={runner} />);
    expect(screen.getByRole('region', { name: 'Several files…' }).textContent).toMatch(/2 of 2/);
    act(() => useDocumentStore.setState({ id: 'd1', status: 'loaded' }));
    if (leaves) {
      await waitFor(() => expect(useBatchStore.getState().phase).toBe('idle'));
      expect(api.sentTo('DELETE /api/batches/b1')).toHaveLength(1);
    } else {
      await act(async () => new Promise((resolve) => setTimeout(resolve, 0)));
      expect(useBatchStore.getState().phase).toBe('halted');
    }
  });
});
