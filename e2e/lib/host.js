// Drives the real host through WebKitWebDriver: one driver process and one
// automation session per test file, each with a fresh data directory.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import WebDriver from 'webdriver';

import { seedSettings } from './seeded_settings.js';

export const hostBinary = process.env.VESKOR_HOST_BINARY;
if (!hostBinary) throw new Error('VESKOR_HOST_BINARY must name the built host');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

async function waitForDriver(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

// Starts WebKitWebDriver and a session on `binary` (the built host unless
// another is named); `cleanup` runs after the session ends.
// tourTaken: the data folder starts with the guided tour marked as taken, so
// it does not start by itself over the page the test works in; settings: more
// settings the data folder starts with, by key; dataDir: a data folder of an
// earlier session to start again with (the caller removes it).
export async function startHost({ env = {}, binary = hostBinary, cleanup = () => {}, tourTaken = false, settings = {}, dataDir: kept } = {}) {
  const dataDir = kept ?? mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-'));
  const hostEnv = {
    ...process.env,
    VESKOR_E2E_AUTOMATION: '1',
    VESKOR_DATA_DIR: dataDir,
    ...env,
  };
  delete hostEnv.APPDIR;
  const seeded = { ...(tourTaken && { onboarding_tour_version: '2', onboarding_completed: 'true' }), ...settings };
  if (Object.keys(seeded).length > 0) await seedSettings(binary, hostEnv, seeded);
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  driver.stdout.on('data', (d) => (output += d));
  driver.stderr.on('data', (d) => (output += d));
  await waitForDriver(port, Date.now() + 15000);
  const client = await WebDriver.newSession({
    hostname: '127.0.0.1',
    port,
    logLevel: 'warn',
    connectionRetryTimeout: 60000,
    capabilities: {
      'webkitgtk:browserOptions': { binary, args: ['--automation'] },
    },
  });
  return {
    client,
    binary,
    dataDir,
    env: hostEnv,
    output: () => output,
    async stop() {
      try {
        await client.deleteSession();
      } catch {
        // the host may already be gone
      }
      driver.kill('SIGTERM');
      // The web process may still write its cache while it exits: retry while
      // the folder fills up again under the removal.
      if (!kept) rmSync(dataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      cleanup();
    },
  };
}

// Calls a command through the page's command channel; resolves to
// { ok: value } or { err: message }.
export async function invoke(client, command, args = {}) {
  return client.executeAsyncScript(
    `const [command, args, done] = arguments;
     window.__VELTA_IPC__.invoke(command, args).then(
       (value) => done({ ok: value === undefined ? null : value }),
       (error) => done({ err: String(error) }));`,
    [command, args],
  );
}

export async function waitFor(check, { timeout = 15000, interval = 100, message = 'condition' } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  while (Date.now() < deadline) {
    last = await check();
    if (last) return last;
    await new Promise((r) => setTimeout(r, interval));
  }
  throw new Error(`timed out waiting for ${message}`);
}
