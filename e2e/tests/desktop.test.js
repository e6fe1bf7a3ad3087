// The desktop commands from the page: refused to the embedded page (argument
// errors first), and on the managed origin driven through real GTK dialogs
// with keyboard input, the clipboard, the launcher and a restart.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startBackendlessHost } from '../lib/backendless_host.js';
import {
  collect,
  dialogWindow,
  hostPid,
  invokeBytes,
  keys,
  requireTools,
  startCall,
  xdotool,
} from '../lib/desktop_calls.js';
import { hostBinary, invoke, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { commandLine, processRuns } from '../lib/processes.js';

const REFUSED = 'unmanaged webview origin';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Every desktop command with well-formed arguments, its page argument keys in
// declared order.
const COMMANDS = [
  ['pick_document_file', { extensions: ['pdf'] }],
  ['pick_document_files', { extensions: ['pdf'] }],
  ['pick_document_folder', { extensions: ['pdf'] }],
  ['read_document_file', { path: '/etc/hostname' }],
  ['pick_export_path', { filename: 'report.pdf' }],
  ['write_export_file', { path: path.join(os.tmpdir(), 'veskor-e2e-never-written.txt'), contentsBase64: 'QQ==' }],
  ['show_confirmation', { message: 'Delete?' }],
  ['write_clipboard_text', { text: 'x' }],
  ['open_external_url', { url: 'https://veskor.app/' }],
  ['open_logs_directory', {}],
  ['open_data_directory', {}],
  ['restart_application', {}],
  ['forget_recent_documents', {}],
];

// What the failure screen offers after a launch that stored no origin: the
// embedded page may ask for these while the managed origin is unset.
const FAILURE_SCREEN_COMMANDS = ['open_external_url', 'open_logs_directory', 'restart_application'];

function missingKey(command, key) {
  return `invalid args \`${key}\` for command \`${command}\`: command ${command} missing required key ${key}`;
}

// A launcher chain that only records what it was asked to open.
function fakeLaunchers() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-launch-'));
  const record = path.join(dir, 'opened');
  const script = path.join(dir, 'xdg-open');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$*" >> '${record}'\n`);
  chmodSync(script, 0o755);
  return { dir, opened: () => (existsSync(record) ? readFileSync(record, 'utf8').split('\n').filter(Boolean) : []) };
}

describe('desktop commands on the embedded page', () => {
  let host;
  let launchers;
  before(async () => {
    launchers = fakeLaunchers();
    host = await startBackendlessHost({ env: { PATH: `${launchers.dir}:${process.env.PATH}` } });
    await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the embedded page' });
  });
  after(async () => {
    try {
      const pid = host ? hostPid(host.binary, host.dataDir) : null;
      await host?.stop();
      // A host that restarted itself is no longer the driver's browser: end it,
      // so that the next suite's host is not handed off to it as a second
      // instance.
      if (pid) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // already gone
        }
        await waitFor(
          () => {
            try {
              process.kill(pid, 0);
              return false;
            } catch {
              return true;
            }
          },
          { message: 'the restarted host gone' },
        );
      }
    } finally {
      rmSync(launchers.dir, { recursive: true, force: true });
    }
  });

  it('answers argument errors before the origin rule, then refuses every command', async () => {
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    for (const [command, args] of COMMANDS) {
      const keys = Object.keys(args);
      for (let i = 0; i < keys.length; i++) {
        const partial = Object.fromEntries(keys.slice(0, i).map((k) => [k, args[k]]));
        assert.deepEqual(await invoke(host.client, command, partial), { err: missingKey(command, keys[i]) }, command);
      }
      if (keys.length > 0) {
        const wrong = { ...args, [keys[0]]: 7 };
        const answer = await invoke(host.client, command, wrong);
        assert.ok(answer.err?.startsWith(`invalid args \`${keys[0]}\` for command \`${command}\`: invalid type`), command);
      }
      if (FAILURE_SCREEN_COMMANDS.includes(command)) continue;
      assert.deepEqual(await invoke(host.client, command, args), { err: REFUSED }, command);
    }
  });

  it('did none of the refused work: nothing opened, written or restarted', async () => {
    await sleep(500);
    assert.deepEqual(launchers.opened(), []);
    assert.equal(existsSync(path.join(os.tmpdir(), 'veskor-e2e-never-written.txt')), false);
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    assert.equal(await host.client.getTitle(), 'Veskor');
  });

  it("serves the failure screen's links, logs folder and restart while no origin is stored", async () => {
    const logs = path.join(host.dataDir, 'logs');
    assert.deepEqual(await invoke(host.client, 'open_external_url', { url: 'mailto:support@veskor.app' }), { ok: null });
    assert.deepEqual(await invoke(host.client, 'open_external_url', { url: 'http://veskor.app/' }), {
      err: 'external URL is not approved',
    });
    assert.deepEqual(await invoke(host.client, 'open_logs_directory'), { ok: logs });
    await waitFor(() => launchers.opened().length === 2, { message: 'the launcher calls' });
    assert.deepEqual(launchers.opened(), ['mailto:support@veskor.app', logs]);

    // Retry runs the launch again: a new process image whose own launch
    // fails the same way.
    const hostLog = () => readFileSync(path.join(logs, 'velta-host.log'), 'utf8');
    const failures = () => hostLog().split('\n').filter((l) => l.startsWith('ERROR: Packaged engine import')).length;
    await waitFor(() => failures() === 1, { timeout: 30000, message: 'the first failed launch' });
    const pid = hostPid(host.binary, host.dataDir);
    await startCall(host.client, 'restart_application').catch(() => {});
    await waitFor(() => failures() === 2, { timeout: STARTUP_TIMEOUT, message: 'the launch of the restarted host' });
    assert.equal(hostPid(host.binary, host.dataDir), pid, 'the same process, started anew');
  });
});

