// Drives the real host through WebKitWebDriver: one driver process and one
// automation session per test file, each with a fresh data directory. The
// driver, the host it starts and everything the host starts (backend, web
// engine processes) form one process tree, which stopping the host ends
// before its folders are removed.
import { mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import WebDriver from 'webdriver';

import './file_guard.js';
import { checkedOwnDataFolder } from './own_data_folder.js';
import { ProcessTree } from './process_tree.js';
import { seedSettings } from './seeded_settings.js';

export const hostBinary = process.env.VESKOR_HOST_BINARY;
if (!hostBinary) throw new Error('VESKOR_HOST_BINARY must name the built host');

// How long a start may take on a busy machine: the driver listening, the
// session (the host's window) made, the page on the backend's origin, the
// first heading, the backend ready.
export const STARTUP_TIMEOUT = 180000;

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
      const res = await fetch(`http://127.0.0.1:${port}/status`, { signal: AbortSignal.timeout(5000) });
      if (res.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error('WebKitWebDriver did not start');
}

// Resolves to what `promise` resolves to, or rejects after `ms`.
function within(promise, ms, what) {
  let timer;
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

// Starts WebKitWebDriver and a session on `binary` (the built host unless
// another is named); `cleanup` runs after the session ends.
// tourTaken: the data folder starts with the guided tour marked as taken, so
// it does not start by itself over the page the test works in; settings: more
// settings the data folder starts with, by key; dataDir: a data folder of an
// earlier session to start again with (the caller removes it);
// sessionTimeout: how long the host may take to open its window.
// When the start fails, whatever it started is ended before the error is
// passed on.
export async function startHost({ env = {}, binary = hostBinary, cleanup = () => {}, tourTaken = false, settings = {}, dataDir: kept, sessionTimeout = STARTUP_TIMEOUT } = {}) {
  const dataDir = kept ?? mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-'));
  const tree = new ProcessTree(`the host on ${dataDir}`);
  let hostEnv;
  try {
    hostEnv = tree.env(checkedOwnDataFolder({
      ...process.env,
      VESKOR_E2E_AUTOMATION: '1',
      VESKOR_DATA_DIR: dataDir,
      ...env,
    }));
  } catch (error) {
    if (!kept) rmSync(dataDir, { recursive: true, force: true });
    throw error;
  }
  delete hostEnv.APPDIR;
  let client;
  let output = '';
  let stopping;
  // grace: how long the host may take to end by itself once its driver has.
  const stop = ({ grace = 15000 } = {}) =>
    (stopping ??= (async () => {
      try {
        // The driver closes the host's window; it may be gone already.
        if (client) await within(client.deleteSession(), 30000, 'ending the WebDriver session').catch(() => {});
        tree.signal('SIGTERM', tree.members().filter((pid) => tree.sessions.has(pid)));
        // The host ends once its driver has; the backend and the web
        // engine's processes end with it. Nothing of it runs any more before
        // its folders go.
        await tree.end({ grace });
      } finally {
        try {
          // Only a fallback: nothing writes into the folder any more.
          if (!kept) rmSync(dataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
        } finally {
          cleanup();
        }
      }
    })());
  try {
    const seeded = { ...(tourTaken && { onboarding_tour_version: '2', onboarding_completed: 'true' }), ...settings };
    if (Object.keys(seeded).length > 0) await seedSettings(binary, hostEnv, seeded);
    const port = await freePort();
    const driver = tree.spawn('WebKitWebDriver', [`--port=${port}`], { env: hostEnv, stdio: ['ignore', 'pipe', 'pipe'] });
    driver.stdout.on('data', (d) => (output += d));
    driver.stderr.on('data', (d) => (output += d));
    await waitForDriver(port, Date.now() + 60000);
    // One request, never sent again: a request given up on would leave its
    // host starting, and a second one would start another host.
    client = await WebDriver.newSession({
      hostname: '127.0.0.1',
      port,
      logLevel: 'warn',
      connectionRetryTimeout: sessionTimeout,
      connectionRetryCount: 0,
      capabilities: {
        'webkitgtk:browserOptions': { binary, args: ['--automation'] },
      },
    });
    // The session's commands: two minutes each (a screenshot on a busy
    // machine can take one), sent again on a lost connection.
    client.options.connectionRetryTimeout = 120000;
    client.options.connectionRetryCount = 3;
  } catch (error) {
    await stop({ grace: 0 }).catch((stopError) => {
      error.message += ` (and stopping what was started failed: ${stopError.message})`;
    });
    if (output) error.message += `\nWebKitWebDriver said: ${output.slice(-2000)}`;
    throw error;
  }
  return {
    client,
    binary,
    dataDir,
    env: hostEnv,
    output: () => output,
    stop: () => stop(),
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
