// Starts the host from a copy of its program in a folder of its own, where no
// backend lies beside it: the launch finds nothing to start, so the window
// stays on the embedded page and the managed origin stays unset for as long
// as a test needs.
import { spawn } from 'node:child_process';
import { chmodSync, copyFileSync, linkSync, mkdtempSync, rmSync } from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import WebDriver from 'webdriver';

import { hostBinary } from './host.js';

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

// A copy of the host program in a fresh folder (a hard link when possible).
function isolatedBinary() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-bin-'));
  const binary = path.join(dir, 'veskor');
  try {
    linkSync(hostBinary, binary);
  } catch {
    copyFileSync(hostBinary, binary);
    chmodSync(binary, 0o755);
  }
  return { dir, binary };
}

export async function startBackendlessHost({ env = {} } = {}) {
  const { dir: binDir, binary } = isolatedBinary();
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-'));
  const hostEnv = {
    ...process.env,
    VESKOR_E2E_AUTOMATION: '1',
    VESKOR_DATA_DIR: dataDir,
    ...env,
  };
  delete hostEnv.APPDIR;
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
      rmSync(dataDir, { recursive: true, force: true });
      rmSync(binDir, { recursive: true, force: true });
    },
  };
}
