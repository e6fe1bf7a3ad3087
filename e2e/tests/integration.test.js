// The local integration end to end: switched on in Settings, an outside
// tool reads integration.json, adds a document to the backend with the token
// and asks the broker to open it; the minimised window comes back and shows
// it. Switching off refuses the tool, switching on again refuses the old token.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { requireTools, xdotool } from '../lib/desktop_calls.js';
import { invoke, startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { clearIntegrationSetting } from '../lib/integration_setting.js';
import { click, find } from '../lib/main_road_page.js';

const MANAGED_URL = /^http:\/\/127\.0\.0\.1:(\d+)\/$/;

function discovery(dataDir) {
  const file = path.join(dataDir, 'integration.json');
  return existsSync(file) ? { text: readFileSync(file, 'utf8'), mode: statSync(file).mode & 0o777 } : null;
}

// The outside tool, from this process (not the page).
async function addDocument(backendPort, token, text) {
  const res = await fetch(`http://127.0.0.1:${backendPort}/integration/documents`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Veskor-Integration-Token': token },
    body: JSON.stringify({ text, filename: 'from-outside.txt' }),
  });
  return { status: res.status, body: await res.json() };
}

async function openDocument(brokerPort, token, id) {
  const res = await fetch(`http://127.0.0.1:${brokerPort}/v1/open-document`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Veskor-Integration-Token': token },
    body: JSON.stringify({ document_id: id }),
  });
  return { status: res.status, body: await res.text() };
}

async function info(brokerPort, token) {
  const res = await fetch(`http://127.0.0.1:${brokerPort}/v1/info`, {
    headers: { 'X-Veskor-Integration-Token': token },
  });
  return { status: res.status, body: await res.text() };
}

describe('local integration', () => {
  let host;
  before(async () => {
    host = await startHost({ tourTaken: true });
    await waitFor(async () => MANAGED_URL.test(await host.client.getUrl()), {
      timeout: STARTUP_TIMEOUT,
      message: 'the window on the backend origin',
    });
    await waitFor(async () => (await invoke(host.client, 'is_backend_ready')).ok === true, {
      timeout: STARTUP_TIMEOUT,
      message: 'backend ready',
    });
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      // Off again, so the throwaway keyring holds off for later tests,
      // whatever failed before.
      clearIntegrationSetting();
    }
  });

  let first;
  it('switching on in Settings writes integration.json with the ports and a fresh token, owner-only', async () => {
    assert.deepEqual(await invoke(host.client, 'get_integration_status'), { ok: { enabled: false, running: false } });
    assert.equal(discovery(host.dataDir), null);
    await click(host.client, { role: 'tab', name: 'Settings' });
    await click(host.client, { role: 'button', name: 'Data & Privacy' });
    const toggle = { role: 'switch', name: 'Allow local AI integrations' };
    await waitFor(async () => (await host.client.executeScript('return document.getElementById("integrations-toggle")?.disabled === false', [])), {
      message: 'the switch usable once the status is known',
    });
    await click(host.client, toggle);
    await find(host.client, { text: 'The local integration service is running.', selector: 'p' });
    assert.equal(await host.client.executeScript('return document.getElementById("integrations-toggle").getAttribute("aria-checked")', []), 'true');
    assert.deepEqual(await invoke(host.client, 'get_integration_status'), { ok: { enabled: true, running: true } });

    const file = discovery(host.dataDir);
    assert.ok(file, 'integration.json exists');
    assert.equal(file.mode, 0o600);
    assert.equal(file.text.split('\n').length, 7);
    first = JSON.parse(file.text);
    assert.equal(first.version, 1);
    const backendPort = Number((await host.client.getUrl()).match(MANAGED_URL)[1]);
    assert.equal(first.backend_port, backendPort);
    assert.equal((await info(first.broker_port, first.token)).body, `{"app_version":"${first.app_version}","protocol":1}`);
  });

  it('an outside tool adds a document and the minimised window comes back and shows it', async () => {
    requireTools(['xdotool']);
    const window = xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n')[0];
    assert.ok(window, 'the main window is on screen');
    const pageState = () => host.client.executeScript('return [document.visibilityState, document.hasFocus()];', []);
    // Without a window manager, a window taken off screen behind the
    // toolkit's back is what the toolkit knows as minimised.
    xdotool('windowunmap', window);
    await waitFor(async () => (await pageState())[0] === 'hidden', { message: 'the minimised page' });

    const marker = `Brief an Frau Integrationstest ${Date.now()}`;
    const added = await addDocument(first.backend_port, first.token, marker);
    assert.equal(added.status, 201);
    const opened = await openDocument(first.broker_port, first.token, added.body.id);
    assert.deepEqual(opened, { status: 204, body: '' });
    await waitFor(async () => {
      const [visibility, focused] = await pageState();
      return visibility === 'visible' && focused;
    }, { message: 'the restored and focused page' });
    assert.equal(xdotool('search', '--onlyvisible', '--name', '^Veskor$').split('\n')[0], window);
    await waitFor(
      async () => (await host.client.executeScript('return document.body.innerText', [])).includes(marker),
      { timeout: 20000, message: 'the opened document in the window' },
    );
    // The page took the pending intent, so nothing is left for a second ask.
    assert.deepEqual(await invoke(host.client, 'get_integration_intent'), { ok: null });
  });

  it('refuses an outside document or an open request without the right token', async () => {
    const wrong = first.token.slice(0, -1) + (first.token.endsWith('0') ? '1' : '0');
    assert.equal((await addDocument(first.backend_port, wrong, 'x')).status, 401);
    assert.equal((await openDocument(first.broker_port, wrong, 'x')).status, 401);
    assert.equal((await info(first.broker_port, wrong)).status, 401);
  });

  it('switching off refuses every request and removes the file', async () => {
    const off = await invoke(host.client, 'set_integration_enabled', { enabled: false });
    assert.deepEqual(off, { ok: { enabled: false, running: false } });
    assert.equal(discovery(host.dataDir), null);
    assert.equal((await info(first.broker_port, first.token)).status, 401);
    assert.equal((await openDocument(first.broker_port, first.token, 'x')).status, 401);
    assert.equal((await addDocument(first.backend_port, first.token, 'x')).status, 401);
  });

  it('switching on again refuses the old token and accepts the new one', async () => {
    assert.deepEqual(await invoke(host.client, 'set_integration_enabled', { enabled: true }), {
      ok: { enabled: true, running: true },
    });
    const second = JSON.parse(discovery(host.dataDir).text);
    assert.notEqual(second.token, first.token);
    assert.equal(second.broker_port, first.broker_port, 'the running broker is reused');
    assert.equal((await info(second.broker_port, first.token)).status, 401);
    assert.equal((await info(second.broker_port, second.token)).status, 200);
    assert.equal((await addDocument(second.backend_port, first.token, 'x')).status, 401);
    assert.equal((await addDocument(second.backend_port, second.token, 'x')).status, 201);
  });
});
