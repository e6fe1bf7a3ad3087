import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { i18n } from '../i18n/i18n';
import { installFakeApi, type FakeApi } from '../test-support/fakeApi';
import { installFakeHost, type FakeHost } from '../test-support/fakeHost';
import { exportMapping, type MappingFormat } from './exportMapping';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

const t = i18n.getFixedT('en');
const route = (format: string, lang: string) => `GET /api/projects/p1/mapping/export?format=${format}&lang=${lang}`;
let api: FakeApi;
let host: FakeHost;
const setRunning = vi.fn();

const run = (format: MappingFormat, projectName = 'A/B:C', language = 'de-DE') =>
  exportMapping({ projectId: 'p1', projectName, format, language, setRunning, t });

beforeEach(() => {
  api = installFakeApi();
  host = installFakeHost({ pick_export_path: '/home/ana/map', write_export_file: null });
});

describe('the mapping export', () => {
  it('chooses the place first, then fetches the file in the interface language and writes it', async () => {
    api.answer(route('json', 'de'), { body: '{"entries":[]}' });
    await run('json');
    expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'A_B_C_mapping.json' }]);
    expect(host.callsOf('write_export_file')).toEqual([{ path: '/home/ana/map', contentsBase64: btoa('{"entries":[]}'), ownerOnly: true }]);
    expect(toasts.success).toHaveBeenCalledWith('Mapping exported as JSON.');
    expect(setRunning.mock.calls).toEqual([[true], [false]]);
  });

  it('ends silently when the save dialog is cancelled', async () => {
    host = installFakeHost({ pick_export_path: null });
    await run('csv', '', 'en');
    expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'p1_mapping.csv' }]);
    expect(api.sent).toEqual([]);
    expect([...toasts.success.mock.calls, ...toasts.error.mock.calls, ...toasts.info.mock.calls]).toEqual([]);
  });

  it.each([
    ['KEY_RECOVERY_REQUIRED', 'error', 'Your data was encrypted with a different key.'],
    ['MAPPING_NOT_FOUND', 'info', 'No mapping exists for this project yet.'],
    [null, 'error', 'Mapping export failed.'],
  ] as const)('answers the failure %s with one %s toast', async (code, kind, text) => {
    api.answer(route('csv', 'en'), { status: 404, json: { detail: 'x', error_code: code } });
    await run('csv', 'Akte', 'en');
    expect(toasts[kind].mock.calls[0][0]).toContain(text);
    expect(host.callsOf('write_export_file')).toEqual([]);
    expect(setRunning.mock.calls.at(-1)).toEqual([false]);
  });
});
