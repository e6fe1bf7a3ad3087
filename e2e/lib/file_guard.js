// What every test file gets by importing the host's helpers: nothing it
// started outlives it, and a time limit of its own.
//
// Every process tree the file made and did not end is ended once its tests
// are done, and killed when the file's process exits or is told to end.
//
// The limit (VESKOR_E2E_FILE_LIMIT_S seconds, 900 unless set): a file still
// running then is stuck. It fails under its own name and the test it was in,
// with every process it started killed, instead of holding the whole run
// until the CI job's limit ends it without a word.
import path from 'node:path';
import { after, afterEach, beforeEach } from 'node:test';

import { killAllTrees, trees } from './process_tree.js';

export const fileLimitSeconds = Number(process.env.VESKOR_E2E_FILE_LIMIT_S || 900);

after(async () => {
  for (const tree of [...trees]) {
    const running = tree.members();
    if (running.length > 0) process.stderr.write(`ending what the tests left running: ${tree.name}: ${tree.describe(running)}\n`);
    await tree.end({ grace: 0 });
  }
});

process.on('exit', () => killAllTrees('the test file ends'));
for (const [signal, number] of [['SIGTERM', 15], ['SIGINT', 2], ['SIGHUP', 1]]) {
  process.on(signal, () => {
    killAllTrees(`the test file got ${signal}`);
    process.exit(128 + number);
  });
}

const file = path.relative(process.cwd(), process.argv[1] ?? 'this test file');
let running = null;
beforeEach((t) => {
  running = t.name;
});
afterEach(() => {
  running = null;
});

setTimeout(() => {
  const where = running === null ? 'outside its tests (in a hook)' : `in the test "${running}"`;
  process.stderr.write(`${file} ran over its time limit of ${fileLimitSeconds} s ${where}: it fails, and what it started is killed\n`);
  killAllTrees(`${file} over its time limit`);
  process.exit(1);
}, fileLimitSeconds * 1000).unref();
