// Files dropped on the window reach the page as the framework's drag-and-drop
// events, and the first dropped file may then be read through the host.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, invokeBytes, requireTools } from '../lib/desktop_calls.js';
import { dropFiles } from '../lib/file_drop.js';
import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';

const EVENTS = ['velta://drag-enter', 'velta://drag-over', 'velta://drag-drop', 'velta://drag-leave'];

requireTools(['xdotool']);

describe('files dropped on the window', () => {
  let host;
  let dir;
  before(async () => {
    dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-drop-'));
    host = await startHost({ tourTaken: true });
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  it('sends enter, over and drop with the paths, and admits the first file', async () => {
    const { client } = host;
    await waitFor(async () => (await client.getUrl()).startsWith('http://127.0.0.1:'), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page on the backend origin',
    });
    await client.executeAsyncScript(
      `const [names, done] = arguments;
       window.__drops = [];
       Promise.all(names.map((name) => window.__VELTA_IPC__.listen(name, (event) =>
         window.__drops.push({ name, payload: event.payload })))).then(() => done(true));`,
      [EVENTS],
    );
    const first = path.join(dir, 'Brief an Müller.txt');
    const second = path.join(dir, 'second.txt');
    writeFileSync(first, 'Sehr geehrter Herr Müller');
    writeFileSync(second, 'second');

    const before = await invokeBytes(client, 'read_document_file', { path: first });
    assert.ok(before.err, 'a file nobody picked or dropped is refused');

    await dropFiles(host.binary, await dialogWindow('Veskor'), [first, second]);
    const events = await waitFor(
      async () => {
        const seen = await client.executeScript('return window.__drops;', []);
        return seen.some((e) => e.name === 'velta://drag-drop') ? seen : null;
      },
      { timeout: 15000, message: 'the drop event' },
    );
    const names = events.map((e) => e.name);
    assert.equal(names[0], 'velta://drag-enter');
    assert.deepEqual(events[0].payload.paths, [first, second]);
    assert.equal(names.at(-1), 'velta://drag-drop', 'no leave after the drop');
    assert.deepEqual(events.at(-1).payload.paths, [first, second]);
    assert.equal(typeof events.at(-1).payload.position.x, 'number');

    const read = await invokeBytes(client, 'read_document_file', { path: first });
    assert.deepEqual(Buffer.from(read.bytes).toString('utf8'), 'Sehr geehrter Herr Müller');
    const other = await invokeBytes(client, 'read_document_file', { path: second });
    assert.ok(other.err, 'only the first dropped file is admitted');
  });
});
