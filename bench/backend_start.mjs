// Supervisor overhead: time from host start until its window is on the
// backend's origin (the readiness navigation, just before `backend-ready`),
// against the stand-in backend's own time from start to its listener
// announcement. Prints the ratio.
import { readFileSync } from 'node:fs';
import { execFileSync } from 'node:child_process';

import { startHost, waitFor } from '../e2e/lib/host.js';
import { makeOwnDataFolder } from '../e2e/lib/own_data_folder.js';
import { startBackend } from './backend_process.mjs';

const [backendBinary] = process.argv.slice(2);

function startEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const startTicks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const btime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]);
  const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
  return (btime + startTicks / hz) * 1000;
}

// One start of the backend on a fresh data folder of its own, as the host
// starts it on a first start.
async function backendAnnouncementMs() {
  const folder = makeOwnDataFolder('veskor-bench-start-');
  try {
    const started = Date.now();
    const { child } = await startBackend(backendBinary, folder.dir);
    const ms = Date.now() - started;
    const ended = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGKILL');
    await ended;
    return ms;
  } finally {
    folder.remove();
  }
}

const host = await startHost();
try {
  const pid = Number(execFileSync('pgrep', ['-n', '-f', process.env.VESKOR_HOST_BINARY]).toString().trim());
  await waitFor(async () => /^http:\/\/127\.0\.0\.1:\d+\/$/.test(await host.client.getUrl()), {
    timeout: 120000,
    interval: 20,
    message: 'the backend origin',
  });
  const hostMs = Date.now() - startEpochMs(pid);
  const runs = [];
  for (let i = 0; i < 5; i++) runs.push(await backendAnnouncementMs());
  runs.sort((a, b) => a - b);
  const backendMs = runs[2];
  console.log(`host start to backend-ready: ${hostMs.toFixed(0)} ms vs stand-in start to announcement ${backendMs} ms (median of 5) -> ratio ${(hostMs / backendMs).toFixed(1)}`);
} finally {
  await host.stop();
}
