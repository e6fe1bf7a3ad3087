// A batch on the real host with the stand-in backend: a folder of three
// files, one of them unreadable, chosen in the real folder dialog, uploaded
// and detected one after the other; the skipped file listed with its reason,
// the first result opened, and the summary dismissed. Cancelling the
// multi-file dialog starts nothing. "Stop after this file" lets the file in
// the model finish and stops there; a host killed in the middle of a batch
// offers it on its next start, and "Continue" detects what was left.
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogClosed, dialogWindow, hostPid, keys } from '../lib/desktop_calls.js';
import { invoke, waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, ELEMENT_KEY, find, isShown, pattern } from '../lib/main_road_page.js';
import { backendPid, processRuns } from '../lib/processes.js';

requireTools(['xdotool']);

async function batches(client) {
  const answer = await backend(client, 'GET', '/batches?project_id=default');
  assert.equal(answer.status, 200);
  return answer.body.batches;
}

// A folder of `count` letters, each naming the addressee, long enough that
// each one keeps the model busy for a moment.
function letterFolder(parent, count) {
  const folder = path.join(parent, 'Stapel');
  mkdirSync(folder);
  for (let i = 1; i <= count; i += 1) {
    const letter = `${GERMAN_LETTER}\n\nAnlage ${i}: Rückruf von ${LETTER.name} unter ${LETTER.phone}.\n`.repeat(4);
    writeFileSync(path.join(folder, `brief-${String(i).padStart(2, '0')}.txt`), letter);
  }
  return folder;
}

// Chooses the folder in the real folder dialog; the batch starts at once.
async function startFolderBatch(client, folder) {
  await click(client, { role: 'button', name: 'Several files…' });
  await click(client, { role: 'menuitem', name: 'Process a folder…' });
  await keys(await dialogWindow('Choose a folder of documents'), 'alt+Home', 'ctrl+l', { text: `${folder}/` }, 'Return');
}

const statuses = (batch) => batch.items.map((item) => item.status);

describe('a batch of three files, one unreadable', () => {
  let host;
  let client;
  let folder;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    folder = path.join(host.work, 'Eingang');
    mkdirSync(folder);
    writeFileSync(path.join(folder, 'a-brief.txt'), GERMAN_LETTER);
    writeFileSync(path.join(folder, 'b-notiz.txt'), `Rückruf von ${LETTER.name} unter ${LETTER.phone} erbeten.`);
    // A PDF in name only: nothing in it can be read.
    writeFileSync(path.join(folder, 'c-kaputt.pdf'), 'this is not a PDF at all\n');
  });
  after(async () => {
    await host?.stop();
  });

  it('cancelling the multi-file dialog starts nothing', async () => {
    await click(client, { role: 'button', name: 'Several files…' });
    await click(client, { role: 'menuitem', name: 'Process several files…' });
    const dialog = await dialogWindow('Open documents');
    await keys(dialog, 'Escape');
    await dialogClosed(dialog);
    // The host answers calls in order: once a call made after the dialog closed
    // is answered, the page has had the dialog's answer and acted on it.
    assert.deepEqual(await invoke(client, 'is_backend_ready'), { ok: true });
    assert.equal(await isShown(client, { text: pattern(/^(Preparing the batch|Reading files)/) }), false);
    assert.deepEqual(await batches(client), []);
  });

  it('uploads and detects the readable files and lists the unreadable one as skipped', async () => {
    await click(client, { role: 'button', name: 'Several files…' });
    await click(client, { role: 'menuitem', name: 'Process a folder…' });
    // Away from the recent files first: there a typed folder is not taken.
    await keys(await dialogWindow('Choose a folder of documents'), 'alt+Home', 'ctrl+l', { text: `${folder}/` }, 'Return');

    await find(client, { text: 'Batch finished: 2 of 3 documents detected.', selector: 'span' }, { timeout: 240000 });
    await click(client, { text: '1 file was skipped', selector: 'summary' });
    await find(client, { text: pattern(/^c-kaputt\.pdf – (could not be read|text could not be extracted|unsupported file type|scanned document without readable text)$/), selector: 'li' });

    const [batch] = await batches(client);
    assert.equal(batch.status, 'completed');
    assert.deepEqual(
      batch.items.map((item) => [item.filename, item.status]),
      [
        ['a-brief.txt', 'detected'],
        ['b-notiz.txt', 'detected'],
        ['c-kaputt.pdf', 'failed'],
      ],
    );
    // Each detected item's document holds its findings.
    for (const item of batch.items.slice(0, 2)) {
      const document = await backend(client, 'GET', `/documents/${item.document_id}`);
      assert.equal(document.body.status, 'detected', `${item.filename} is detected`);
    }
  });

  it('opens the first result, where the summary leaves by itself, and offers nothing more', async () => {
    await click(client, { role: 'button', name: 'Open the first' });
    await find(client, { text: 'a-brief.txt', selector: 'span, h1, h2, p' }, { timeout: 30000 });
    await find(client, { role: 'button', name: 'Re-detect' }, { timeout: 30000 });

    await waitFor(async () => !(await isShown(client, { role: 'button', name: 'Dismiss batch summary' })), { message: 'the summary gone' });
    await waitFor(async () => (await batches(client)).length === 0, { message: 'the batch deleted' });
    await client.refresh();
    await find(client, { role: 'heading', name: 'Documents' }, { timeout: 60000 });
    assert.equal(await isShown(client, { text: pattern(/^An unfinished batch/) }), false);
  });
});

