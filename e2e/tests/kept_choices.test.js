// What the user chose outlives the application: the colour theme comes back
// after the window was closed and the application started again on the same
// data folder, although the page's origin (the backend's port) and with it
// the page's local storage are new.
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { click, ELEMENT_KEY, find } from '../lib/main_road_page.js';

requireTools();
const isDark = (client) => client.executeScript('return document.documentElement.classList.contains("dark");', []);

describe('choices kept across a restart', () => {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-kept-'));
  let host;
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(dataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  });

  it('the dark theme chosen in the header comes back after the application is started again', async () => {
    host = await startRoadHost({ dataDir });
    const firstOrigin = new URL(await host.client.getUrl()).origin;
    // The header's menu, used from the keyboard.
    const toggle = await find(host.client, { role: 'button', name: 'Change appearance' });
    await host.client.elementSendKeys(toggle[ELEMENT_KEY], '\uE007');
    const dark = await find(host.client, { role: 'menuitemradio', text: 'Dark' });
    await host.client.executeScript('arguments[0].focus();', [dark]);
    await host.client.elementSendKeys(dark[ELEMENT_KEY], '\uE007');
    await waitFor(() => isDark(host.client), { message: 'the dark theme' });
    await host.stop();
    host = null;

    host = await startRoadHost({ dataDir });
    const client = host.client;
    assert.notEqual(new URL(await client.getUrl()).origin, firstOrigin, 'the restarted page has an origin of its own');
    // The page the backend serves carries the choice for the first paint.
    const served = await client.executeAsyncScript(
      'const done = arguments[0]; fetch("/").then((r) => r.text()).then(done, (e) => done(String(e)));',
      [],
    );
    assert.match(served, /<html[^>]* data-theme-choice="dark"/);
    assert.equal(await isDark(client), true);
    await click(client, { role: 'tab', name: 'Settings' });
    await click(client, { role: 'button', text: 'General', selector: 'nav button' });
    const appearance = await find(client, { selector: '[role="combobox"][aria-label="Appearance"]' });
    assert.equal(await client.getElementAttribute(appearance[ELEMENT_KEY], 'data-value'), 'dark');
  });
});
