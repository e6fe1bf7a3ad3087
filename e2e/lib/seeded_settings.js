// Settings a fresh data folder holds before the host starts, as an earlier
// start of the application would have left them: the host's own backend is
// run once on the folder and given them through its API. The tests use it to
// mark the guided tour as taken (else it starts by itself on the first
// window) or to choose the interface language.
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import path from 'node:path';

import { checkedOwnDataFolder } from './own_data_folder.js';

const ANNOUNCEMENT = 'VESKOR_SIDECAR_BOUND ';

export async function seedSettings(hostBinary, env, settings) {
  const backend = path.join(path.dirname(hostBinary), 'backend', 'veskor-backend');
  if (!existsSync(backend)) throw new Error(`no backend next to ${hostBinary} to seed settings with`);
  const child = spawn(backend, ['serve', '--host', '127.0.0.1', '--port', '0', '--dev-allow-no-token'], {
    env: checkedOwnDataFolder(env),
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  let log = '';
  child.stderr.on('data', (chunk) => (log += chunk));
  try {
    const port = await new Promise((resolve, reject) => {
      let out = '';
      const timer = setTimeout(() => reject(new Error(`the backend did not announce its port: ${log}`)), 30000);
      child.stdout.on('data', (chunk) => {
        out += chunk;
        const line = out.split('\n').slice(0, -1).find((candidate) => candidate.startsWith(ANNOUNCEMENT));
        if (line) {
          clearTimeout(timer);
          resolve(JSON.parse(line.slice(ANNOUNCEMENT.length)).port);
        }
      });
      child.on('exit', (code) => reject(new Error(`the backend ended (${code}) before announcing its port: ${log}`)));
    });
    // The API takes one setting per request.
    for (const [key, value] of Object.entries(settings)) {
      const answer = await fetch(`http://127.0.0.1:${port}/api/settings`, {
        method: 'PUT',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ [key]: value }),
      });
      if (!answer.ok) throw new Error(`seeding the setting ${key} failed: ${answer.status} ${await answer.text()}`);
    }
  } finally {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      await ended;
    }
  }
}