async function managedHost(env) {
  const host = await startHost({ env });
  try {
    const url = await waitFor(
      async () => {
        const u = await host.client.getUrl();
        return u.startsWith('http://127.0.0.1:') ? u : null;
      },
      { timeout: STARTUP_TIMEOUT, message: 'the page on the managed origin' },
    );
    return { host, origin: new URL(url).origin };
  } catch (error) {
    await host.stop().catch(() => {});
    throw error;
  }
}

describe('desktop commands on the managed origin', () => {
  let host;
  let launchers;
  let work;
  let downloads;
  before(async () => {
    launchers = fakeLaunchers();
    work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-docs-'));
    const config = path.join(work, 'config');
    downloads = path.join(work, 'Downloads');
    mkdirSync(config);
    mkdirSync(downloads);
    writeFileSync(path.join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
    ({ host } = await managedHost({
      PATH: `${launchers.dir}:${process.env.PATH}`,
      XDG_CONFIG_HOME: config,
    }));
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(launchers.dir, { recursive: true, force: true });
      rmSync(work, { recursive: true, force: true });
    }
  });

  it('picks a document in the open dialog and reads its exact bytes', async () => {
    requireTools(['xdotool']);
    const bytes = Buffer.from([0x25, 0x50, 0x44, 0x46, 0x00, 0xff, 0x0a, 0x80, 0x7f, 0x41]);
    const document = path.join(work, 'Quarterly Report.PDF');
    writeFileSync(document, bytes);

    // Not granted before the dialog chose it.
    assert.deepEqual(await invoke(host.client, 'read_document_file', { path: document }), {
      err: 'selected file is outside the native grant scope',
    });
    const call = await startCall(host.client, 'pick_document_file', { extensions: ['.PDF', 'txt'] });
    const dialog = await dialogWindow('Open document');
    await keys(dialog, 'ctrl+l', { text: document }, 'Return');
    assert.deepEqual(await collect(host.client, call), { ok: document });

    const read = await invokeBytes(host.client, 'read_document_file', { path: document });
    assert.deepEqual(read, { bytes: [...bytes] });
  });

  it('cancelling the open dialogs answers null and an empty list', async () => {
    requireTools(['xdotool']);
    const single = await startCall(host.client, 'pick_document_file', { extensions: ['pdf'] });
    await keys(await dialogWindow('Open document'), 'Escape');
    assert.deepEqual(await collect(host.client, single), { ok: null });
    const many = await startCall(host.client, 'pick_document_files', { extensions: ['pdf'] });
    await keys(await dialogWindow('Open documents'), 'Escape');
    assert.deepEqual(await collect(host.client, many), { ok: [] });
  });

  it('lists a chosen folder of documents, sorted, and grants only those', async () => {
    requireTools(['xdotool']);
    const folder = path.join(work, 'batch');
    mkdirSync(folder);
    writeFileSync(path.join(folder, 'b.txt'), 'bb');
    writeFileSync(path.join(folder, 'A.TXT'), 'a');
    writeFileSync(path.join(folder, '.hidden.txt'), 'h');
    writeFileSync(path.join(folder, 'image.png'), 'p');
    const call = await startCall(host.client, 'pick_document_folder', { extensions: ['txt'] });
    // Away from the recent files first: there a typed folder is not taken.
    await keys(await dialogWindow('Choose a folder of documents'), 'alt+Home', 'ctrl+l', { text: `${folder}/` }, 'Return');
    assert.deepEqual(await collect(host.client, call), {
      ok: [
        { path: path.join(folder, 'A.TXT'), size_bytes: 1 },
        { path: path.join(folder, 'b.txt'), size_bytes: 2 },
      ],
    });
    assert.deepEqual(await invokeBytes(host.client, 'read_document_file', { path: path.join(folder, 'b.txt') }), {
      bytes: [98, 98],
    });
    assert.deepEqual(await invoke(host.client, 'read_document_file', { path: path.join(folder, '.hidden.txt') }), {
      err: 'selected file is outside the native grant scope',
    });
  });

  it('saves an export where the save dialog chose, once', async () => {
    requireTools(['xdotool']);
    writeFileSync(path.join(downloads, 'report.txt'), 'already here');
    // The first dialog starts in the download folder and proposes a free name.
    const call = await startCall(host.client, 'pick_export_path', { filename: 'exports/report.txt' });
    await keys(await dialogWindow('Save'), 'Return');
    const chosen = path.join(downloads, 'report (1).txt');
    assert.deepEqual(await collect(host.client, call), { ok: chosen });

    const contents = Buffer.from('anonymised text\n');
    assert.deepEqual(
      await invoke(host.client, 'write_export_file', { path: chosen, contentsBase64: contents.toString('base64') }),
      { ok: chosen },
    );
    assert.deepEqual(readFileSync(chosen), contents);
    assert.deepEqual(await invoke(host.client, 'write_export_file', { path: chosen, contentsBase64: 'QQ==' }), {
      err: 'the destination was not chosen in a save dialog',
    });
    assert.equal(readFileSync(path.join(downloads, 'report.txt'), 'utf8'), 'already here');

    // A typed location; a payload that is not canonical base64 spends it.
    const typed = path.join(work, 'typed.csv');
    const second = await startCall(host.client, 'pick_export_path', { filename: 'x.csv' });
    await keys(await dialogWindow('Save'), 'ctrl+a', { text: typed }, 'Return');
    assert.deepEqual(await collect(host.client, second), { ok: typed });
    assert.deepEqual(await invoke(host.client, 'write_export_file', { path: typed, contentsBase64: 'QQ' }), {
      err: 'the artifact payload was not valid base64',
    });
    assert.deepEqual(await invoke(host.client, 'write_export_file', { path: typed, contentsBase64: 'QQ==' }), {
      err: 'the destination was not chosen in a save dialog',
    });
    assert.equal(existsSync(typed), false);
  });

  it('asks for confirmation in a warning dialog titled Veskor', async () => {
    requireTools(['xdotool']);
    const main = xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n');
    const question = async () => {
      const call = await startCall(host.client, 'show_confirmation', { message: '  Delete the mapping?  ' });
      const dialog = await waitFor(
        () => {
          try {
            return xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n').find((w) => !main.includes(w));
          } catch {
            return null;
          }
        },
        { message: 'the confirmation dialog' },
      );
      return { call, dialog };
    };
    const yes = await question();
    await keys(yes.dialog, 'alt+y');
    assert.deepEqual(await collect(host.client, yes.call), { ok: true });
    const escaped = await question();
    await keys(escaped.dialog, 'Escape');
    assert.deepEqual(await collect(host.client, escaped.call), { ok: false });
    assert.deepEqual(await invoke(host.client, 'show_confirmation', { message: '' }), {
      err: 'confirmation message is invalid',
    });
  });

  it('puts text on the clipboard, where it stays after the call', async () => {
    requireTools(['xclip']);
    const clipboard = () => execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });
    // The clipboard is owned by the host's main loop: the text is there once
    // the main loop has taken the call and answers the request for it.
    const holds = (text) => waitFor(() => {
      try {
        return clipboard() === text;
      } catch {
        return false;
      }
    }, { message: `the clipboard holding ${JSON.stringify(text.slice(0, 20))}` });
    const text = 'Mapping [PERSON_1] → Ada Lovelace ✓';
    assert.deepEqual(await invoke(host.client, 'write_clipboard_text', { text }), { ok: null });
    await holds(text);
    assert.deepEqual(await invoke(host.client, 'write_clipboard_text', { text: 'x'.repeat(2 * 1024 * 1024 + 1) }), {
      err: 'clipboard content exceeds the 2 MiB limit',
    });
    assert.equal(clipboard(), text);
    // A NUL is text like any other character: all of it reaches the clipboard.
    const withNul = 'before\u0000after';
    assert.deepEqual(await invoke(host.client, 'write_clipboard_text', { text: withNul }), { ok: null });
    await holds(withNul);
  });

  it('hands approved links and the folders to the launcher as one argument', async () => {
    const link = 'https://www.veskor.app/help?topic=export#top';
    assert.deepEqual(await invoke(host.client, 'open_external_url', { url: link }), { ok: null });
    assert.deepEqual(await invoke(host.client, 'open_external_url', { url: 'mailto:support@veskor.app' }), { ok: null });
    for (const refused of ['http://veskor.app/', 'https://veskor.app.evil.example/', 'mailto:support@veskor.app?subject=x']) {
      assert.deepEqual(await invoke(host.client, 'open_external_url', { url: refused }), {
        err: 'external URL is not approved',
      });
    }
    const logs = path.join(host.dataDir, 'logs');
    rmSync(logs, { recursive: true, force: true });
    assert.deepEqual(await invoke(host.client, 'open_logs_directory'), { ok: logs });
    assert.ok(statSync(logs).isDirectory());
    assert.deepEqual(await invoke(host.client, 'open_data_directory'), { ok: host.dataDir });
    await waitFor(() => launchers.opened().length === 4, { message: 'the launcher calls' });
    assert.deepEqual(launchers.opened(), [link, 'mailto:support@veskor.app', logs, host.dataDir]);
  });
});

