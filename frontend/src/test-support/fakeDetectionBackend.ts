import { vi } from 'vitest';

/** One request the page sent, with the path below /api (query included) and the fake clock's time. */
export interface SentRequest {
  method: string;
  path: string;
  headers: Headers;
  body: unknown;
  at: number;
}

/**
 * An event-stream answer: its text pieces in order, then how it ends —
 * `close` (the backend finished it), `fail` (the connection broke) or `hang`
 * (it stays open until the page aborts it).
 */
export interface StreamScript {
  stream: string[];
  end?: 'close' | 'fail' | 'hang';
}

export type Answer = Response | StreamScript;

/** The wire form of one event. */
export function sseEvent(event: string, data: Record<string, unknown>): string {
  return `event: ${event}\ndata: ${JSON.stringify(data)}\n\n`;
}

export function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });
}

const abortError = () => new DOMException('The operation was aborted.', 'AbortError');

function streamResponse(script: StreamScript, signal: AbortSignal | undefined): Response {
  const encoder = new TextEncoder();
  const pieces = [...script.stream];
  let onAbort = () => {};
  const body = new ReadableStream<Uint8Array>({
    start(controller) {
      onAbort = () => {
        try {
          controller.error(abortError());
        } catch {
          // Already closed.
        }
      };
      signal?.addEventListener('abort', onAbort);
    },
    // One piece per read, so that a broken end never drops pieces not yet read.
    pull(controller) {
      const piece = pieces.shift();
      if (piece !== undefined) {
        controller.enqueue(encoder.encode(piece));
        return;
      }
      const end = script.end ?? 'close';
      if (end !== 'hang') signal?.removeEventListener('abort', onAbort);
      if (end === 'close') controller.close();
      if (end === 'fail') controller.error(new TypeError('network error'));
      if (end === 'hang') return new Promise<void>(() => undefined);
    },
  });
  return new Response(body, { status: 200, headers: { 'Content-Type': 'text/event-stream' } });
}

/** Replaces `fetch`: every request is recorded and answered by `route`, honouring the abort signal. */
export function installFakeFetch(route: (request: SentRequest) => Answer | Promise<Answer>): SentRequest[] {
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (input: string, init: RequestInit = {}) => {
      const signal = init.signal ?? undefined;
      if (signal?.aborted) throw abortError();
      const request: SentRequest = {
        method: init.method ?? 'GET',
        path: String(input).replace(/^\/api/, ''),
        headers: new Headers(init.headers),
        body: init.body,
        at: Date.now(),
      };
      sent.push(request);
      const answer = await route(request);
      if (signal?.aborted) throw abortError();
      // A scripted answer may be given again; each delivery gets its own body.
      return answer instanceof Response ? answer.clone() : streamResponse(answer, signal);
    }),
  );
  return sent;
}
