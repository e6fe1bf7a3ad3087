// The data-protection promises in the real window with the stand-in backend:
// the document key backed up through the real save dialog; a second machine
// (its own data folder and its own keyring) that gets the data folder, is
// locked, restores the key from the backup file's content and reads the old
// document; a mapping destroyed behind the typed name and the native
// confirmation, with the De-Anonymize notice and the certificate read back
// with pdftotext; and all data deleted, after which the app starts empty.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys, xdotool } from '../lib/desktop_calls.js';
import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import { anonymize, detect, requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, find, pattern, typeInto, waitForToast } from '../lib/main_road_page.js';
import { ProcessTree } from '../lib/process_tree.js';

const IN_DIALOG = '[role="dialog"]';

async function openPrivacySettings(client) {
  await click(client, { role: 'tab', name: 'Settings' });
  await click(client, { role: 'button', name: 'Data & Privacy' });
  await find(client, { role: 'heading', name: 'Data & security' });
}

// Presses a button that asks for a place to save, and types `target` into
// the real save dialog.
async function saveThrough(client, button, target) {
  await click(client, button);
  const dialog = await dialogWindow('Save', { timeout: 30000 });
  await keys(dialog, 'ctrl+a', { text: target }, 'Return');
}

// A session bus of its own with an empty, unlocked keyring on it: the
// credential store of a second machine.
async function startOwnKeyring(scratch) {
  const runtime = path.join(scratch, 'runtime');
  const data = path.join(scratch, 'data');
  mkdirSync(runtime, { mode: 0o700 });
  mkdirSync(data);
  // The bus, the keyring daemon (which detaches itself) and whatever the bus
  // starts: ended together, and gone before their folders are removed.
  const tree = new ProcessTree('the second machine\'s session bus and keyring');
  try {
    const bus = tree.spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { stdio: ['ignore', 'pipe', 'ignore'] });
    let printed = '';
    bus.stdout.on('data', (d) => (printed += d));
    const address = await waitFor(() => printed.split('\n')[0].trim() || null, { message: 'the address of the second session bus' });
    const env = tree.env({ ...process.env, DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: data });
    execFileSync('sh', ['-c', 'printf second-machine | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true; gnome-keyring-daemon --start --components=secrets >/dev/null 2>&1 || true'], { env, timeout: 60000 });
    return {
      env: { DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: runtime, XDG_DATA_HOME: data },
      stop: () => tree.end({ grace: 0 }),
    };
  } catch (error) {
    await tree.end({ grace: 0 });
    throw error;
  }
}

// The database file and its journal, where they hold `needle` byte for byte.
function databaseFilesHolding(dir, needle) {
  return readdirSync(dir)
    .filter((name) => name.startsWith('veskor.db'))
    .filter((name) => readFileSync(path.join(dir, name)).includes(Buffer.from(needle, 'utf8')));
}

requireTools(['xdotool', 'xclip', 'pdftotext', 'dbus-daemon', 'gnome-keyring-daemon']);

