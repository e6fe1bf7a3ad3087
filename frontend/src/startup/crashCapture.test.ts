import { describe, expect, it, vi } from 'vitest';
import type { FrontendCrashReport } from '../api/records';
import { createCrashCapture } from './crashCapture';

const page = { protocol: 'http:', host: '127.0.0.1:8123' };

/** An error thrown at the given line of a script of this page (or of another origin). */
function errorAt(line: number, origin = 'http://127.0.0.1:8123', message = 'secret document text'): Error {
  const error = new Error(message);
  error.stack = `Error: ${message}\n    at fail (${origin}/assets/index.js:${line}:5)\n    at run (${origin}/assets/index.js:1:1)`;
  return error;
}

function harness(initial: { available: boolean; enabled: boolean } | null) {
  let consent = initial;
  const listeners = new Set<() => void>();
  const sent: FrontendCrashReport[] = [];
  const capture = createCrashCapture({
    consent: () => consent,
    onSettingsChange: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    send: vi.fn(async (report: FrontendCrashReport) => {
      sent.push(report);
    }),
    page: () => page,
  });
  return {
    capture,
    sent,
    listeners,
    settle: (next: { available: boolean; enabled: boolean } | null) => {
      consent = next;
      for (const listener of [...listeners]) listener();
    },
  };
}

describe('crash capture with the settings loaded', () => {
  const cases = [
    { consent: { available: true, enabled: true }, reported: 1 },
    { consent: { available: true, enabled: false }, reported: 0 },
    { consent: { available: false, enabled: true }, reported: 0 },
  ];
  it.each(cases)('sends with consent $consent: $reported', ({ consent, reported }) => {
    const { capture, sent } = harness(consent);
    capture.capture(errorAt(10));
    expect(sent).toHaveLength(reported);
  });

  it('sends frames only, never the message', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    capture.capture(errorAt(10));
    expect(sent).toEqual([
      {
        frames: [
          { file: 'assets/index.js', line: 10, function: 'fail' },
          { file: 'assets/index.js', line: 1, function: 'run' },
        ],
      },
    ]);
    expect(JSON.stringify(sent)).not.toContain('secret');
  });

  it('does not read a message that looks like a frame as one', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    capture.capture(errorAt(10, 'http://127.0.0.1:8123', 'ana@http://127.0.0.1:8123/x:1:2'));
    expect(sent[0].frames[0]).toEqual({ file: 'assets/index.js', line: 10, function: 'fail' });
  });

  it('reports each first-frame location once and at most three per page', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    for (const line of [10, 10, 11, 12, 13]) capture.capture(errorAt(line));
    expect(sent.map((report) => report.frames[0].line)).toEqual([10, 11, 12]);
  });

  it('ignores errors of other origins, non-errors, and errors raised while capturing', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    capture.capture(errorAt(10, 'https://cdn.example'));
    capture.capture('a thrown text');
    capture.capture({ message: 'an object' });
    const nested = errorAt(20);
    Object.defineProperty(nested, 'stack', {
      get: () => {
        capture.capture(errorAt(30));
        return errorAt(20).stack;
      },
    });
    capture.capture(nested);
    expect(sent.map((report) => report.frames[0].line)).toEqual([20]);
  });

  it('reports an error without a stack under an empty key', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    const error = new Error('x');
    error.stack = undefined;
    capture.capture(error);
    capture.capture(Object.assign(new Error('y'), { stack: undefined }));
    expect(sent).toEqual([{ frames: [] }]);
  });
});

describe('crash capture before the settings loaded', () => {
  it('holds up to three reports and sends them once the settings allow it', () => {
    const { capture, sent, listeners, settle } = harness(null);
    for (const line of [1, 2, 3, 4]) capture.capture(errorAt(line));
    expect(sent).toEqual([]);
    expect(listeners.size).toBe(1);
    settle(null);
    expect(sent).toEqual([]);
    settle({ available: true, enabled: true });
    expect(sent.map((report) => report.frames[0].line)).toEqual([1, 2, 3]);
    expect(listeners.size).toBe(0);
  });

  it('drops held reports when reporting is off', () => {
    const { capture, sent, settle } = harness(null);
    capture.capture(errorAt(1));
    settle({ available: true, enabled: false });
    settle({ available: true, enabled: true });
    expect(sent).toEqual([]);
  });
});

describe('installation', () => {
  it('listens to uncaught errors and rejections of the window once', () => {
    const { capture, sent } = harness({ available: true, enabled: true });
    const target = new EventTarget() as unknown as Window;
    capture.install(target);
    capture.install(target);
    target.dispatchEvent(Object.assign(new Event('error'), { error: errorAt(5) }));
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: errorAt(6) }));
    expect(sent.map((report) => report.frames[0].line)).toEqual([5, 6]);
  });
});
