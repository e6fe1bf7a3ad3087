// Files dropped on the desktop window. The window's framework reports a drag
// entering, moving over, dropping on and leaving the page; the page itself
// only learns the paths of dropped files this way.
import { listenHost } from './hostChannel';

export interface DropPosition {
  x: number;
  y: number;
}

export type NativeDragEvent =
  | { kind: 'enter'; paths: string[]; position: DropPosition | null }
  | { kind: 'over'; position: DropPosition | null }
  | { kind: 'drop'; paths: string[]; position: DropPosition | null }
  | { kind: 'leave' };

interface DragPayload {
  paths?: unknown;
  position?: unknown;
}

const pathsOf = (payload: DragPayload | null): string[] =>
  Array.isArray(payload?.paths) ? payload.paths.filter((path): path is string => typeof path === 'string') : [];

function positionOf(payload: DragPayload | null): DropPosition | null {
  const position = payload?.position as Partial<DropPosition> | undefined;
  return typeof position?.x === 'number' && typeof position?.y === 'number' ? { x: position.x, y: position.y } : null;
}

/**
 * Reports the window's native drag events until the answered function is
 * called. Rejects when the window has no host channel or a subscription
 * fails; the subscriptions made by then are ended.
 */
export async function onNativeDragDrop(handler: (event: NativeDragEvent) => void): Promise<() => void> {
  const subscriptions: (() => void)[] = [];
  const unsubscribe = () => subscriptions.splice(0).forEach((end) => end());
  const listeners: [string, (payload: DragPayload | null) => void][] = [
    ['velta://drag-enter', (payload) => handler({ kind: 'enter', paths: pathsOf(payload), position: positionOf(payload) })],
    ['velta://drag-over', (payload) => handler({ kind: 'over', position: positionOf(payload) })],
    ['velta://drag-drop', (payload) => handler({ kind: 'drop', paths: pathsOf(payload), position: positionOf(payload) })],
    ['velta://drag-leave', () => handler({ kind: 'leave' })],
  ];
  try {
    for (const [event, listener] of listeners) subscriptions.push(await listenHost<DragPayload | null>(event, listener));
  } catch (failure) {
    unsubscribe();
    throw failure;
  }
  return unsubscribe;
}
