// The host shell as the embedded page sees it before any backend is known:
// which commands answer it, what the boot beacon logs, where the window may
// navigate, and how a second launch brings the window back.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startBackendlessHost } from '../lib/backendless_host.js';
import { requireTools } from '../lib/desktop_calls.js';
import { invoke, waitFor } from '../lib/host.js';
import { closeX11Window } from '../lib/x11_close.js';

const REFUSED = 'unmanaged webview origin';

function hostLog(host) {
  const file = path.join(host.dataDir, 'logs', 'velta-host.log');
  return existsSync(file) ? readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
}

function countLines(host, line) {
  return hostLog(host).filter((l) => l === line).length;
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8' }).trim();
}

describe('host shell on the embedded page', () => {
  let host;
  before(async () => {
    host = await startBackendlessHost();
    await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the embedded page' });
  });
  after(async () => {
    await host?.stop();
  });

  it('refuses the token and the launch identity to the embedded page', async () => {
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    assert.deepEqual(await invoke(host.client, 'get_api_token'), { err: REFUSED });
    assert.deepEqual(await invoke(host.client, 'get_launch_identity'), { err: REFUSED });
  });

  it('answers the boot commands while no backend is known', async () => {
    assert.deepEqual(await invoke(host.client, 'is_backend_ready'), { ok: false });
    // Without a backend beside the program the launch may already have given
    // up on the engine self-check; the answer must say so exactly then.
    const selfCheckFailed = hostLog(host).some((l) => l.startsWith('ERROR: Packaged engine import self-check failed'));
    assert.deepEqual(await invoke(host.client, 'get_backend_failure'), { ok: selfCheckFailed ? 'engine_import' : null });
  });

  it('logs the boot beacon once for each call', async () => {
    const line = 'Frontend boot beacon received';
    const before = countLines(host, line);
    assert.deepEqual(await invoke(host.client, 'frontend_booted'), { ok: null });
    assert.equal(countLines(host, line), before + 1);
    assert.deepEqual(await invoke(host.client, 'frontend_booted', { unused: true }), { ok: null });
    assert.equal(countLines(host, line), before + 2);
  });

  it('answers names that differ from a command by case, a blank or a letter as not found', async () => {
    for (const name of ['Get_api_token', 'IS_BACKEND_READY', 'frontend_booted ', ' is_backend_ready', 'is_backend_readyy']) {
      assert.deepEqual(await invoke(host.client, name), { err: `Command ${name} not found` }, JSON.stringify(name));
    }
  });

  it('gives a call with a missing argument the argument error before the origin error', async () => {
    assert.deepEqual(await invoke(host.client, 'write_clipboard_text', {}), {
      err: 'invalid args `text` for command `write_clipboard_text`: command write_clipboard_text missing required key text',
    });
    // Well-formed, the same call from this page is refused by the origin rule.
    assert.deepEqual(await invoke(host.client, 'write_clipboard_text', { text: 'x' }), { err: REFUSED });
  });

  it('keeps the window on the embedded page and logs each blocked navigation', async () => {
    for (const target of ['https://example.com/', 'http://127.0.0.1:4999/', 'http://127.1:4999/start']) {
      // The guard logs the target as the URL standard serialises it.
      const line = `Blocked in-app navigation to ${new URL(target).href}`;
      await host.client.executeScript('window.location.href = arguments[0];', [target]);
      await waitFor(async () => countLines(host, line) > 0, { message: line });
      assert.match(await host.client.getUrl(), /^velta:\/\/localhost\/index\.html$/);
    }
    // The page is still the live embedded page.
    assert.deepEqual(await invoke(host.client, 'is_backend_ready'), { ok: false });
  });

  it('restores and focuses the minimised window when the program is launched again', async () => {
    requireTools(['xdotool']);
    const window = xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n')[0];
    assert.ok(window, 'the main window is on screen');
    const pageState = () => host.client.executeScript('return [document.visibilityState, document.hasFocus()];', []);

    // Without a window manager, a window taken off screen behind the
    // toolkit's back is what the toolkit knows as minimised.
    xdotool('windowunmap', window);
    await waitFor(async () => (await pageState())[0] === 'hidden', { message: 'the minimised page' });

    const second = spawn(host.binary, [], { env: host.env, stdio: 'ignore' });
    const code = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the second launch did not end')), 20000);
      second.on('exit', (c) => {
        clearTimeout(timer);
        resolve(c);
      });
    });
    assert.equal(code, 0);

    await waitFor(async () => {
      const [visibility, focused] = await pageState();
      return visibility === 'visible' && focused;
    }, { message: 'the restored and focused page' });
    assert.equal(xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n')[0], window);
    assert.equal(xdotool('getwindowfocus'), window);
  });
});

describe('host shell at exit', () => {
  let host;
  before(async () => {
    host = await startBackendlessHost();
    await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the embedded page' });
  });
  after(async () => {
    await host?.stop();
  });

  it('cleans up when the main window is closed', async () => {
    requireTools(['xdotool']);
    // Files the clean-up removes whether or not anything else made them.
    const discovery = path.join(host.dataDir, 'integration.json');
    const pidFile = path.join(host.dataDir, 'backend.pid');
    writeFileSync(discovery, '{}');
    writeFileSync(pidFile, '4194304');

    const window = xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n')[0];
    await closeX11Window(window);

    const exitLines = () => host.output().split('\n').filter((l) => /^\[velta\] (Exit requested|Final exit)/.test(l));
    await waitFor(async () => exitLines().length >= 2, { message: 'the exit lines' });
    const [requested, final] = exitLines();
    assert.match(requested, /^\[velta\] Exit requested.*killing backend/);
    assert.match(final, /^\[velta\] Final exit.*clean-up/);
    assert.equal(existsSync(discovery), false);
    assert.equal(existsSync(pidFile), false);
  });
});
