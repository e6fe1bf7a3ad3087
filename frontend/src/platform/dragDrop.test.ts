import { describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../test-support/fakeHost';
import { onNativeDragDrop, type NativeDragEvent } from './dragDrop';

describe('onNativeDragDrop', () => {
  it('reports the four window events with their paths and positions until unsubscribed', async () => {
    const host = installFakeHost();
    const seen: NativeDragEvent[] = [];
    const unsubscribe = await onNativeDragDrop((event) => seen.push(event));
    host.emit('velta://drag-enter', { paths: ['/a.txt'], position: { x: 3, y: 4 } });
    host.emit('velta://drag-over', { position: { x: 5, y: 6 } });
    host.emit('velta://drag-drop', { paths: ['/a.txt', 7, '/b.pdf'], position: null });
    host.emit('velta://drag-leave', null);
    unsubscribe();
    host.emit('velta://drag-leave', null);
    expect(seen).toEqual([
      { kind: 'enter', paths: ['/a.txt'], position: { x: 3, y: 4 } },
      { kind: 'over', position: { x: 5, y: 6 } },
      { kind: 'drop', paths: ['/a.txt', '/b.pdf'], position: null },
      { kind: 'leave' },
    ]);
  });

  it('rejects without a host channel', async () => {
    await expect(onNativeDragDrop(() => undefined)).rejects.toThrow('the desktop host is not available');
  });

  it('ends the subscriptions already made when a later one fails', async () => {
    const ended: string[] = [];
    let made = 0;
    vi.stubGlobal('__VELTA_IPC__', {
      invoke: async () => null,
      listen: async (event: string) => {
        if (++made === 3) throw new Error('refused');
        return async () => void ended.push(event);
      },
    });
    await expect(onNativeDragDrop(() => undefined)).rejects.toThrow('refused');
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(ended).toEqual(['velta://drag-enter', 'velta://drag-over']);
  });
});