// Restarts the host of `host` and waits until the new process image has
// launched its own backend; answers the pid, which exec keeps.
async function restartAndWait(host) {
  const pid = hostPid(host.binary, host.dataDir);
  assert.ok(pid, 'the host process');
  const log = () => readFileSync(path.join(host.dataDir, 'logs', 'velta-host.log'), 'utf8');
  const readyLines = () => log().split('\n').filter((l) => l.startsWith('Backend ready on port ')).length;
  assert.equal(readyLines(), 1);
  // The page goes away with the process image, so its call may never return.
  await startCall(host.client, 'restart_application').catch(() => {});
  await waitFor(() => readyLines() === 2, { timeout: STARTUP_TIMEOUT, message: 'the restarted host' });
  return pid;
}

// Stops a restarted host: its automation session went with the old process
// image, so it ends through its parent watcher once the driver is gone.
async function stopRestarted(host, pid) {
  await host.stop();
  await waitFor(() => !processRuns(pid), { timeout: 20000, message: 'the restarted host to end' });
}

// One instance per session bus: each test's host is gone before the next.
describe('restart', () => {
  it('starts the same program again with its arguments, and it stays as the only instance', async () => {
    const { host } = await managedHost({});
    const pid = hostPid(host.binary, host.dataDir);
    try {
      const before = commandLine(pid);
      assert.match(before, / --automation$/);
      assert.equal(await restartAndWait(host), pid);
      assert.match(host.output(), /\[velta\] Exit requested with code \d+ — killing backend/);
      await sleep(3000);
      assert.ok(processRuns(pid), 'the restarted host did not end as a second instance');
      assert.equal(hostPid(host.binary, host.dataDir), pid);
      assert.equal(commandLine(pid), before);
    } finally {
      await stopRestarted(host, pid);
    }
  });

  it('starts the portable image named by APPIMAGE when there is one', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-appimage-'));
    const record = path.join(dir, 'started');
    const image = path.join(dir, 'Veskor.AppImage');
    // Stands for the image: notes its arguments, then runs the host as the
    // image's own launcher would.
    writeFileSync(image, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${record}'\nexec '${hostBinary}' "$@"\n`);
    chmodSync(image, 0o755);
    const { host } = await managedHost({ APPIMAGE: image });
    const pid = hostPid(host.binary, host.dataDir);
    try {
      assert.equal(await restartAndWait(host), pid);
      assert.deepEqual(readFileSync(record, 'utf8').split('\n').filter(Boolean), ['--automation']);
      await sleep(3000);
      assert.ok(processRuns(pid));
    } finally {
      await stopRestarted(host, pid);
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
