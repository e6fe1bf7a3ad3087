// The desktop's recent files (recently-used.xbel) in the real GTK dialogs:
// documents chosen in the open, multi-open, folder and save dialogs leave no
// trace there, the user's other entries stay as they are, and the entries an
// earlier version made go when the page asks for it after deleting all data.
import assert from 'node:assert/strict';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { collect, dialogWindow, hostPid, keys, requireTools, startCall } from '../lib/desktop_calls.js';
import { invoke, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const APP = 'veskor';  // the toolkit registers entries under the program's name

function bookmark(uri, applications) {
  const now = new Date().toISOString();
  const apps = applications
    .map((app) => `          <bookmark:application name="${app}" exec="&apos;${app} %u&apos;" modified="${now}" count="1"/>`)
    .join('\n');
  return `  <bookmark href="${uri}" added="${now}" modified="${now}" visited="${now}">
    <info>
      <metadata owner="http://freedesktop.org">
        <mime:mime-type type="application/pdf"/>
        <bookmark:applications>
${apps}
        </bookmark:applications>
      </metadata>
    </info>
  </bookmark>`;
}

function recentList(entries) {
  return `<?xml version="1.0" encoding="UTF-8"?>
<xbel version="1.0"
      xmlns:bookmark="http://www.freedesktop.org/standards/desktop-bookmarks"
      xmlns:mime="http://www.freedesktop.org/standards/shared-mime-info"
>
${entries.join('\n')}
</xbel>
`;
}

// The list's entries as "uri: application, ..." lines, sorted: the toolkit may
// write the same entries in a layout of its own.
function entriesOf(text) {
  const entries = [];
  for (const [, uri, body] of text.matchAll(/<bookmark href="([^"]*)"[^>]*>([\s\S]*?)<\/bookmark>/g)) {
    const apps = [...body.matchAll(/<bookmark:application name="([^"]*)"/g)].map((m) => m[1]).sort();
    entries.push(`${uri}: ${apps.join(', ')}`);
  }
  return entries.sort();
}

const fileUri = (file) => 'file://' + file.split('/').map(encodeURIComponent).join('/');

describe('recent files', () => {
  let host;
  let work;
  let recent;
  let before_;
  const uris = {};
  before(async () => {
    work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-recent-'));
    const dataHome = path.join(work, 'share');
    mkdirSync(dataHome);
    recent = path.join(dataHome, 'recently-used.xbel');
    // Another application's entry, one an earlier version of this one left,
    // and one both registered.
    uris.other = fileUri(path.join(work, 'holiday.pdf'));
    uris.earlier = fileUri(path.join(work, 'Geheim-Müller-Gehalt-2026.pdf'));
    uris.shared = fileUri(path.join(work, 'shared.pdf'));
    before_ = recentList([
      bookmark(uris.other, ['viewer']),
      bookmark(uris.earlier, [APP]),
      bookmark(uris.shared, ['viewer', APP]),
    ]);
    // The list names the user's documents: readable by its owner only.
    writeFileSync(recent, before_, { mode: 0o600 });
    chmodSync(recent, 0o600);
    host = await startHost({ env: { XDG_DATA_HOME: dataHome } });
    await waitFor(async () => (await host.client.getUrl()).startsWith('http://127.0.0.1:'), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page on the managed origin',
    });
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });

  it('gets nothing from the open, multi-open, folder and save dialogs', async () => {
    requireTools(['xdotool']);
    const docs = path.join(work, 'docs');
    mkdirSync(docs);
    const secret = path.join(docs, 'Vertraulich-Schmidt-Kuendigung.pdf');
    const second = path.join(docs, 'Akte-Weber.txt');
    writeFileSync(secret, '%PDF-1.4\n');
    writeFileSync(second, 'Akte');

    const single = await startCall(host.client, 'pick_document_file', { extensions: ['pdf'] });
    await keys(await dialogWindow('Open document'), 'ctrl+l', { text: secret }, 'Return');
    assert.deepEqual(await collect(host.client, single), { ok: secret });

    const many = await startCall(host.client, 'pick_document_files', { extensions: ['txt'] });
    await keys(await dialogWindow('Open documents'), 'ctrl+l', { text: second }, 'Return');
    assert.deepEqual(await collect(host.client, many), { ok: [{ path: second, size_bytes: 4 }] });

    const folder = await startCall(host.client, 'pick_document_folder', { extensions: ['pdf'] });
    await keys(await dialogWindow('Choose a folder of documents'), 'alt+Home', 'ctrl+l', { text: `${docs}/` }, 'Return');
    assert.deepEqual(await collect(host.client, folder), { ok: [{ path: secret, size_bytes: 9 }] });

    const target = path.join(work, 'Vertraulich-Schmidt-Kuendigung_anonymized.pdf');
    const save = await startCall(host.client, 'pick_export_path', { filename: 'x.pdf' });
    await keys(await dialogWindow('Save'), 'ctrl+a', { text: target }, 'Return');
    assert.deepEqual(await collect(host.client, save), { ok: target });
    assert.deepEqual(await invoke(host.client, 'write_export_file', { path: target, contentsBase64: 'QQ==' }), {
      ok: target,
    });

    // (Typed names stay ASCII: the typing tool garbles some other letters.)
    // The toolkit writes its list a quarter second after a change.
    await sleep(2000);
    const after_ = readFileSync(recent, 'utf8');
    assert.deepEqual(entriesOf(after_), entriesOf(before_), 'the recent files keep exactly their entries');
    for (const name of ['Schmidt-Kuendigung', 'Akte-Weber', `${path.basename(docs)}"`])
      assert.ok(!after_.includes(name), `nothing of ${name}`);
  });

  it('loses only this application\'s earlier entries when the page asks after deleting all data', async () => {
    assert.deepEqual(await invoke(host.client, 'forget_recent_documents'), { ok: null });
    // The earlier entry of this application goes; another application's
    // entries stay, a shared one with that application's registration only.
    assert.deepEqual(entriesOf(readFileSync(recent, 'utf8')), [`${uris.other}: viewer`, `${uris.shared}: viewer`]);
    // Rewritten, the list stays readable by its owner only.
    assert.equal((statSync(recent).mode & 0o777).toString(8), '600');
  });

  it('writes nothing of its own when it quits', async () => {
    const list = entriesOf(readFileSync(recent, 'utf8'));
    const binary = host.binary;
    const dataDir = host.dataDir;
    await host.stop();
    host = null;
    await waitFor(() => hostPid(binary, dataDir) === null, { timeout: 30000, message: 'the host to end' });
    assert.deepEqual(entriesOf(readFileSync(recent, 'utf8')), list);
  });
});
