// Stopping a host, also one whose start failed, leaves nothing of it running
// (driver, host, backend, web engine processes) before its data folder goes:
// a later test gets a quiet machine and no process writes into a removed
// folder.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { invoke, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { processesWithDataDir } from '../lib/processes.js';

describe('stopping hosts', () => {
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-stopping-'));
  after(() => rmSync(scratch, { recursive: true, force: true }));

  it('leaves nothing of a host on its backend running, then removes its data folder', async () => {
    const host = await startHost({ tourTaken: true });
    try {
      await waitFor(async () => (await invoke(host.client, 'is_backend_ready')).ok === true, {
        timeout: STARTUP_TIMEOUT,
        message: 'backend ready',
      });
      const running = processesWithDataDir(host.dataDir).join('\n');
      for (const part of ['WebKitWebDriver', 'veskor-backend', 'WebKitWebProcess', 'WebKitNetworkProcess'])
        assert.ok(running.includes(part), `${part} runs before the stop:\n${running}`);
    } finally {
      await host.stop();
    }
    assert.deepEqual(processesWithDataDir(host.dataDir), []);
    assert.equal(existsSync(host.dataDir), false);
  });

  it('leaves nothing running when the window never opens and the session request times out', async () => {
    const dataDir = path.join(scratch, 'data');
    const binary = path.join(scratch, 'veskor');
    // A host stuck in its start, and a process of its own besides.
    writeFileSync(binary, '#!/bin/sh\nsleep 600 &\nexec sleep 600\n');
    chmodSync(binary, 0o755);
    await assert.rejects(startHost({ binary, dataDir, sessionTimeout: 5000 }), /UND_ERR_HEADERS_TIMEOUT|timed out|timeout/i);
    assert.deepEqual(processesWithDataDir(dataDir), []);
  });
});
