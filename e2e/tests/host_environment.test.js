// What the host sets up around itself: the environment it gives the web
// engine and the backend, the web engine's files inside the data directory, owner-only logs, the
// integration setting read from the keyring, and one instance per data
// directory without a session bus.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { chmodSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { hostBinary, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { clearIntegrationSetting, storeIntegrationSetting } from '../lib/integration_setting.js';
import { backendPid, parentOf, processRuns } from '../lib/processes.js';

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

async function waitForManagedOrigin(client) {
  return waitFor(
    async () => {
      const u = await client.getUrl();
      return u.startsWith('http://127.0.0.1:') ? u : null;
    },
    { timeout: STARTUP_TIMEOUT, message: 'the window on the backend origin' },
  );
}

function environOf(pid) {
  const entries = readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').filter(Boolean);
  return Object.fromEntries(entries.map((e) => [e.slice(0, e.indexOf('=')), e.slice(e.indexOf('=') + 1)]));
}

const mode = (file) => statSync(file).mode & 0o777;

// A launcher that gives only the host, not the driver, some variables of its
// own.
function hostWith(vars) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-wrap-'));
  const script = path.join(dir, 'veskor');
  const exports = Object.entries(vars).map(([k, v]) => `export ${k}='${v}'`).join('\n');
  writeFileSync(script, `#!/bin/sh\n${exports}\nexec '${hostBinary}' "$@"\n`);
  chmodSync(script, 0o755);
  return { binary: script, cleanup: () => rmSync(dir, { recursive: true, force: true }) };
}

describe('host environment', () => {
  let host;
  const xdg = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-xdg-'));
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(xdg, { recursive: true, force: true });
    }
  });

  it('boots to the shell on the backend origin', async () => {
    delete process.env.WEBKIT_DISABLE_DMABUF_RENDERER;
    host = await startHost({ env: { XDG_CACHE_HOME: path.join(xdg, 'cache'), XDG_DATA_HOME: path.join(xdg, 'data') } });
    await waitForManagedOrigin(host.client);
    await waitFor(
      async () => (await host.client.executeScript('return document.body ? document.body.innerText : ""', [])).includes('Anonymize'),
      { timeout: STARTUP_TIMEOUT, message: 'the shell' },
    );
  });

  it('gives the web engine and the backend the rendering switch, and ignores SIGPIPE', async () => {
    const backend = backendPid(host.dataDir);
    assert.ok(backend > 0);
    assert.equal(environOf(backend).WEBKIT_DISABLE_DMABUF_RENDERER, '1');
    const hostPid = parentOf(backend);
    const sigIgn = readFileSync(`/proc/${hostPid}/status`, 'utf8').match(/^SigIgn:\s*([0-9a-f]+)$/m)[1];
    assert.ok((BigInt(`0x${sigIgn}`) >> 12n) & 1n, 'SIGPIPE (13) is ignored');
  });

  it("keeps the web engine's files inside the data directory and the logs for the owner", async () => {
    assert.ok(statSync(path.join(host.dataDir, 'webkit')).isDirectory());
    for (const dir of ['cache', 'data']) {
      const entries = existsSync(path.join(xdg, dir)) ? readdirSync(path.join(xdg, dir)) : [];
      assert.ok(!entries.includes('veskor'), `nothing of the web engine in XDG ${dir}: ${entries}`);
    }
    assert.equal(mode(host.dataDir), 0o700);
    assert.equal(mode(path.join(host.dataDir, 'logs')), 0o700);
    for (const file of readdirSync(path.join(host.dataDir, 'logs')))
      assert.equal(mode(path.join(host.dataDir, 'logs', file)), 0o600, file);
    assert.equal(mode(path.join(host.dataDir, 'backend.pid')), 0o600);
  });
});

describe('integration setting on in the keyring', () => {
  let host;
  after(async () => {
    try {
      await host?.stop();
    } finally {
      // Off again for every later host, whatever failed before.
      clearIntegrationSetting();
    }
  });

  it('starts the backend with an integration token', async (t) => {
    try {
      storeIntegrationSetting('{"enabled":true}');
    } catch (error) {
      return t.skip(`no secret service to write to: ${error.message}`);
    }
    host = await startHost();
    await waitForManagedOrigin(host.client);
    const env = environOf(backendPid(host.dataDir));
    assert.match(env.VESKOR_INTEGRATION_TOKEN ?? '', UUID);
    assert.notEqual(env.VESKOR_INTEGRATION_TOKEN, env.VESKOR_API_TOKEN);
  });
});

describe('one instance per data directory without a session bus', () => {
  let host;
  after(async () => {
    await host?.stop();
  });

  it('a second launch finds the data directory in use, starts nothing and leaves the first backend running', async () => {
    const noBus = hostWith({ DBUS_SESSION_BUS_ADDRESS: 'unix:path=/nonexistent/veskor-e2e-bus' });
    host = await startHost(noBus);
    await waitForManagedOrigin(host.client);
    const backend = backendPid(host.dataDir);
    assert.ok(processRuns(backend));

    const second = spawn(noBus.binary, [], { env: host.env, stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    second.stderr.on('data', (d) => (err += d));
    const code = await new Promise((resolve) => second.on('exit', (c) => resolve(c)));
    assert.equal(code, 0);
    assert.match(err, /already running with the data directory of/);
    assert.ok(processRuns(backend), 'the first instance keeps its backend');
    assert.equal(backendPid(host.dataDir), backend);
    const log = readFileSync(path.join(host.dataDir, 'logs', 'velta-host.log'), 'utf8');
    assert.equal(log.split('\n').filter((l) => l.startsWith('Spawning backend')).length, 1);
  });
});

describe('one instance per data directory, the first with a session bus and the second without', () => {
  let host;
  after(async () => {
    await host?.stop();
  });

  it('the second launch takes nothing from the first: its backend keeps running and stays recorded', async () => {
    host = await startHost();
    await waitForManagedOrigin(host.client);
    const backend = backendPid(host.dataDir);
    assert.ok(processRuns(backend));

    const env = { ...host.env };
    delete env.DBUS_SESSION_BUS_ADDRESS;
    const second = spawn(hostBinary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let err = '';
    second.stderr.on('data', (d) => (err += d));
    // A second full instance would never end by itself: it is stopped after
    // the deadline and the test fails. Without a session bus of its own, the
    // second launch starts one first and waits out a bus call that nobody
    // answers (about 25 s), more on a busy machine.
    const code = await new Promise((resolve) => {
      const timer = setTimeout(() => {
        second.kill('SIGKILL');
        resolve('still running after 120 s');
      }, 120000);
      second.on('exit', (c) => {
        clearTimeout(timer);
        resolve(c);
      });
    });
    assert.equal(code, 0, err);
    assert.match(err, /already running with the data directory of/);
    assert.ok(processRuns(backend), 'the first instance keeps its backend');
    assert.equal(backendPid(host.dataDir), backend);
    const log = readFileSync(path.join(host.dataDir, 'logs', 'velta-host.log'), 'utf8');
    assert.equal(log.split('\n').filter((l) => l.startsWith('Spawning backend')).length, 1);
    assert.doesNotMatch(log, /Backend exited unexpectedly/);
  });
});
