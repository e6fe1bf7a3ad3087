// Every program the tests and benchmarks start (host, backend) works on a data
// folder of its own, made for that run, and never on the user's: without
// VESKOR_DATA_DIR the backend would open, and upgrade, ~/.veskor.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

/** The folders a program started without VESKOR_DATA_DIR would use. */
function userDataFolders(env) {
  const homes = new Set([os.homedir(), env.HOME].filter(Boolean));
  return [...homes].map((home) => path.resolve(home, '.veskor'));
}

/**
 * `env` when its VESKOR_DATA_DIR names a folder other than the user's data
 * folder (or one inside it); throws otherwise, before anything is started.
 */
export function checkedOwnDataFolder(env) {
  const dir = env.VESKOR_DATA_DIR;
  if (typeof dir !== 'string' || dir.trim() === '') {
    throw new Error('VESKOR_DATA_DIR is not set: the program would use the user\'s own data folder');
  }
  const resolved = path.resolve(dir);
  for (const users of userDataFolders(env)) {
    if (resolved === users || resolved.startsWith(users + path.sep)) {
      throw new Error(`VESKOR_DATA_DIR names the user's own data folder (${dir})`);
    }
  }
  return env;
}

/** A new, empty data folder under the temporary folder, and the function that removes it. */
export function makeOwnDataFolder(prefix = 'veskor-data-') {
  const dir = mkdtempSync(path.join(os.tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }) };
}
