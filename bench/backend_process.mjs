// Starts the stand-in backend on a free loopback port for a benchmark and
// answers its API base once the backend has announced where it listens. It
// runs on the data folder the caller made for it, never on the user's.
import { spawn } from 'node:child_process';

import { checkedOwnDataFolder } from '../e2e/lib/own_data_folder.js';

export const benchToken = 'bench-token';
export const benchLaunchId = 'bench-launch';
export const benchHeaders = { 'X-Veskor-Token': benchToken, 'X-Veskor-Launch-Id': benchLaunchId };

export async function startBackend(backendBinary, dataDir) {
  const env = checkedOwnDataFolder({
    ...process.env,
    VESKOR_API_TOKEN: benchToken,
    VESKOR_NATIVE_LAUNCH_ID: benchLaunchId,
    VESKOR_DATA_DIR: dataDir,
  });
  const child = spawn(backendBinary, ['serve', '--host', '127.0.0.1', '--port', '0'], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const line = /VESKOR_SIDECAR_BOUND (\{.*\})/.exec(out);
      if (line) resolve(JSON.parse(line[1]).port);
    });
    child.on('exit', () => reject(new Error('the backend ended before announcing')));
  });
  return { child, base: `http://127.0.0.1:${port}/api` };
}
