// The web interface boots from the embedded page to the application shell
// served by the backend, in English or German, and shows its died screen
// when the backend goes away.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { backendPid } from '../lib/processes.js';

const MANAGED_URL = /^http:\/\/127\.0\.0\.1:\d+\/$/;

function bodyText(client) {
  return client.executeScript('return document.body ? document.body.innerText : ""', []);
}

async function waitForText(client, text, message) {
  return waitFor(async () => (await bodyText(client)).includes(text), { timeout: STARTUP_TIMEOUT, message });
}

describe('start-up of the web interface', () => {
  let host;
  before(async () => {
    host = await startHost();
  });
  after(async () => {
    await host?.stop();
  });

  it('boots to the application shell on the backend origin', async () => {
    await waitFor(async () => MANAGED_URL.test(await host.client.getUrl()), {
      timeout: STARTUP_TIMEOUT,
      message: 'the backend origin',
    });
    await waitForText(host.client, 'Anonymize', 'the shell tabs');
    const text = await bodyText(host.client);
    for (const tab of ['Anonymize', 'De-Anonymize', 'Settings']) assert.ok(text.includes(tab), `tab ${tab}`);
  });

  it('speaks German when German is the saved interface language', async () => {
    const setLanguage = (language) =>
      host.client.executeAsyncScript(
        `const [language, done] = arguments;
         (async () => {
           const ipc = window.__VELTA_IPC__;
           const headers = {
             'Content-Type': 'application/json',
             'X-Veskor-Token': await ipc.invoke('get_api_token'),
             'X-Veskor-Launch-Id': await ipc.invoke('get_launch_identity'),
           };
           const r = await fetch('/api/settings', { method: 'PUT', headers, body: JSON.stringify({ ui_language: language }) });
           localStorage.setItem('veskor_language', language);
           done(r.status);
         })().catch((e) => done(String(e)));`,
        [language],
      );
    assert.equal(await setLanguage('de'), 200);
    await host.client.executeScript('location.reload()', []);
    await waitForText(host.client, 'Einstellungen', 'the German tabs');
    assert.equal(await setLanguage('en'), 200);
    await host.client.executeScript('location.reload()', []);
    await waitForText(host.client, 'Settings', 'the English tabs');
  });

  it('shows the died screen when the backend is killed', async () => {
    const pid = backendPid(host.dataDir);
    assert.ok(pid > 0);
    process.kill(pid, 'SIGKILL');
    await waitForText(host.client, 'Veskor stopped unexpectedly', 'the died screen');
    assert.ok((await bodyText(host.client)).includes('Restart'));
  });
});
