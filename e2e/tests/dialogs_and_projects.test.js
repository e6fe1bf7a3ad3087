// In the real window: the keyboard focus goes back to the control that opened
// a settings dialog; a second project gets a name of its own and the switcher
// marks the current one; a document an outside tool opens shows with its own
// project current.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { invoke, waitFor } from '../lib/host.js';
import { clearIntegrationSetting } from '../lib/integration_setting.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, find, findAll, pattern, typeInto, waitForToast, waitGone } from '../lib/main_road_page.js';

const ESCAPE = '\uE00C';
const DIALOG = '[role="dialog"]';
const PROJECT_MENU = '[data-tour="project-switcher"] button[aria-haspopup="menu"]';
requireTools();

// Presses a key where the focus is, as a keyboard does.
async function press(client, key) {
  await client.performActions([
    { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] },
  ]);
  await client.releaseActions();
}

const describeActive = (client) =>
  client.executeScript(
    `const el = document.activeElement;
     return el ? el.tagName.toLowerCase() + ' ' + (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40) : 'none';`,
    [],
  );

// Waits until the control with this text holds the focus.
async function focusBackOn(client, text) {
  await waitFor(async () => !(await findAll(client, { selector: DIALOG })).length, { message: 'the dialog closed' });
  await waitFor(
    () => client.executeScript('const el = document.activeElement; return !!el && el.tagName === "BUTTON" && el.textContent.trim() === arguments[0];', [text]),
    { timeout: 3000, message: `the focus on "${text}"` },
  ).catch(async () => assert.fail(`the focus is on ${await describeActive(client)}, not on "${text}"`));
}

async function openSettings(client, group) {
  await click(client, { role: 'tab', name: 'Settings' });
  await click(client, { role: 'button', text: group, selector: 'nav button' });
}

describe('dialogs and projects in the real window', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      // The integration is switched on below: off again for every later
      // host, whatever failed before.
      clearIntegrationSetting();
    }
  });

  it('Add rule → Save gives the focus back to "Add rule"', async () => {
    await openSettings(client, 'Detection');
    await click(client, { role: 'button', text: 'Add rule' });
    await typeInto(client, { selector: `${DIALOG} #rule-term` }, 'Kanzlei Nordwind');
    await click(client, { role: 'button', name: 'Save', within: DIALOG });
    await waitForToast(client, 'Rule added. It applies on the next detection run.');
    await focusBackOn(client, 'Add rule');
  });

  it('Escape and the close control of the processing log give the focus back to "View log"', async () => {
    await openSettings(client, 'Data & Privacy');
    await click(client, { role: 'button', text: 'View log' });
    await find(client, { role: 'heading', text: pattern(/^Processing log/), selector: `${DIALOG} h2` });
    await press(client, ESCAPE);
    await focusBackOn(client, 'View log');

    await click(client, { role: 'button', text: 'View log' });
    await click(client, { role: 'button', name: 'Close', within: DIALOG });
    await focusBackOn(client, 'View log');
  });

  it('Escape on "What\'s new" gives the focus back to its button', async () => {
    await openSettings(client, 'General');
    await click(client, { role: 'button', text: pattern(/What's new/) });
    await find(client, { selector: DIALOG });
    await press(client, ESCAPE);
    await waitFor(async () => !(await findAll(client, { selector: DIALOG })).length, { message: 'the dialog closed' });
    await waitFor(() => client.executeScript('return /What\'s new/.test(document.activeElement?.textContent ?? "");', []), {
      timeout: 3000,
      message: 'the focus on "What\'s new"',
    }).catch(async () => assert.fail(`the focus is on ${await describeActive(client)}`));
  });

  it('a second project gets a distinct name and the switcher marks the current one', async () => {
    await click(client, { role: 'tab', name: 'Anonymize' });
    await click(client, { role: 'button', name: 'New Project' });
    await waitForToast(client, 'Project created');
    await find(client, { role: 'button', text: 'Default Project 2', selector: PROJECT_MENU });
    const names = (await backend(client, 'GET', '/projects')).body.map((p) => p.name).sort();
    assert.deepEqual(names, ['Default Project', 'Default Project 2']);

    await click(client, { selector: PROJECT_MENU });
    const current = await client.executeScript(
      'return [...document.querySelectorAll("[role=menuitem][aria-current=true]")].map((el) => el.textContent);',
      [],
    );
    assert.deepEqual(current, ['Default Project 20 documents']);
    await press(client, ESCAPE);
    await waitGone(client, { role: 'menu' });
  });

  it('a document an outside tool opens shows with its own project current', async () => {
    // The second project is current; the outside tool's document is filed in the built-in one.
    await find(client, { role: 'button', text: 'Default Project 2', selector: PROJECT_MENU });
    assert.deepEqual(await invoke(client, 'set_integration_enabled', { enabled: true }), { ok: { enabled: true, running: true } });
    const discovery = await waitFor(() => {
      try {
        return JSON.parse(readFileSync(path.join(host.dataDir, 'integration.json'), 'utf8'));
      } catch {
        return null;
      }
    }, { message: 'integration.json' });
    const marker = `Brief an Frau Projektprobe ${Date.now()}`;
    const added = await fetch(`http://127.0.0.1:${discovery.backend_port}/integration/documents`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Veskor-Integration-Token': discovery.token },
      body: JSON.stringify({ text: marker, filename: 'from-outside.txt' }),
    }).then((res) => res.json());
    const projectOf = (await backend(client, 'GET', `/documents/${added.id}`)).body.project_id;
    assert.equal(projectOf, 'default');
    const opened = await fetch(`http://127.0.0.1:${discovery.broker_port}/v1/open-document`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Veskor-Integration-Token': discovery.token },
      body: JSON.stringify({ document_id: added.id }),
    });
    assert.equal(opened.status, 204);
    await waitFor(async () => (await client.executeScript('return document.body.innerText', [])).includes(marker), {
      timeout: 20000,
      message: 'the opened document',
    });
    await find(client, { role: 'button', text: 'Default Project', selector: PROJECT_MENU });
    await find(client, { role: 'button', text: pattern(/^from-outside\.txt/) });
  });
});
