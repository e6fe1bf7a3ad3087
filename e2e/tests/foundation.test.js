// The host opens its window on the embedded page and serves the page's
// framework commands under the capability; a second launch hands over.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { after, before, describe, it } from 'node:test';

import { startBackendlessHost } from '../lib/backendless_host.js';
import { hostBinary, invoke, waitFor } from '../lib/host.js';

describe('foundation', () => {
  let host;
  before(async () => {
    // The embedded page, before any backend exists.
    host = await startBackendlessHost();
  });
  after(async () => {
    await host?.stop();
  });

  it('opens the main window on the embedded page titled Veskor', async () => {
    const title = await waitFor(async () => (await host.client.getTitle()) === 'Veskor', { message: 'the title' });
    assert.ok(title);
    const url = await host.client.getUrl();
    assert.match(url, /^velta:\/\/localhost\//);
    const root = await host.client.executeScript('return document.getElementById("root") !== null', []);
    assert.equal(root, true);
  });

  it('answers the framework version command', async () => {
    assert.deepEqual(await invoke(host.client, 'plugin:app|version'), { ok: '1.0.10' });
  });

  it('answers names outside the command table with "Command {} not found"', async () => {
    assert.deepEqual(await invoke(host.client, 'no_such_command'), { err: 'Command no_such_command not found' });
  });

  it('refuses framework commands the capability does not grant', async () => {
    for (const command of ['plugin:dialog|open', 'plugin:event|emit', 'plugin:fs|read_text_file']) {
      const answer = await invoke(host.client, command, {});
      assert.ok(answer.err, `${command} must be refused`);
      assert.match(answer.err, /not allowed/);
    }
  });

  it('serves the embedded page under the content security policy', async () => {
    const headers = await host.client.executeAsyncScript(
      `const done = arguments[0];
       Promise.all(['/index.html', '/favicon.svg', '/api/health'].map((p) =>
         fetch(p).then(async (r) => ({ path: p, status: r.status, type: r.headers.get('Content-Type'),
                                      csp: r.headers.get('Content-Security-Policy'), body: (await r.text()).slice(0, 15) }))))
         .then(done, (e) => done(String(e)));`,
      [],
    );
    const [page, icon, health] = headers;
    assert.equal(page.status, 200);
    assert.match(page.type, /^text\/html/);
    assert.match(page.csp, /script-src 'self' 'sha256-[A-Za-z0-9+/]{43}='/);
    assert.match(page.csp, /frame-ancestors 'none'/);
    assert.equal(icon.csp, null);
    assert.match(icon.type, /^image\/svg\+xml/);
    // A path that names no asset is answered with the start page.
    assert.equal(health.status, 200);
    assert.match(health.body, /^<!doctype html>/i);

    const blocked = await host.client.executeAsyncScript(
      `const done = arguments[0];
       const el = document.createElement('script');
       el.textContent = 'window.__inlineRan = true;';
       document.body.appendChild(el);
       let evalBlocked = false;
       try { (0, eval)('1 + 1'); } catch (e) { evalBlocked = e instanceof EvalError; }
       setTimeout(() => done({ inline: window.__inlineRan === true, evalBlocked }), 50);`,
      [],
    );
    assert.deepEqual(blocked, { inline: false, evalBlocked: true });
  });

  it('registers and removes event listeners', async () => {
    const id = await invoke(host.client, 'plugin:event|listen', { event: 'e2e-probe' });
    assert.equal(typeof id.ok, 'number');
    assert.deepEqual(await invoke(host.client, 'plugin:event|unlisten', { event: 'e2e-probe', eventId: id.ok }), {
      ok: null,
    });
  });

  it('refuses a payload that is not valid JSON', async () => {
    const answer = await host.client.executeAsyncScript(
      `const done = arguments[0];
       fetch('ipc://localhost/plugin%3Aapp%7Cversion', { method: 'POST', headers: { 'Velta-Invoke': '1' }, body: '[1,2' })
         .then((r) => r.text().then((t) => done({ status: r.status, text: t })), (e) => done({ error: String(e) }));`,
      [],
    );
    assert.equal(answer.status, 400);
    assert.match(answer.text, /not valid JSON/);
  });

  it('ends a second launch with status 0 and keeps the first window', async () => {
    const second = spawn(hostBinary, [], { env: host.env, stdio: 'ignore' });
    const code = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('the second launch did not end')), 20000);
      second.on('exit', (c) => {
        clearTimeout(timer);
        resolve(c);
      });
    });
    assert.equal(code, 0);
    assert.equal(await host.client.getTitle(), 'Veskor');
  });
});
