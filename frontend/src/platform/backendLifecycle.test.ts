import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, type FakeHost } from '../test-support/fakeHost';
import { BACKEND_POLL_INTERVAL_MS, BACKEND_WAIT_TIMEOUT_MS, getBackendFailure, waitForBackend, type PageEnvironment } from './backendLifecycle';

beforeEach(() => {
  vi.useFakeTimers({ now: 0 });
});
afterEach(() => {
  vi.useRealTimers();
});

const jsonHealth = () => new Response('{"status":"ok"}', { status: 200, headers: { 'Content-Type': 'application/json' } });
// What the embedded page protocol answers for any path it has no asset for.
const startPage = () => new Response('<!doctype html><div id="root"></div>', { status: 200, headers: { 'Content-Type': 'text/html' } });

function page(protocol: string, answer: () => Response | Promise<Response>): PageEnvironment & { fetched: string[] } {
  const fetched: string[] = [];
  return {
    fetched,
    protocol: () => protocol,
    fetch: async (url) => {
      fetched.push(url);
      return answer();
    },
  };
}

/** Runs the wait until it settles or the time is up; answers its result and when it came. */
async function settle(wait: Promise<boolean>, advanceMs: number, during?: (host: FakeHost) => void, host?: FakeHost) {
  let result: { ready: boolean; at: number } | null = null;
  void wait.then((ready) => (result = { ready, at: Date.now() }));
  await vi.advanceTimersByTimeAsync(0);
  if (during && host) during(host);
  await vi.advanceTimersByTimeAsync(advanceMs);
  return result;
}

describe('waitForBackend', () => {
  it('answers true at once in browser mode without asking anything', async () => {
    const environment = page('http:', jsonHealth);
    await expect(waitForBackend(1_000, environment)).resolves.toBe(true);
    expect(environment.fetched).toEqual([]);
  });

  const cases: {
    name: string;
    commands: Record<string, unknown>;
    protocol: string;
    health: () => Response | Promise<Response>;
    during?: (host: FakeHost) => void;
    expected: { ready: boolean; at: number } | null;
  }[] = [
    {
      name: 'a failure recorded before the page started',
      commands: { get_backend_failure: 'engine_import_timeout', is_backend_ready: true },
      protocol: 'velta:',
      health: startPage,
      expected: { ready: false, at: 0 },
    },
    {
      name: 'a backend already ready',
      commands: { get_backend_failure: null, is_backend_ready: true },
      protocol: 'velta:',
      health: startPage,
      expected: { ready: true, at: 0 },
    },
    {
      name: 'the ready event',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'velta:',
      health: startPage,
      during: (host) => host.emit('backend-ready', 8123),
      expected: { ready: true, at: 0 },
    },
    {
      name: 'the failed event',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'velta:',
      health: startPage,
      during: (host) => host.emit('backend-failed'),
      expected: { ready: false, at: 0 },
    },
    {
      // The embedded page protocol answers /api/health with the start page and 200.
      name: 'the start page on the embedded origin, which has no backend behind it',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'velta:',
      health: startPage,
      expected: { ready: false, at: BACKEND_WAIT_TIMEOUT_MS },
    },
    {
      name: 'an HTML answer with status 200 on an http origin',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'http:',
      health: startPage,
      expected: { ready: false, at: BACKEND_WAIT_TIMEOUT_MS },
    },
    {
      name: 'a JSON health answer on the backend origin',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'http:',
      health: jsonHealth,
      expected: { ready: true, at: BACKEND_POLL_INTERVAL_MS },
    },
    {
      name: 'a failing health answer',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'http:',
      health: () => new Response('{"detail":"x"}', { status: 503, headers: { 'Content-Type': 'application/json' } }),
      expected: { ready: false, at: BACKEND_WAIT_TIMEOUT_MS },
    },
    {
      name: 'a health request that cannot connect',
      commands: { get_backend_failure: null, is_backend_ready: false },
      protocol: 'http:',
      health: () => Promise.reject(new TypeError('Load failed')),
      expected: { ready: false, at: BACKEND_WAIT_TIMEOUT_MS },
    },
    {
      name: 'a host that refuses the first question',
      commands: { is_backend_ready: true },
      protocol: 'http:',
      health: jsonHealth,
      expected: { ready: false, at: 0 },
    },
  ];

  it.each(cases)('settles on $name', async ({ commands, protocol, health, during, expected }) => {
    const host = installFakeHost(commands);
    const result = await settle(waitForBackend(BACKEND_WAIT_TIMEOUT_MS, page(protocol, health)), BACKEND_WAIT_TIMEOUT_MS + 10_000, during, host);
    expect(result).toEqual(expected);
  });

  it('settles false on a failure the poll finds', async () => {
    let failure: string | null = null;
    const host = installFakeHost({ get_backend_failure: () => failure, is_backend_ready: false });
    const environment = page('http:', startPage);
    const wait = waitForBackend(BACKEND_WAIT_TIMEOUT_MS, environment);
    await vi.advanceTimersByTimeAsync(3 * BACKEND_POLL_INTERVAL_MS);
    failure = 'engine_import';
    const result = await settle(wait, BACKEND_POLL_INTERVAL_MS);
    expect(result).toEqual({ ready: false, at: 4 * BACKEND_POLL_INTERVAL_MS });
    expect(host.callsOf('get_backend_failure')).toHaveLength(5);
  });

  it('settles true when the second readiness question says so', async () => {
    let asked = 0;
    installFakeHost({ get_backend_failure: null, is_backend_ready: () => ++asked > 1 });
    const result = await settle(waitForBackend(BACKEND_WAIT_TIMEOUT_MS, page('velta:', startPage)), 0);
    expect(result).toEqual({ ready: true, at: 0 });
  });

  it('settles once: later events change nothing and the timers stop', async () => {
    const host = installFakeHost({ get_backend_failure: null, is_backend_ready: false });
    const environment = page('http:', jsonHealth);
    const outcomes: boolean[] = [];
    void waitForBackend(BACKEND_WAIT_TIMEOUT_MS, environment).then((ready) => outcomes.push(ready));
    await vi.advanceTimersByTimeAsync(0);
    host.emit('backend-failed');
    host.emit('backend-ready');
    await vi.advanceTimersByTimeAsync(BACKEND_WAIT_TIMEOUT_MS);
    expect(outcomes).toEqual([false]);
    expect(environment.fetched).toEqual([]);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('respects a shorter time-out', async () => {
    installFakeHost({ get_backend_failure: null, is_backend_ready: false });
    const result = await settle(waitForBackend(5_000, page('velta:', startPage)), 10_000);
    expect(result).toEqual({ ready: false, at: 5_000 });
  });
});

describe('getBackendFailure', () => {
  it.each([
    [{ get_backend_failure: 'engine_import' }, 'engine_import'],
    [{ get_backend_failure: null }, null],
    [{ get_backend_failure: '' }, null],
    [{}, null],
  ])('with the host answering %j gives %j', async (commands, expected) => {
    installFakeHost(commands);
    await expect(getBackendFailure()).resolves.toBe(expected);
  });
});
