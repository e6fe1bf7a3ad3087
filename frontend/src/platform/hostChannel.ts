// The command channel to the desktop host. The host injects its bridge object
// into every page of its window; a page without it runs in browser mode.
// Everything else in the interface reaches the host through the wrappers of
// this folder, never through the channel itself.

/** What the host delivers to an event listener. */
export interface HostEventMessage<T> {
  event: string;
  id: number;
  payload: T;
}

interface HostBridge {
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(event: string, handler: (message: HostEventMessage<unknown>) => void): Promise<() => Promise<void>>;
}

declare global {
  interface Window {
    __VELTA_IPC__?: HostBridge;
  }
}

/** A host command failed; the message is the host's error text, unchanged. */
export class HostError extends Error {
  constructor(message: string) {
    super(message);
    this.name = 'HostError';
  }
}

/** True in the host's window, false in a plain browser. Cheap; asked on every call. */
export function isDesktop(): boolean {
  return typeof window !== 'undefined' && window.__VELTA_IPC__ != null;
}

function loadBridge(): HostBridge {
  const bridge = typeof window !== 'undefined' ? window.__VELTA_IPC__ : undefined;
  if (!bridge) throw new HostError('the desktop host is not available');
  return bridge;
}

function asHostError(failure: unknown): HostError {
  if (failure instanceof HostError) return failure;
  if (failure instanceof Error) return new HostError(failure.message);
  return new HostError(String(failure));
}

/** Calls a host command; a refusal or failure rejects with a HostError carrying the host's text. */
export async function invokeHost<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  try {
    return (await loadBridge().invoke(command, args)) as T;
  } catch (failure) {
    throw asHostError(failure);
  }
}

/**
 * Subscribes to a host event and answers the function that ends the
 * subscription. Ending it never fails its caller.
 */
export async function listenHost<T>(event: string, handler: (payload: T) => void): Promise<() => void> {
  let unlisten: () => Promise<void>;
  try {
    unlisten = await loadBridge().listen(event, (message) => handler(message.payload as T));
  } catch (failure) {
    throw asHostError(failure);
  }
  return () => {
    unlisten().catch(() => undefined);
  };
}
