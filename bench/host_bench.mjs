// Measures the real host and compares it with the bare WebKitGTK window
// (bench/minimal_window) in the same session:
//  - command-channel round trip of a trivial command against the bare
//    window's custom-scheme POST echo: both windows under WebDriver at once,
//    driven from their page the same way, in alternating blocks (host, bare,
//    host, ...); the median block of each, target 1.2x the bare echo;
//  - start-up: process start to the embedded page's scripts having run, both
//    programs started directly (as a user starts them), median of alternating
//    runs (host, bare, host, ...), target 1.1x the bare window, with the host's
//    own timeline of its steps;
//  - resident memory of the host process (without the engine's children).
// Prints one ratio per line.
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { startHost, waitFor } from '../e2e/lib/host.js';
import { checkedOwnDataFolder } from '../e2e/lib/own_data_folder.js';

const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 2000);
// The round trips run in alternating blocks, the host's and the bare window's,
// so that both see the same load of the machine; a block in one long stretch
// of each compared two different moments of a shared machine.
// One block's scatter must not decide: the ratio is that of the median blocks.
const BLOCKS = Number(process.env.BENCH_BLOCKS ?? 5);
const STARTUP_RUNS = Number(process.env.BENCH_STARTUP_RUNS ?? 5);
// The targets of the two comparisons, as ratios to the bare window.
const ROUND_TRIP_TARGET = 1.2;
const STARTUP_TARGET = 1.1;
const [minimalWindow, distDir] = process.argv.slice(2);
const hostBinary = process.env.VESKOR_HOST_BINARY;

