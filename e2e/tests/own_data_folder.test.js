// The helpers that start a host or a backend for a test or a benchmark give
// it a data folder of its own and refuse the user's ~/.veskor, before
// anything is started.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { startBackend } from '../../bench/backend_process.mjs';
import { startHost } from '../lib/host.js';
import { checkedOwnDataFolder, makeOwnDataFolder } from '../lib/own_data_folder.js';
import { seedSettings } from '../lib/seeded_settings.js';

const scratch = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-own-data-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

// A stand-in for the backend binary: it writes down the data folder it was
// given, announces a port and waits to be ended.
const record = path.join(scratch, 'data-dir-seen');
const fakeBackend = path.join(scratch, 'host', 'backend', 'veskor-backend');
const fakeHost = path.join(scratch, 'host', 'veskor');
mkdirSync(path.dirname(fakeBackend), { recursive: true });
writeFileSync(
  fakeBackend,
  `#!/bin/sh\nprintf '%s' "$VESKOR_DATA_DIR" > '${record}'\necho 'VESKOR_SIDECAR_BOUND {"port":1}'\nexec sleep 30\n`,
);
chmodSync(fakeBackend, 0o755);

const home = os.homedir();

describe('a data folder of its own', () => {
  it('refuses a missing, empty or user data folder and takes any other', () => {
    const refused = [
      ['not set', {}],
      ['empty', { VESKOR_DATA_DIR: '' }],
      ['the user\'s', { VESKOR_DATA_DIR: path.join(home, '.veskor') }],
      ['the user\'s, written with a trailing slash', { VESKOR_DATA_DIR: `${path.join(home, '.veskor')}/` }],
      ['inside the user\'s', { VESKOR_DATA_DIR: path.join(home, '.veskor', 'nested') }],
      ['the data folder of the HOME it is given', { HOME: scratch, VESKOR_DATA_DIR: path.join(scratch, '.veskor') }],
    ];
    for (const [what, env] of refused) assert.throws(() => checkedOwnDataFolder(env), /VESKOR_DATA_DIR/, what);
    const own = { VESKOR_DATA_DIR: path.join(scratch, 'data') };
    assert.equal(checkedOwnDataFolder(own), own);
    assert.doesNotThrow(() => checkedOwnDataFolder({ VESKOR_DATA_DIR: path.join(home, '.veskor-bench') }));
  });

  it('makes a fresh empty folder under the temporary folder and removes it', () => {
    const folder = makeOwnDataFolder();
    assert.ok(folder.dir.startsWith(os.tmpdir()));
    assert.ok(existsSync(folder.dir));
    folder.remove();
    assert.ok(!existsSync(folder.dir));
  });

  it('the benchmarks\' backend runs on the folder it is given, and is not started without one', async () => {
    const folder = makeOwnDataFolder('veskor-e2e-own-bench-');
    try {
      const { child } = await startBackend(fakeBackend, folder.dir);
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGKILL');
      await ended;
      assert.equal(readFileSync(record, 'utf8'), folder.dir);
    } finally {
      folder.remove();
    }
    rmSync(record, { force: true });
    await assert.rejects(() => startBackend(fakeBackend, undefined), /VESKOR_DATA_DIR/);
    await assert.rejects(() => startBackend(fakeBackend, path.join(home, '.veskor')), /VESKOR_DATA_DIR/);
    assert.ok(!existsSync(record), 'nothing was started');
  });

  it('the tests\' host and settings seeding refuse the user\'s data folder before starting anything', async () => {
    const users = path.join(home, '.veskor');
    await assert.rejects(() => startHost({ env: { VESKOR_DATA_DIR: users } }), /VESKOR_DATA_DIR/);
    await assert.rejects(() => seedSettings(fakeHost, { ...process.env, VESKOR_DATA_DIR: users }, { a: 'b' }), /VESKOR_DATA_DIR/);
    const withoutFolder = { ...process.env };
    delete withoutFolder.VESKOR_DATA_DIR;
    await assert.rejects(() => seedSettings(fakeHost, withoutFolder, { a: 'b' }), /VESKOR_DATA_DIR/);
    assert.ok(!existsSync(record), 'no backend was started');
  });
});
