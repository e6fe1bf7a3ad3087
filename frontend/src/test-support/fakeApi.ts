import { vi } from 'vitest';

/** One answer of the stand-in backend: a JSON body with a status, or raw body and headers. */
export interface FakeAnswer {
  status?: number;
  json?: unknown;
  body?: BodyInit;
  headers?: Record<string, string>;
}

export interface SentRequest {
  method: string;
  path: string;
  body: unknown;
}

export interface FakeApi {
  /** Queues answers for "METHOD /api/path?query"; each request takes the next one. */
  answer: (route: string, ...answers: (FakeAnswer | (() => Promise<FakeAnswer>))[]) => void;
  sent: SentRequest[];
  sentTo: (route: string) => SentRequest[];
}

const parse = (body: unknown) => {
  if (typeof body !== 'string') return body ?? null;
  try {
    return JSON.parse(body);
  } catch {
    return body;
  }
};

/**
 * Replaces fetch with a backend that answers from queues. A request without a
 * queued answer fails as a network failure does; an aborted one as the
 * platform's abort error.
 */
export function installFakeApi(): FakeApi {
  const queues = new Map<string, (FakeAnswer | (() => Promise<FakeAnswer>))[]>();
  const sent: SentRequest[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn((url: string, init: RequestInit = {}) => {
      const method = (init.method ?? 'GET').toUpperCase();
      const route = `${method} ${url}`;
      sent.push({ method, path: url, body: parse(init.body) });
      const next = queues.get(route)?.shift();
      if (!next) return Promise.reject(new TypeError(`[fetch ${route}] no answer`));
      return new Promise<Response>((resolve, reject) => {
        init.signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
        void (typeof next === 'function' ? next() : Promise.resolve(next)).then((answer) => {
          const body = answer.body ?? (answer.json === undefined ? null : JSON.stringify(answer.json));
          resolve(new Response(body, { status: answer.status ?? 200, headers: answer.headers }));
        });
      });
    }),
  );
  return {
    answer: (route, ...answers) => queues.set(route, [...(queues.get(route) ?? []), ...answers]),
    sent,
    sentTo: (route) => sent.filter((request) => `${request.method} ${request.path}` === route),
  };
}

/** A promise with its resolver, to hold an answer back until the test lets it go. */
export function deferred<T>(): { promise: Promise<T>; resolve: (value: T) => void } {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}
