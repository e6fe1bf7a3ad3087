import { beforeEach, describe, expect, it, vi } from 'vitest';
import { toast } from 'sonner';
import { ApiError } from '../api/apiError';
import { useDataSecurityStore, whileBusy } from '../stores/dataSecurityStore';
import { installFakeBackend, jsonAnswer, type FakeBackend } from '../test-support/fakeBackend';
import { installFakeHost } from '../test-support/fakeHost';
import { backupEncryptionKey, restoreEncryptionKey, restoreFailureKey } from './keyRoutines';

const toasts = vi.hoisted(() => ({ success: vi.fn(), error: vi.fn(), info: vi.fn() }));
// The toasts go to stand-ins the tests read.
beforeEach(() => {
  for (const [kind, standIn] of Object.entries(toasts)) vi.spyOn(toast, kind as 'info').mockImplementation(standIn as never);
});

let backend: FakeBackend;

beforeEach(() => {
  backend = installFakeBackend();
  backend.on('PUT /api/settings', jsonAnswer({}));
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  useDataSecurityStore.setState({ busy: false, keyRecoveryNeeded: false });
});

describe('the key backup', () => {
  it('writes the key unchanged through the save dialog, readable by its owner only', async () => {
    backend.on('GET /api/security/key', jsonAnswer({ key_base64: 'a2V5+/==' }));
    const host = installFakeHost({ pick_export_path: '/home/ana/veskor-encryption-key.txt', write_export_file: null });
    await expect(backupEncryptionKey()).resolves.toBe(true);
    expect(host.callsOf('pick_export_path')).toEqual([{ filename: 'veskor-encryption-key.txt' }]);
    expect(host.callsOf('write_export_file')).toEqual([
      { path: '/home/ana/veskor-encryption-key.txt', contentsBase64: btoa('a2V5+/=='), ownerOnly: true },
    ]);
    expect(backend.sentTo('PUT /api/settings').map((request) => request.body)).toEqual([{ key_backup_done: 'true' }]);
    expect(toasts.success).toHaveBeenCalledTimes(1);
  });

  it('fetches no key and shows nothing when the dialog is cancelled', async () => {
    installFakeHost({ pick_export_path: null });
    await expect(backupEncryptionKey()).resolves.toBe(false);
    expect(backend.sentTo('GET /api/security/key')).toEqual([]);
    expect(toasts.success).not.toHaveBeenCalled();
    expect(toasts.error).not.toHaveBeenCalled();
  });

  it('marks nothing as backed up when the key request fails', async () => {
    installFakeHost({ pick_export_path: '/tmp/k.txt', write_export_file: null });
    backend.on('GET /api/security/key', jsonAnswer({ error_code: 'CREDENTIAL_STORE_UNAVAILABLE', detail: 'x' }, 503));
    await expect(backupEncryptionKey()).resolves.toBe(false);
    expect(backend.sentTo('PUT /api/settings')).toEqual([]);
    expect(toasts.error).toHaveBeenCalledTimes(1);
  });
});

describe('the key restore', () => {
  it('sends the pasted key trimmed and marks it backed up', async () => {
    backend.on('POST /api/security/key', jsonAnswer({}));
    await restoreEncryptionKey('  a2V5  \n');
    expect(backend.sentTo('POST /api/security/key').map((request) => request.body)).toEqual([{ key_base64: 'a2V5' }]);
    expect(backend.sentTo('PUT /api/settings').map((request) => request.body)).toEqual([{ key_backup_done: 'true' }]);
  });

  it('marks nothing when the backend refuses the key', async () => {
    backend.on('POST /api/security/key', jsonAnswer({ error_code: 'KEY_MISMATCH', detail: 'x' }, 409));
    await expect(restoreEncryptionKey('a2V5')).rejects.toBeInstanceOf(ApiError);
    expect(backend.sentTo('PUT /api/settings')).toEqual([]);
  });

  it.each([
    ['KEY_MISMATCH', 'settings', 'moveMachine.keyMismatch'],
    ['CREDENTIAL_STORE_UNAVAILABLE', 'wizard', 'moveMachine.credentialStoreUnavailable'],
    ['INVALID_ENCRYPTION_KEY', 'wizard', 'moveMachine.keyInvalid'],
    ['INVALID_ENCRYPTION_KEY', 'settings', 'settings.keyRestoreFailed'],
    ['INTERNAL_ERROR', 'wizard', 'settings.keyRestoreFailed'],
  ] as const)('%s in the %s names %s', (code, place, key) => {
    expect(restoreFailureKey(new ApiError(400, 'x', code), place)).toBe(key);
  });
});

describe('the busy flag', () => {
  it('lets one step run at a time and clears after a failure', async () => {
    let release: () => void = () => undefined;
    const first = whileBusy(() => new Promise<void>((resolve) => (release = resolve)));
    const second = vi.fn(async () => undefined);
    await whileBusy(second);
    expect(second).not.toHaveBeenCalled();
    expect(useDataSecurityStore.getState().busy).toBe(true);
    release();
    await first;
    expect(useDataSecurityStore.getState().busy).toBe(false);
    await expect(whileBusy(async () => Promise.reject(new Error('x')))).rejects.toThrow('x');
    expect(useDataSecurityStore.getState().busy).toBe(false);
  });
});
