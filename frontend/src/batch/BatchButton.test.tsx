import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { toast } from 'sonner';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useBatchStore } from '../stores/batchStore';
import { useProjectStore } from '../stores/projectStore';
import { installFakeHost } from '../test-support/fakeHost';
import { installMenuEnvironment, openMenu } from '../test-support/menuTestKit';
import { BatchButton } from './BatchButton';

const runner = vi.fn(async () => 'complete' as const);

beforeEach(() => {
  installMenuEnvironment();
  useBatchStore.setState({ phase: 'idle' });
  useProjectStore.setState({ currentProject: null });
});

function choose(entry: string) {
  openMenu(screen.getByRole('button', { name: 'Several files…' }));
  fireEvent.click(screen.getByRole('menuitem', { name: entry }));
}

function pick(entry: string) {
  render(<BatchButton runner={runner} />);
  choose(entry);
}

describe('BatchButton', () => {
  it.each([
    { entry: 'Process several files…', command: 'pick_document_files' },
    { entry: 'Process a folder…', command: 'pick_document_folder' },
  ])('$entry: the picked files start a batch in pick order under the default project', async ({ entry, command }) => {
    const start = vi.spyOn(useBatchStore.getState(), 'start').mockResolvedValue();
    installFakeHost({
      [command]: [
        { path: '/home/u/in/b.docx', size_bytes: 20 },
        { path: '/home/u/in/a.txt', size_bytes: 3 },
      ],
    });
    pick(entry);
    await waitFor(() => expect(start).toHaveBeenCalled());
    expect(start).toHaveBeenCalledWith(
      [
        { kind: 'path', path: '/home/u/in/b.docx', filename: 'b.docx', sizeBytes: 20 },
        { kind: 'path', path: '/home/u/in/a.txt', filename: 'a.txt', sizeBytes: 3 },
      ],
      'default',
      runner,
    );
  });

  it.each([
    { name: 'a folder without supported documents', answer: [], toast: 'No supported documents were selected.' },
    { name: 'a cancelled dialog', answer: null, toast: null },
  ])('$name starts nothing', async ({ answer, toast: text }) => {
    const start = vi.spyOn(useBatchStore.getState(), 'start');
    const info = vi.spyOn(toast, 'info');
    // A second pick that finds nothing follows: once its notice shows, the first answer was handled too.
    const answers = [answer, []];
    const host = installFakeHost({ pick_document_folder: () => answers.shift() });
    pick('Process a folder…');
    await waitFor(() => expect(host.callsOf('pick_document_folder')).toHaveLength(1));
    choose('Process a folder…');
    const notices = [...(text ? [text] : []), 'No supported documents were selected.'];
    await waitFor(() => expect(info).toHaveBeenCalledTimes(notices.length));
    expect(info.mock.calls.map(([message]) => message)).toEqual(notices);
    expect(host.callsOf('pick_document_folder')).toHaveLength(2);
    expect(start).not.toHaveBeenCalled();
  });

  it('in a browser a folder cannot be picked', () => {
    const info = vi.spyOn(toast, 'info');
    pick('Process a folder…');
    expect(info).toHaveBeenCalledWith('Folder processing is available in the desktop app.');
  });

  it('is disabled while a batch runs', () => {
    useBatchStore.setState({ phase: 'uploading' });
    render(<BatchButton runner={runner} />);
    expect((screen.getByRole('button', { name: 'Several files…' }) as HTMLButtonElement).disabled).toBe(true);
  });
});