describe('stopping a batch after the file in the model', () => {
  const COUNT = 6;
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('finishes the current file, keeps its result and leaves the rest undetected', async () => {
    await startFolderBatch(client, letterFolder(host.work, COUNT));
    await find(client, { text: pattern(/^Detecting: \d+ of 6 documents done$/), selector: 'span' }, { timeout: 120000 });
    await click(client, { role: 'button', name: 'Stop after this file' });
    await find(client, { text: pattern(/^Finishing the file that is currently in the model/), selector: 'span' });

    const summary = await find(
      client,
      { text: pattern(/^Batch stopped: \d+ of 6 documents detected\.$/), selector: 'span' },
      { timeout: 120000 },
    );
    const done = Number((await client.getElementText(summary[ELEMENT_KEY])).match(/(\d+) of/)[1]);
    const [batch] = await batches(client);
    assert.equal(batch.status, 'cancelled');
    const detected = statuses(batch).filter((status) => status === 'detected').length;
    assert.equal(detected, done, 'the summary counts what the backend holds');
    assert.ok(detected >= 1 && detected < COUNT, `stopped in the middle (${detected} of ${COUNT})`);
    // Detected items come first, in order; nothing after them ran.
    assert.deepEqual(statuses(batch).slice(0, detected), Array(detected).fill('detected'));
    assert.ok(statuses(batch).slice(detected).every((status) => status === 'uploaded'), statuses(batch).join());
    for (const item of batch.items.slice(0, detected)) {
      const document = await backend(client, 'GET', `/documents/${item.document_id}`);
      assert.equal(document.body.status, 'detected', `${item.filename} kept its result`);
    }
  });
});

describe('a batch whose host was killed', () => {
  const COUNT = 6;
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-kept-'));
  let first;
  let second;
  after(async () => {
    try {
      await first?.stop();
    } finally {
      try {
        await second?.stop();
      } finally {
        rmSync(dataDir, { recursive: true, force: true });
      }
    }
  });

  it('is offered on the next start and continued from where it stopped', async () => {
    first = await startRoadHost({ env: { VESKOR_DATA_DIR: dataDir } });
    await startFolderBatch(first.client, letterFolder(first.work, COUNT));
    // Killed once a file is through and the others wait: in the model or after it.
    await waitFor(
      async () => {
        const [batch] = await batches(first.client);
        return batch && statuses(batch).includes('detected') && statuses(batch).filter((s) => s === 'uploaded').length >= 2;
      },
      { timeout: 180000, interval: 200, message: 'a file detected with others still waiting' },
    );
    const host = hostPid(first.binary, dataDir);
    const service = backendPid(dataDir);
    assert.ok(host, 'the host runs');
    process.kill(host, 'SIGKILL');
    if (service && processRuns(service)) process.kill(service, 'SIGKILL');
    await waitFor(() => !processRuns(host) && !(service && processRuns(service)), { message: 'host and backend gone' });
    await first.stop();
    first = null;

    second = await startRoadHost({ env: { VESKOR_DATA_DIR: dataDir } });
    const client = second.client;
    const [left] = await batches(client);
    assert.equal(left.status, 'running');
    // An item killed in the model is waiting again, never left "detecting".
    assert.ok(!statuses(left).includes('detecting'), statuses(left).join());
    const waiting = statuses(left).filter((status) => status === 'uploaded').length;
    assert.ok(waiting >= 2 && waiting < COUNT, `${waiting} waiting`);
    const noun = waiting === 1 ? 'document' : 'documents';
    await find(client, { text: `An unfinished batch has ${waiting} ${noun} waiting for detection.`, selector: 'span' }, { timeout: 60000 });

    await click(client, { role: 'button', name: 'Continue' });
    await find(client, { text: 'Batch finished: 6 of 6 documents detected.', selector: 'span' }, { timeout: 240000 });
    const [batch] = await batches(client);
    assert.equal(batch.status, 'completed');
    assert.deepEqual(statuses(batch), Array(COUNT).fill('detected'));
    // Each file was read once: no document was made twice.
    const documents = await backend(client, 'GET', '/projects/default/documents');
    const names = documents.body.map((document) => document.filename).sort();
    assert.deepEqual(names, batch.items.map((item) => item.filename).sort());
  });
});
