import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../test-support/fakeHost';
import { DropZone } from './DropZone';

const DRAG_EVENTS = ['velta://drag-enter', 'velta://drag-over', 'velta://drag-drop', 'velta://drag-leave'];

function renderZone() {
  const onFile = vi.fn();
  const onText = vi.fn();
  const view = render(
    <DropZone onFile={onFile} onText={onText}>
      <p>inside</p>
    </DropZone>,
  );
  const zone = () => screen.getByText('inside').parentElement as HTMLElement;
  return { onFile, onText, zone, unmount: view.unmount };
}

const settle = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

describe('DropZone in the desktop window', () => {
  it('takes only the first of several dropped paths, named and typed by it', async () => {
    const host = installFakeHost({ read_document_file: () => new Uint8Array([37, 80, 68, 70]) });
    const { onFile, zone } = renderZone();
    await settle();
    expect(DRAG_EVENTS.map((event) => host.listenerCount(event))).toEqual([1, 1, 1, 1]);

    act(() => host.emit('velta://drag-enter', { paths: ['/home/u/Letter.PDF'], position: { x: 1, y: 2 } }));
    expect(zone().dataset.highlighted).toBe('true');
    act(() => host.emit('velta://drag-drop', { paths: ['/home/u/Letter.PDF', '/home/u/b.docx', '/home/u/c.txt'], position: { x: 1, y: 2 } }));
    expect(zone().dataset.highlighted).toBeUndefined();
    await settle();

    expect(host.callsOf('read_document_file')).toEqual([{ path: '/home/u/Letter.PDF' }]);
    expect(onFile).toHaveBeenCalledTimes(1);
    const file = onFile.mock.calls[0][0] as File;
    expect([file.name, file.type, file.size]).toEqual(['Letter.PDF', 'application/pdf', 4]);
  });

  it('turns the highlight off on leave and ignores a drop without paths', async () => {
    const host = installFakeHost({ read_document_file: () => new Uint8Array([1]) });
    const { onFile, zone } = renderZone();
    await settle();
    act(() => host.emit('velta://drag-over', { position: { x: 0, y: 0 } }));
    expect(zone().dataset.highlighted).toBe('true');
    act(() => host.emit('velta://drag-leave'));
    expect(zone().dataset.highlighted).toBeUndefined();
    act(() => host.emit('velta://drag-drop', { paths: [], position: { x: 0, y: 0 } }));
    await settle();
    expect([host.callsOf('read_document_file'), onFile.mock.calls]).toEqual([[], []]);
  });

  it('uploads nothing and says nothing when the dropped file cannot be read', async () => {
    const host = installFakeHost({
      read_document_file: () => {
        throw 'path not allowed';
      },
    });
    const { onFile } = renderZone();
    await settle();
    act(() => host.emit('velta://drag-drop', { paths: ['/etc/shadow'], position: { x: 0, y: 0 } }));
    await settle();
    expect(onFile).not.toHaveBeenCalled();
  });

  it('ends its subscriptions when it goes away', async () => {
    const host = installFakeHost();
    const { unmount } = renderZone();
    await settle();
    unmount();
    expect(DRAG_EVENTS.map((event) => host.listenerCount(event))).toEqual([0, 0, 0, 0]);
  });

  it('logs a subscription it cannot make and keeps the page drops', async () => {
    const failure = new Error('no events here');
    vi.stubGlobal('__VELTA_IPC__', { invoke: async () => null, listen: async () => Promise.reject(failure) });
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const { onText, zone } = renderZone();
    await settle();
    expect(logged).toHaveBeenCalledWith('[DropZone] Failed to register Velta drag-drop listener:', expect.objectContaining({ message: 'no events here' }));
    fireEvent.drop(zone(), { dataTransfer: { files: [], getData: () => 'dropped' } });
    expect(onText).toHaveBeenCalledWith('dropped');
  });
});

describe('DropZone with the page drop events', () => {
  it('hands on dropped text untrimmed and ignores an empty drop', () => {
    const { onText, onFile, zone } = renderZone();
    fireEvent.dragOver(zone());
    expect(zone().dataset.highlighted).toBe('true');
    fireEvent.drop(zone(), { dataTransfer: { files: [], getData: (type: string) => (type === 'text/plain' ? '\n  Dear Sir,\n' : '') } });
    fireEvent.drop(zone(), { dataTransfer: { files: [], getData: () => '' } });
    expect(zone().dataset.highlighted).toBeUndefined();
    expect(onText.mock.calls).toEqual([['\n  Dear Sir,\n']]);
    expect(onFile).not.toHaveBeenCalled();
  });

  it('takes the first dropped file through the type check', () => {
    const { onFile, onText, zone } = renderZone();
    const first = new File(['a'], 'a.txt', { type: 'text/plain' });
    const second = new File(['b'], 'b.txt', { type: 'text/plain' });
    fireEvent.drop(zone(), { dataTransfer: { files: [first, second], getData: () => 'ignored' } });
    fireEvent.drop(zone(), { dataTransfer: { files: [new File(['x'], 'x.png', { type: 'image/png' })], getData: () => '' } });
    expect(onFile.mock.calls).toEqual([[first]]);
    expect(onText).not.toHaveBeenCalled();
  });

  it('turns the highlight off when the drag leaves', () => {
    const { zone } = renderZone();
    fireEvent.dragOver(zone());
    fireEvent.dragLeave(zone());
    expect(zone().dataset.highlighted).toBeUndefined();
  });
});
