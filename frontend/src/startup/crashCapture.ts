// Turns uncaught errors of the page into content-free crash reports and
// hands them to the backend when the user agreed to crash reporting.
import type { FrontendCrashReport } from '../api/records';
import { parseStackFrames, type PageOrigin } from './stackFrames';

export const MAX_REPORTS_PER_PAGE = 3;
export const MAX_QUEUED_REPORTS = 3;

/** What the capture needs of the settings and the backend. */
export interface CrashReportSink {
  /** The settings' view of crash reporting, or null while they have not loaded. */
  consent: () => { available: boolean; enabled: boolean } | null;
  /** Calls back on every settings change; answers the function that stops it. */
  onSettingsChange: (listener: () => void) => () => void;
  send: (report: FrontendCrashReport) => Promise<unknown>;
  page: () => PageOrigin;
}

export interface CrashCapture {
  /** Listens to the window's uncaught errors and rejections; once per page. */
  install: (target?: Window) => void;
  capture: (error: unknown) => void;
}

/** The stack without its first lines when they repeat the error's own message. */
function stackWithoutMessage(error: Error): string | undefined {
  const stack = error.stack;
  if (!stack) return stack;
  const heading = String(error);
  return stack.startsWith(heading) ? stack.slice(heading.length) : stack;
}

export function createCrashCapture(sink: CrashReportSink): CrashCapture {
  let installed = false;
  let capturing = false;
  let reportsMade = 0;
  const keysSeen = new Set<string>();
  const queue: FrontendCrashReport[] = [];
  let stopWaitingForSettings: (() => void) | null = null;

  const sendIfAgreed = (report: FrontendCrashReport) => {
    const consent = sink.consent();
    if (consent?.available && consent.enabled) sink.send(report).catch(() => undefined);
  };

  const flushWhenLoaded = () => {
    if (sink.consent() === null) return;
    stopWaitingForSettings?.();
    stopWaitingForSettings = null;
    for (const report of queue.splice(0)) sendIfAgreed(report);
  };

  const submit = (report: FrontendCrashReport) => {
    if (sink.consent() !== null) {
      sendIfAgreed(report);
      return;
    }
    if (queue.length < MAX_QUEUED_REPORTS) queue.push(report);
    stopWaitingForSettings ??= sink.onSettingsChange(flushWhenLoaded);
  };

  const capture = (error: unknown) => {
    if (capturing) return;
    capturing = true;
    try {
      if (!(error instanceof Error)) return;
      if (reportsMade >= MAX_REPORTS_PER_PAGE) return;
      const frames = parseStackFrames(stackWithoutMessage(error), sink.page());
      if (frames[0]?.file === '<external>') return;
      const key = `${frames[0]?.file ?? ''}:${frames[0]?.line ?? 0}`;
      if (keysSeen.has(key)) return;
      keysSeen.add(key);
      reportsMade += 1;
      submit({ frames });
    } catch {
      // The capture must never become an error of its own.
    } finally {
      capturing = false;
    }
  };

  const install = (target: Window | undefined = typeof window !== 'undefined' ? window : undefined) => {
    if (installed || !target) return;
    installed = true;
    target.addEventListener('error', (event) => capture(event.error));
    target.addEventListener('unhandledrejection', (event) => capture(event.reason));
  };

  return { install, capture };
}
