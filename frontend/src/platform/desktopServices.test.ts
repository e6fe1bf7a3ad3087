import { beforeEach, describe, expect, it, vi } from 'vitest';
import { installFakeHost, refusing } from '../test-support/fakeHost';
import { forgetRecentDocuments, openDataDirectory, openExternalUrl, openLogsDirectory, showConfirmation, writeClipboardText } from './desktopServices';
import { restartApplication } from './backendLifecycle';

// The browser's own facilities, watched so a test can tell whether they were used.
let browser: { confirm: ReturnType<typeof vi.fn>; open: ReturnType<typeof vi.fn>; clipboard: ReturnType<typeof vi.fn>; reload: ReturnType<typeof vi.fn> };

beforeEach(() => {
  browser = {
    confirm: vi.fn(() => true),
    open: vi.fn(() => null),
    clipboard: vi.fn(async () => undefined),
    reload: vi.fn(),
  };
  vi.stubGlobal('confirm', browser.confirm);
  vi.stubGlobal('open', browser.open);
  vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText: browser.clipboard } });
  vi.stubGlobal('location', { ...window.location, reload: browser.reload });
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});

type Mode = 'browser' | 'desktop answers' | 'desktop refuses';

function enter(mode: Mode, answers: Record<string, unknown>) {
  if (mode === 'desktop answers') return installFakeHost(answers);
  if (mode === 'desktop refuses') return installFakeHost(refusing(...Object.keys(answers)));
  return null;
}

describe('native services with their browser stand-ins', () => {
  const cases: {
    service: string;
    mode: Mode;
    call: () => Promise<unknown>;
    answers: Record<string, unknown>;
    result: { value?: unknown; rejects?: string };
    browserUsed: (keyof typeof browser)[];
  }[] = [
    { service: 'confirmation', mode: 'browser', call: () => showConfirmation('Sure?'), answers: {}, result: { value: true }, browserUsed: ['confirm'] },
    { service: 'confirmation', mode: 'desktop answers', call: () => showConfirmation('Sure?'), answers: { show_confirmation: true }, result: { value: true }, browserUsed: [] },
    { service: 'confirmation', mode: 'desktop refuses', call: () => showConfirmation('Sure?'), answers: { show_confirmation: true }, result: { value: false }, browserUsed: [] },
    { service: 'external link', mode: 'browser', call: () => openExternalUrl('https://veskor.app/'), answers: {}, result: { value: undefined }, browserUsed: ['open'] },
    { service: 'external link', mode: 'desktop answers', call: () => openExternalUrl('https://veskor.app/'), answers: { open_external_url: null }, result: { value: undefined }, browserUsed: [] },
    { service: 'external link', mode: 'desktop refuses', call: () => openExternalUrl('https://evil.example/'), answers: { open_external_url: null }, result: { value: undefined }, browserUsed: [] },
    { service: 'clipboard', mode: 'browser', call: () => writeClipboardText('x'), answers: {}, result: { value: undefined }, browserUsed: ['clipboard'] },
    { service: 'clipboard', mode: 'desktop answers', call: () => writeClipboardText('x'), answers: { write_clipboard_text: null }, result: { value: undefined }, browserUsed: [] },
    { service: 'clipboard', mode: 'desktop refuses', call: () => writeClipboardText('x'), answers: { write_clipboard_text: null }, result: { rejects: 'unmanaged webview origin' }, browserUsed: [] },
    { service: 'logs folder', mode: 'browser', call: () => openLogsDirectory(), answers: {}, result: { value: false }, browserUsed: [] },
    { service: 'logs folder', mode: 'desktop answers', call: () => openLogsDirectory(), answers: { open_logs_directory: null }, result: { value: true }, browserUsed: [] },
    { service: 'data folder', mode: 'desktop refuses', call: () => openDataDirectory(), answers: { open_data_directory: null }, result: { value: false }, browserUsed: [] },
    { service: 'recent files', mode: 'browser', call: () => forgetRecentDocuments(), answers: {}, result: { value: false }, browserUsed: [] },
    { service: 'recent files', mode: 'desktop answers', call: () => forgetRecentDocuments(), answers: { forget_recent_documents: null }, result: { value: true }, browserUsed: [] },
    { service: 'recent files', mode: 'desktop refuses', call: () => forgetRecentDocuments(), answers: { forget_recent_documents: null }, result: { value: false }, browserUsed: [] },
    { service: 'restart', mode: 'browser', call: () => restartApplication(), answers: {}, result: { value: undefined }, browserUsed: ['reload'] },
    { service: 'restart', mode: 'desktop answers', call: () => restartApplication(), answers: { restart_application: null }, result: { value: undefined }, browserUsed: [] },
    // The start-up page may not restart the application; reloading is all it can do.
    { service: 'restart', mode: 'desktop refuses', call: () => restartApplication(), answers: { restart_application: null }, result: { value: undefined }, browserUsed: ['reload'] },
  ];

  it.each(cases)('$service, $mode', async ({ mode, call, answers, result, browserUsed }) => {
    const host = enter(mode, answers);
    if (result.rejects) await expect(call()).rejects.toThrow(result.rejects);
    else await expect(call()).resolves.toBe(result.value);
    const used = (Object.keys(browser) as (keyof typeof browser)[]).filter((name) => browser[name].mock.calls.length > 0);
    expect(used).toEqual(browserUsed);
    if (host) expect(host.calls.map((entry) => entry.command)).toEqual(Object.keys(answers));
  });

  it('hands the host the arguments it names', async () => {
    const host = installFakeHost({ show_confirmation: false, open_external_url: null, write_clipboard_text: null });
    await showConfirmation('Delete it?');
    await openExternalUrl('mailto:support@veskor.app');
    await writeClipboardText('npx veskor');
    expect(host.calls).toEqual([
      { command: 'show_confirmation', args: { message: 'Delete it?' } },
      { command: 'open_external_url', args: { url: 'mailto:support@veskor.app' } },
      { command: 'write_clipboard_text', args: { text: 'npx veskor' } },
    ]);
  });
});
