import { describe, expect, it, vi } from 'vitest';
import { installFakeHost } from '../test-support/fakeHost';

async function loadUpdates() {
  vi.resetModules();
  return import('./updates');
}

describe('checkForUpdate keeps only download addresses of the maker', () => {
  const cases = [
    { url: 'https://download.veskor.app/Veskor-1.1.0.AppImage', kept: true },
    { url: 'https://veskor.app/download', kept: true },
    { url: 'https://www.veskor.app/', kept: true },
    { url: 'http://download.veskor.app/Veskor.AppImage', kept: false },
    { url: 'https://veskor.app.evil.example/', kept: false },
    { url: 'https://evil.example/?host=veskor.app', kept: false },
    { url: 'javascript:alert(1)', kept: false },
    { url: '', kept: false },
    { url: 'not a url', kept: false },
  ];
  it.each(cases)('$url kept: $kept', async ({ url, kept }) => {
    installFakeHost({ check_for_update: { version: '1.1.0', url, notes: null } });
    const { checkForUpdate } = await loadUpdates();
    const info = await checkForUpdate('de');
    expect(info?.url).toBe(kept ? url : 'https://veskor.app/#download');
  });

  it('answers null for a failed check and in browser mode', async () => {
    const { checkForUpdate } = await loadUpdates();
    await expect(checkForUpdate()).resolves.toBeNull();
    installFakeHost({ check_for_update: () => { throw 'unmanaged webview origin'; } });
    await expect(checkForUpdate()).resolves.toBeNull();
  });
});

describe('getAppVersion', () => {
  it('answers 1.0.10 in browser mode', async () => {
    const { getAppVersion } = await loadUpdates();
    await expect(getAppVersion()).resolves.toBe('1.0.10');
  });

  it('asks the host once per page', async () => {
    const host = installFakeHost({ 'plugin:app|version': '2.3.4' });
    const { getAppVersion } = await loadUpdates();
    const answers = await Promise.all([getAppVersion(), getAppVersion()]);
    expect(answers).toEqual(['2.3.4', '2.3.4']);
    expect(host.calls).toHaveLength(1);
  });

  it('falls back to 1.0.10 when the host cannot tell', async () => {
    installFakeHost({});
    const { getAppVersion } = await loadUpdates();
    await expect(getAppVersion()).resolves.toBe('1.0.10');
  });
});

describe('installNativeUpdate', () => {
  it('reports progress while installing and ends its subscription when done or failed', async () => {
    const progress: [number, number | null][] = [];
    const host = installFakeHost({
      install_native_update: () => {
        host.emit('update-download-progress', { downloaded: 10, total: 100 });
        host.emit('update-download-progress', { downloaded: 20, total: null });
        return null;
      },
    });
    const { installNativeUpdate } = await loadUpdates();
    await installNativeUpdate((downloaded, total) => progress.push([downloaded, total]));
    expect(progress).toEqual([
      [10, 100],
      [20, null],
    ]);
    expect(host.listenerCount('update-download-progress')).toBe(0);
  });

  it("throws the host's error after ending its subscription", async () => {
    const host = installFakeHost({ install_native_update: () => { throw 'no update is pending'; } });
    const { installNativeUpdate } = await loadUpdates();
    await expect(installNativeUpdate(() => undefined)).rejects.toThrow('no update is pending');
    await Promise.resolve();
    expect(host.listenerCount('update-download-progress')).toBe(0);
  });
});

describe('integration wrappers in browser mode', () => {
  it('report the integration as off and no pending document', async () => {
    vi.resetModules();
    const { getIntegrationStatus, setIntegrationEnabled, getIntegrationIntent } = await import('./integration');
    await expect(getIntegrationStatus()).resolves.toEqual({ enabled: false, running: false });
    await expect(setIntegrationEnabled(true)).resolves.toEqual({ enabled: false, running: false });
    await expect(getIntegrationIntent()).resolves.toBeNull();
  });
});