describe('data protection in the real window', () => {
  let host;
  let client;
  let backedUpKey;
  let carried;
  let documentName;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    carried = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-carried-'));
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(carried, { recursive: true, force: true });
    }
  });

  it('backs the key up to a file through the save dialog', async () => {
    await pasteDocument(client, GERMAN_LETTER);
    await detect(client);
    await anonymize(client);
    const documents = (await backend(client, 'GET', '/projects/default/documents')).body;
    documentName = (documents.documents ?? documents)[0].filename;

    await openPrivacySettings(client);
    const keyFile = path.join(host.work, 'veskor-encryption-key.txt');
    await saveThrough(client, { role: 'button', name: 'Back up encryption key' }, keyFile);
    await waitForToast(client, 'Encryption key saved');
    // The keyboard focus is back on the button that started the backup.
    await waitFor(
      () => client.executeScript('return document.activeElement?.textContent.trim() === "Back up encryption key";', []),
      { timeout: 3000, message: 'the focus back on "Back up encryption key"' },
    );
    const key = (await backend(client, 'GET', '/security/key')).body.key_base64;
    backedUpKey = readFileSync(keyFile, 'utf8');
    assert.equal(backedUpKey, key, 'the file holds the key and nothing else');
    // The data folder as a person carries it to the new machine: the database file.
    copyFileSync(path.join(host.dataDir, 'veskor.db'), path.join(carried, 'veskor.db'));
  });

  it('destroys the mapping behind the typed name and the native confirmation', async () => {
    const project = (await backend(client, 'GET', '/projects')).body.find((p) => p.id === 'default');
    assert.ok(project.has_mapping);
    // The compliance section reads the project list as last loaded; a fresh
    // start loads it with the mapping anonymizing made.
    await client.refresh();
    await openPrivacySettings(client);
    await find(client, { role: 'heading', name: 'Compliance' });
    const mainWindows = xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n');
    await click(client, { role: 'button', name: 'Destroy mapping' });
    await find(client, { text: pattern(/^\d+ mapping entr(y|ies) will be destroyed\.$/), within: IN_DIALOG });
    await typeInto(client, { selector: `${IN_DIALOG} input` }, `  ${project.name} `);
    await click(client, { role: 'button', name: 'Destroy mapping', within: IN_DIALOG });
    const confirmation = await waitFor(() => {
      try {
        return xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n').find((w) => !mainWindows.includes(w)) ?? null;
      } catch {
        return null;
      }
    }, { message: 'the native confirmation' });
    await keys(confirmation, 'alt+y');
    await find(client, { text: 'Mapping destroyed', within: IN_DIALOG }, { timeout: 30000 });
    const mapping = await backend(client, 'GET', '/projects/default/mapping');
    assert.equal(mapping.body.error_code, 'MAPPING_NOT_FOUND');
  });

  it('saves the destruction certificate as a PDF that names the project, counts and chain head', async () => {
    const certificate = path.join(host.work, 'certificate.pdf');
    await saveThrough(client, { role: 'button', name: 'Destruction certificate (PDF)', within: IN_DIALOG }, certificate);
    await waitForToast(client, 'Destruction certificate saved.');
    const text = execFileSync('pdftotext', ['-layout', certificate, '-'], { encoding: 'utf8' });
    assert.match(text, /Mapping destruction certificate/);
    assert.match(text, /Project: Default Project/);
    assert.match(text, /Mapping entries destroyed: [1-9]\d*/);
    assert.match(text, /Anonymized documents affected: 1/);
    assert.match(text, /Chain head \(BLAKE2b\) at destruction:\s+[0-9a-f]{32}\s+[0-9a-f]{32}\s/);
    const log = (await backend(client, 'GET', '/processing-log?operation=certificate_generated')).body;
    assert.equal(log.total, 1);
    await click(client, { role: 'button', name: 'Close', within: IN_DIALOG });
  });

  it('shows the De-Anonymize notice of the destroyed mapping', async () => {
    await click(client, { role: 'tab', name: 'De-Anonymize' });
    await find(client, { text: pattern(/destroyed by choice on/), selector: 'p' });
  });

  it('deletes all data behind the confirmation and starts again empty with a new key', async () => {
    // The document is there, and its file name is sealed at rest: no file of
    // the data folder holds it in the clear, before the deletion or after it.
    const before = (await backend(client, 'GET', '/projects')).body;
    assert.equal(before.find((p) => p.id === 'default').document_count, 1);
    assert.deepEqual(databaseFilesHolding(host.dataDir, documentName), [], 'the file name is sealed at rest');
    await openPrivacySettings(client);
    await click(client, { role: 'button', name: 'Delete all data' });
    await find(client, { role: 'heading', name: 'Delete all data?' });
    await click(client, { role: 'button', name: 'Delete all data', within: IN_DIALOG });
    await find(client, { role: 'heading', name: 'Anonymize a Document' }, { timeout: STARTUP_TIMEOUT });
    const projects = (await backend(client, 'GET', '/projects')).body;
    assert.deepEqual(projects.map((p) => [p.id, p.document_count]), [['default', 0]]);
    const log = (await backend(client, 'GET', '/processing-log')).body;
    assert.deepEqual(log.entries.map((e) => e.operation), ['delete_all_data']);
    assert.notEqual((await backend(client, 'GET', '/security/key')).body.key_base64, backedUpKey);
    assert.deepEqual(databaseFilesHolding(host.dataDir, documentName), [], 'the database keeps no trace of it');
  });

  describe('a second machine', () => {
    let second;
    let keyring;
    let scratch;
    before(async () => {
      // Veskor is quit on the old machine before the new one starts.
      await host.stop();
      host = null;
      scratch = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-second-'));
      keyring = await startOwnKeyring(scratch);
      const dataDir = path.join(scratch, 'veskor');
      mkdirSync(dataDir);
      copyFileSync(path.join(carried, 'veskor.db'), path.join(dataDir, 'veskor.db'));
      second = await startHost({ env: { LANGUAGE: 'en', LANG: 'en_US.UTF-8', ...keyring.env, VESKOR_DATA_DIR: dataDir } });
    });
    after(async () => {
      try {
        await second?.stop();
      } finally {
        try {
          await keyring?.stop();
        } finally {
          if (scratch) rmSync(scratch, { recursive: true, force: true });
        }
      }
    });

    it('is locked, restores the key from the file and reads the old document', async () => {
      const c = second.client;
      await waitFor(async () => (await c.getUrl()).startsWith('http://127.0.0.1:'), { timeout: STARTUP_TIMEOUT, message: 'the page on the backend origin' });
      await find(c, { role: 'heading', name: 'Your documents are locked, not lost' }, { timeout: STARTUP_TIMEOUT });
      assert.equal((await backend(c, 'GET', '/security/status')).body.key_recovery_needed, true);

      await click(c, { role: 'button', name: 'Restore key backup' });
      await typeInto(c, { selector: `${IN_DIALOG} input[placeholder="Paste your backed-up key"]` }, backedUpKey);
      await click(c, { role: 'button', name: 'Restore', within: IN_DIALOG });
      await find(c, { role: 'button', name: 'Restored', within: IN_DIALOG }, { timeout: 30000 });
      await click(c, { role: 'button', name: 'Next', within: IN_DIALOG });
      await click(c, { role: 'button', name: 'Done', within: IN_DIALOG });

      assert.equal((await backend(c, 'GET', '/security/status')).body.key_recovery_needed, false);
      const mapping = await backend(c, 'GET', '/projects/default/mapping');
      assert.ok(mapping.body.entry_count > 0, 'the carried mapping opens');
      // The document list comes back right after the restore, without a reload or a change of tab.
      await find(c, { role: 'heading', name: 'Documents' }, { timeout: 10000 });
      // Pasted text is listed under that name rather than its stored file name.
      await click(c, { role: 'button', text: pattern(/^Pasted text/) });
      await waitFor(async () => (await c.executeScript('return document.body.innerText;', [])).includes(LETTER.name), {
        timeout: 60000,
        message: 'the old document’s text',
      });
    });
  });
});
