// The host starts the stand-in backend found next to it, moves its window to
// the backend's origin, hands the managed page its token, reports the
// backend's death and stops it when the host ends.
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { invoke, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { backendPid, commandLine, parentOf, processRuns } from '../lib/processes.js';

const MANAGED_URL = /^http:\/\/127\.0\.0\.1:(\d+)\/$/;
const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/;

async function waitForManagedOrigin(client) {
  const url = await waitFor(
    async () => {
      const current = await client.getUrl();
      return MANAGED_URL.test(current) && current;
    },
    { timeout: STARTUP_TIMEOUT, message: 'the window on the backend origin' },
  );
  return Number(url.match(MANAGED_URL)[1]);
}

// Runs a fetch inside the page and answers its status.
function pageFetchStatus(client, url, headers) {
  return client.executeAsyncScript(
    `const [url, headers, done] = arguments;
     fetch(url, { headers }).then((r) => done(r.status), (e) => done(String(e)));`,
    [url, headers],
  );
}

function hostLog(dataDir) {
  const file = path.join(dataDir, 'logs', 'velta-host.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

describe('backend supervisor', () => {
  let host;
  let port;
  before(async () => {
    host = await startHost();
  });
  after(async () => {
    await host?.stop();
  });

  it('moves the window to the backend origin, which serves the web interface', async () => {
    port = await waitForManagedOrigin(host.client);
    await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the title' });
    const root = await host.client.executeScript('return document.getElementById("root") !== null', []);
    assert.equal(root, true);
    assert.match(hostLog(host.dataDir), new RegExp(`Backend ready on port ${port}\\n`));
  });

  it('runs the backend found next to the host as a child of the host', async () => {
    const pid = backendPid(host.dataDir);
    assert.ok(pid > 0, 'backend.pid names the backend');
    assert.ok(processRuns(pid));
    assert.match(commandLine(pid), /\/bin\/backend\/veskor-backend serve --host 127\.0\.0\.1 --port 0$/);
    assert.match(commandLine(parentOf(pid)), /\/bin\/veskor\b/);
  });

  it('gives the managed page the identity the backend checks', async () => {
    const token = await invoke(host.client, 'get_api_token');
    const launch = await invoke(host.client, 'get_launch_identity');
    assert.match(token.ok ?? String(token.err), UUID);
    assert.match(launch.ok ?? String(launch.err), UUID);
    assert.notEqual(token.ok, launch.ok);
    assert.deepEqual(await invoke(host.client, 'is_backend_ready'), { ok: true });
    // The backend accepts exactly this pair on its protected API.
    const base = `http://127.0.0.1:${port}/api/readiness`;
    assert.equal(await pageFetchStatus(host.client, base, { 'X-Veskor-Token': token.ok, 'X-Veskor-Launch-Id': launch.ok }), 200);
    assert.equal(await pageFetchStatus(host.client, base, { 'X-Veskor-Token': launch.ok, 'X-Veskor-Launch-Id': launch.ok }), 401);
  });

  it('reports a backend killed from outside: backend-died, not ready, a crash report', async () => {
    const reports = path.join(host.dataDir, 'crash-reports');
    mkdirSync(reports, { recursive: true });
    writeFileSync(path.join(reports, '.enabled'), '');
    await host.client.executeAsyncScript(
      `const done = arguments[0];
       window.__backendDied = null;
       window.__VELTA_IPC__.listen('backend-died', (event) => { window.__backendDied = { payload: event.payload }; }).then(() => done());`,
      [],
    );
    const pid = backendPid(host.dataDir);
    process.kill(pid, 'SIGKILL');

    const died = await waitFor(() => host.client.executeScript('return window.__backendDied', []), {
      timeout: 10000,
      message: 'backend-died',
    });
    assert.deepEqual(died, { payload: null });
    assert.deepEqual(await invoke(host.client, 'is_backend_ready'), { ok: false });
    assert.match(hostLog(host.dataDir), /Backend exited unexpectedly \(signal: 9 \(SIGKILL\)\) — see sidecar-stderr\.log\n/);
    assert.ok(!processRuns(pid), 'the host collected the dead backend');

    const files = readdirSync(reports).filter((name) => name.endsWith('.json'));
    assert.equal(files.length, 1);
    assert.match(files[0], /^\d{10}-host-[0-9a-f]{8}\.json$/);
    const { attempts, report } = JSON.parse(readFileSync(path.join(reports, files[0]), 'utf8'));
    assert.equal(attempts, 0);
    assert.equal(report.error_code, 'host_sidecar_died');
    assert.equal(report.app_version, '1.0.10');
    assert.deepEqual(report.frames, []);
    assert.equal(report.context.exit_code, null);
    assert.equal(report.context.signal, 9);
    assert.equal(typeof report.context.uptime_secs, 'number');
    // The death watch leaves the pid file for the next start to clear.
    assert.equal(backendPid(host.dataDir), pid);
  });
});

describe('host exit', () => {
  let host;
  before(async () => {
    host = await startHost();
  });
  after(async () => {
    await host?.stop();
  });

  it('kills and collects the backend and removes backend.pid when the automation parent ends', async () => {
    await waitForManagedOrigin(host.client);
    const backend = backendPid(host.dataDir);
    const hostPid = parentOf(backend);
    const driver = parentOf(hostPid);
    assert.match(commandLine(driver), /WebKitWebDriver/);

    process.kill(driver, 'SIGKILL');
    await waitFor(() => !processRuns(hostPid), { timeout: 15000, message: 'the host to end' });
    assert.ok(!processRuns(backend), 'no backend outlives the host');
    assert.ok(!existsSync(path.join(host.dataDir, 'backend.pid')));
    assert.match(
      hostLog(host.dataDir),
      /Automation parent process ended — exiting through the normal shutdown path\n/,
    );
  });
});
