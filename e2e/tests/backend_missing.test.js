// A host whose backend is not installed: the page stays on the embedded
// start-up page, is refused the backend's identity and learns of the failure.
import assert from 'node:assert/strict';
import { copyFileSync, existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

// A copy of the host in a folder of its own has no backend beside it.
const installDir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-bare-'));
const bareHost = path.join(installDir, 'veskor');
copyFileSync(process.env.VESKOR_HOST_BINARY, bareHost);
process.env.VESKOR_HOST_BINARY = bareHost;
const { invoke, startHost, waitFor } = await import('../lib/host.js');

describe('missing backend', () => {
  let host;
  before(async () => {
    host = await startHost({ env: { PATH: '/usr/bin:/bin' } });
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(installDir, { recursive: true, force: true });
    }
  });

  it('records the failed engine self-check for the embedded page', async () => {
    const failure = await waitFor(
      async () => {
        const answer = await invoke(host.client, 'get_backend_failure');
        return answer.ok ? answer : null;
      },
      { timeout: 20000, message: 'the recorded failure' },
    );
    assert.deepEqual(failure, { ok: 'engine_import' });
    assert.deepEqual(await invoke(host.client, 'is_backend_ready'), { ok: false });
    const log = readFileSync(path.join(host.dataDir, 'logs', 'velta-host.log'), 'utf8');
    assert.match(log, /ERROR: Packaged engine import self-check failed \(spawn\)\n/);
    assert.doesNotMatch(log, /Spawning backend/);
    assert.ok(!existsSync(path.join(host.dataDir, 'backend.pid')));
  });

  it('keeps the window on the embedded page and refuses it the identity', async () => {
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    for (const command of ['get_api_token', 'get_launch_identity']) {
      assert.deepEqual(await invoke(host.client, command), { err: 'unmanaged webview origin' });
    }
  });
});