function rssKib(pid) {
  return Number(/VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function runMinimalWindow() {
  const spawned = Date.now();
  const run = spawnSync(minimalWindow, [distDir], { env: process.env, encoding: 'utf8', timeout: 300000 });
  const line = run.stdout.split('\n').find((l) => l.startsWith('{'));
  if (!line) throw new Error(`the minimal window printed nothing: ${run.stderr}`);
  return { ...JSON.parse(line), fromSpawn: JSON.parse(line).dcl_epoch_ms - spawned };
}

// One start of the host with its timeline switched on: the marks as
// milliseconds after it was spawned, once the embedded page's scripts ran.
// Both programs are timed from their spawn by this process, on one clock.
async function hostStartup() {
  const scratch = mkdtempSync(path.join(os.tmpdir(), 'veskor-bench-start-'));
  const timeline = path.join(scratch, 'timeline');
  const spawned = Date.now();
  const child = spawn(hostBinary, [], {
    env: checkedOwnDataFolder({ ...process.env, VESKOR_DATA_DIR: path.join(scratch, 'data'), VESKOR_STARTUP_TIMELINE: timeline }),
    stdio: 'ignore',
  });
  let exited = null;
  const ended = new Promise((resolve) => child.once('exit', (code) => resolve((exited = code ?? 'signal'))));
  try {
    const marks = await waitFor(
      () => {
        if (exited !== null) throw new Error(`the host ended (${exited}) before its page scripts ran`);
        if (!existsSync(timeline)) return null;
        const lines = readFileSync(timeline, 'utf8').split('\n').filter(Boolean);
        const parsed = lines.map((line) => {
          const space = line.indexOf(' ');
          return { at: Number(line.slice(0, space)) - spawned, step: line.slice(space + 1) };
        });
        return parsed.some((m) => m.step.startsWith('page scripts ran velta:')) ? parsed : null;
      },
      { timeout: 120000, message: 'the host timeline to reach the page scripts' },
    );
    return { startup: marks.find((m) => m.step.startsWith('page scripts ran velta:')).at, marks };
  } finally {
    child.kill('SIGKILL');
    await ended;
    // The engine's helper processes may still be writing as they go; a
    // folder they keep filling is left behind rather than ending the run.
    try {
      rmSync(scratch, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      console.warn(`could not remove ${scratch}: ${error.message}`);
    }
  }
}

// One block of timed calls from a page, after 100 calls of warm-up: the host's
// commands, or the bare window's echoes made the way the host's command client
// makes a call (JSON POST with the same headers, answer read as text and parsed).
const TIMED_BLOCK = `const [rounds, call, done] = arguments;
  const echo = async () => {
    const response = await fetch('echo://localhost/plugin%3Aapp%7Cversion', { method: 'POST',
      headers: { 'Content-Type': 'application/json', 'Velta-Invoke': '1' }, body: JSON.stringify({}) });
    response.headers.get('Velta-Answer');
    const text = await response.text();
    return text === '' ? null : JSON.parse(text);
  };
  const once = call === 'echo' ? echo : () => window.__VELTA_IPC__.invoke(call);
  (async () => {
    for (let i = 0; i < 100; i++) await once();
    // Whole loops: the page clock is too coarse for single calls.
    const t = performance.now();
    for (let i = 0; i < rounds; i++) await once();
    done((performance.now() - t) / rounds);
  })().catch((error) => done(String(error)));`;

async function timedBlock(client, rounds, call) {
  const ms = await client.executeAsyncScript(TIMED_BLOCK, [rounds, call]);
  if (typeof ms !== 'number' || !(ms > 0)) throw new Error(`a block of ${call} calls failed: ${ms}`);
  return ms;
}

// Both windows run under the same driver at once, so their blocks alternate on
// one machine state, each driven from its page the same way.
const host = await startHost();
const bare = await startHost({ binary: minimalWindow, env: { MINIMAL_WINDOW_DIST: distDir } });
let hostRss;
const hostBlocks = [];
const echoBlocks = [];
try {
  await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the embedded page' });
  await waitFor(
    () => bare.client.executeScript("return location.protocol === 'bench:' && document.readyState === 'complete';", []),
    { message: "the bare window's page" },
  );
  const pid = Number(execFileSync('pgrep', ['-n', '-f', hostBinary]).toString().trim());
  hostRss = rssKib(pid);
  const perBlock = Math.ceil(ROUNDS / BLOCKS);
  for (let block = 0; block < BLOCKS; block += 1) {
    hostBlocks.push(await timedBlock(host.client, perBlock, 'plugin:app|version'));
    echoBlocks.push(await timedBlock(bare.client, perBlock, 'echo'));
  }
} finally {
  await bare.stop();
  await host.stop();
}
const ipcMs = median(hostBlocks);
const echoMs = median(echoBlocks);
// The next starts must not find this one still holding the single-instance name.
const hostRunning = () => spawnSync('pgrep', ['-f', `^${hostBinary}`]).status === 0;
await waitFor(() => !hostRunning(), { timeout: 30000, message: 'the driven host to end' });

const hostRuns = [];
const minimalRuns = [];
for (let run = 0; run < STARTUP_RUNS; run += 1) {
  hostRuns.push(await hostStartup());
  minimalRuns.push(runMinimalWindow());
}
const hostStart = median(hostRuns.map((r) => r.startup));
const minimalStart = median(minimalRuns.map((r) => r.fromSpawn));
const typical = hostRuns.find((r) => r.startup === hostStart);

console.log('host start-up timeline (ms after spawn, the median run):');
for (const mark of typical.marks) console.log(`  ${mark.at.toFixed(0).padStart(6)}  ${mark.step}`);
const memoryBaseline = minimalRuns[0].rss_kib;
console.log(`command round trip per block (host/bare ms): ${hostBlocks.map((ms, i) => `${ms.toFixed(3)}/${echoBlocks[i].toFixed(3)}`).join(', ')}`);
console.log(
  `command round trip: ${ipcMs.toFixed(3)} ms vs bare custom-scheme POST echo ${echoMs.toFixed(3)} ms (medians of ${BLOCKS} alternating blocks of ${Math.ceil(ROUNDS / BLOCKS)}) -> ratio ${(ipcMs / echoMs).toFixed(2)} (target <= ${ROUND_TRIP_TARGET.toFixed(2)})`,
);
console.log(`start-up per run (host/minimal window ms): ${hostRuns.map((r, i) => `${r.startup.toFixed(0)}/${minimalRuns[i].fromSpawn.toFixed(0)}`).join(', ')}`);
console.log(
  `start-up from spawn to page scripts run: host ${hostStart.toFixed(0)} ms vs minimal window ${minimalStart.toFixed(0)} ms (medians of ${STARTUP_RUNS} alternating runs) -> ratio ${(hostStart / minimalStart).toFixed(2)} (target <= ${STARTUP_TARGET.toFixed(2)})`,
);
console.log(`resident memory: host ${hostRss} KiB vs minimal window ${memoryBaseline} KiB -> ratio ${(hostRss / memoryBaseline).toFixed(2)}`);
