import { vi } from 'vitest';

type Handler = (args: Record<string, unknown>) => unknown;

/** A stand-in for the host's command channel: commands answer from a table, events are sent by the test. */
export interface FakeHost {
  /** Every command call in order, with its arguments. */
  calls: { command: string; args: Record<string, unknown> }[];
  callsOf: (command: string) => Record<string, unknown>[];
  /** Sends a host event to the page's listeners. */
  emit: (event: string, payload?: unknown) => void;
  listenerCount: (event: string) => number;
}

/**
 * Installs the bridge object the host injects. A command whose handler throws
 * a string is refused with that text, as the host does; a command without a
 * handler is refused as unknown.
 */
export function installFakeHost(handlers: Record<string, Handler | unknown> = {}): FakeHost {
  const calls: FakeHost['calls'] = [];
  const listeners = new Map<number, { event: string; handler: (message: unknown) => void }>();
  let nextId = 1;

  const invoke = async (command: string, args?: Record<string, unknown>) => {
    calls.push({ command, args: args ?? {} });
    if (!(command in handlers)) throw `Command ${command} not found`;
    const handler = handlers[command];
    return typeof handler === 'function' ? (handler as Handler)(args ?? {}) : handler;
  };
  const listen = async (event: string, handler: (message: unknown) => void) => {
    const id = nextId++;
    listeners.set(id, { event, handler });
    return async () => {
      listeners.delete(id);
    };
  };
  vi.stubGlobal('__VELTA_IPC__', { invoke, listen, unlisten: async () => undefined });

  return {
    calls,
    callsOf: (command) => calls.filter((call) => call.command === command).map((call) => call.args),
    emit: (event, payload = null) => {
      for (const [id, entry] of listeners) if (entry.event === event) entry.handler({ event, id, payload });
    },
    listenerCount: (event) => [...listeners.values()].filter((entry) => entry.event === event).length,
  };
}

/** Answers every listed command with a refusal, as the host does for a page outside its origin. */
export function refusing(...commands: string[]): Record<string, Handler> {
  return Object.fromEntries(
    commands.map((command) => [
      command,
      () => {
        throw 'unmanaged webview origin';
      },
    ]),
  );
}
