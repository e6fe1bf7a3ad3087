// A batch on the real host with the stand-in backend: a folder of three
// files, one of them unreadable, chosen in the real folder dialog, uploaded
// and detected one after the other; the skipped file listed with its reason,
// the first result opened, and the summary dismissed. Cancelling the
// multi-file dialog starts nothing.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import { missingTool, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, find, isShown, pattern } from '../lib/main_road_page.js';

const missing = missingTool(['xdotool']);

async function batches(client) {
  const answer = await backend(client, 'GET', '/batches?project_id=default');
  assert.equal(answer.status, 200);
  return answer.body.batches;
}

describe('a batch of three files, one unreadable', { skip: missing ? `${missing} is missing` : false }, () => {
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
    await keys(await dialogWindow('Open documents'), 'Escape');
    await new Promise((r) => setTimeout(r, 1000));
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

  it('opens the first result and, once dismissed, offers nothing more', async () => {
    await click(client, { role: 'button', name: 'Open the first' });
    await find(client, { text: 'a-brief.txt', selector: 'span, h1, h2, p' }, { timeout: 30000 });
    await find(client, { role: 'button', name: 'Re-detect' }, { timeout: 30000 });

    await click(client, { role: 'button', name: 'Dismiss batch summary' });
    await waitFor(async () => (await batches(client)).length === 0, { message: 'the batch deleted' });
    await client.refresh();
    await find(client, { role: 'heading', name: 'Documents' }, { timeout: 60000 });
    assert.equal(await isShown(client, { text: pattern(/^An unfinished batch/) }), false);
  });
});
