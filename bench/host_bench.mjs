// Measures the real host through WebKitWebDriver and compares it with the
// bare WebKitGTK window (bench/minimal_window) in the same session:
//  - command-channel round trip of a trivial command against a bare
//    custom-scheme fetch of a small embedded file, in the same web view;
//  - start-up: process start to the embedded page's scripts having run;
//  - resident memory of the host process (without the engine's children).
// Prints one ratio per line.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';

import { invoke, startHost, waitFor } from '../e2e/lib/host.js';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2000);
const [minimalWindow, distDir] = process.argv.slice(2);

function startEpochMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const startTicks = Number(fields[19]);
  const btime = Number(/btime (\d+)/.exec(readFileSync('/proc/stat', 'utf8'))[1]);
  const hz = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());
  return (btime + startTicks / hz) * 1000;
}

function rssKib(pid) {
  return Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

const host = await startHost();
try {
  await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the embedded page' });
  const pid = Number(execFileSync('pgrep', ['-n', '-f', process.env.VESKOR_HOST_BINARY]).toString().trim());

  const dcl = await host.client.executeScript(
    `const n = performance.getEntriesByType('navigation')[0];
     return performance.timeOrigin + n.domContentLoadedEventStart;`,
    [],
  );
  const hostStartup = dcl - startEpochMs(pid);
  const hostRss = rssKib(pid);

  await invoke(host.client, 'plugin:app|version'); // warm up
  const timings = await host.client.executeAsyncScript(
    `const [rounds, done] = arguments;
     (async () => {
       // Whole loops: the page clock is too coarse for single calls.
       let t = performance.now();
       for (let i = 0; i < rounds; i++) await window.__VELTA_IPC__.invoke('plugin:app|version');
       const ipc = (performance.now() - t) / rounds;
       t = performance.now();
       for (let i = 0; i < rounds; i++) await (await fetch('velta://localhost/favicon.svg')).text();
       const scheme = (performance.now() - t) / rounds;
       done({ ipc, scheme });
     })();`,
    [ROUNDS],
  );
  const ipcMs = timings.ipc;
  const schemeMs = timings.scheme;

  const baseline = spawnSync(minimalWindow, [distDir], { env: process.env, encoding: 'utf8', timeout: 120000 });
  const line = baseline.stdout.split('\n').find((l) => l.startsWith('{'));
  if (!line) throw new Error(`the minimal window printed nothing: ${baseline.stderr}`);
  const minimal = JSON.parse(line);

  console.log(`command round trip: ${ipcMs.toFixed(3)} ms vs bare custom-scheme fetch ${schemeMs.toFixed(3)} ms (mean of ${ROUNDS}) -> ratio ${(ipcMs / schemeMs).toFixed(2)}`);
  console.log(`start-up to page scripts run: host ${hostStartup.toFixed(0)} ms vs minimal window ${minimal.startup_ms.toFixed(0)} ms -> ratio ${(hostStartup / minimal.startup_ms).toFixed(2)}`);
  console.log(`resident memory: host ${hostRss} KiB vs minimal window ${minimal.rss_kib} KiB -> ratio ${(hostRss / minimal.rss_kib).toFixed(2)}`);
} finally {
  await host.stop();
}
