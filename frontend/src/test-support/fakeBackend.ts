import { vi } from 'vitest';

/** One answer of the fake backend, made when the request arrives. */
export type FakeAnswer = (request: FakeRequest) => Response | Promise<Response>;

export interface FakeRequest {
  method: string;
  url: string;
  /** The JSON body, the multipart form, or null. */
  body: unknown;
  signal: AbortSignal | null;
}

export interface FakeBackend {
  /** Every request in order. */
  sent: FakeRequest[];
  /** Queues answers for "METHOD /api/path"; the last one queued keeps answering once the others are used. */
  on: (route: string, ...answers: FakeAnswer[]) => void;
  /** Every request sent to the route. */
  sentTo: (route: string) => FakeRequest[];
}

export const jsonAnswer =
  (body: unknown, status = 200): FakeAnswer =>
  () =>
    new Response(JSON.stringify(body), { status, headers: { 'Content-Type': 'application/json' } });

/** An answer that waits until the returned release function is called. */
export function heldAnswer(body: unknown, status = 200): { answer: FakeAnswer; release: () => void } {
  let release: () => void = () => undefined;
  const gate = new Promise<void>((resolve) => (release = resolve));
  return { answer: async (request) => (await gate, jsonAnswer(body, status)(request)), release };
}

function readBody(body: BodyInit | null | undefined): unknown {
  if (typeof body === 'string') return JSON.parse(body);
  if (body instanceof FormData) return body;
  return null;
}

/**
 * Stubs the page's fetch with a table of routes. A route without an answer
 * fails as an unreachable backend does; an aborted request fails as the
 * platform's fetch does, also while its answer is still being made.
 */
export function installFakeBackend(): FakeBackend {
  const routes = new Map<string, FakeAnswer[]>();
  const sent: FakeRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string, init: RequestInit = {}) => {
      const request: FakeRequest = { method: init.method ?? 'GET', url, body: readBody(init.body), signal: init.signal ?? null };
      sent.push(request);
      const queue = routes.get(`${request.method} ${url}`) ?? [];
      const answer = queue.length > 1 ? queue.shift() : queue[0];
      if (!answer) return Promise.reject(new TypeError('Load failed'));
      return new Promise<Response>((resolve, reject) => {
        const abort = () => reject(new DOMException('The operation was aborted.', 'AbortError'));
        if (request.signal?.aborted) return abort();
        request.signal?.addEventListener('abort', abort);
        Promise.resolve(answer(request)).then(resolve, reject);
      });
    }),
  );
  return {
    sent,
    on: (route, ...answers) => routes.set(route, answers),
    sentTo: (route) => sent.filter((request) => `${request.method} ${request.url}` === route),
  };
}
