// Documents live in projects: a document added to a second project is listed
// only there, and is opened from that project's document list after
// switching back to it.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { GERMAN_LETTER } from '../lib/main_road_documents.js';
import { requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { waitFor } from '../lib/host.js';
import { backend, click, ELEMENT_KEY, find, findAll, pattern, waitForToast, waitGone } from '../lib/main_road_page.js';

const CONTRACT = 'Vertrag Ostwind.txt';
const CONTRACT_TEXT = 'Vertrag zwischen der Ostwind GmbH und Frau Selma Brandt, geschlossen am 1. April 2024.';
const PROJECT = 'Mandat Ostwind';
// Control+A (select all) as WebDriver keys: Control down, a, all keys up.
const CTRL_A = '\uE009a\uE000';

requireTools();

describe('a document of another project', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  async function openMenu(current) {
    await click(client, { role: 'button', text: current });
    await find(client, { role: 'menuitem', text: pattern(/^New Project$/) });
  }

  it('is filed in its own project, listed there only, and opens from that list', async () => {
    // A first document in the built-in project.
    await pasteDocument(client, GERMAN_LETTER);
    await click(client, { role: 'button', name: 'New' });
    await find(client, { role: 'heading', name: 'Documents' });
    await find(client, { role: 'button', text: pattern(/^Pasted text/) });

    // A new project becomes current with an empty list; a file is opened into it.
    await click(client, { role: 'button', name: 'New Project' });
    await waitForToast(client, 'Project created');
    await waitGone(client, { role: 'heading', name: 'Documents' });
    const file = path.join(host.work, CONTRACT);
    writeFileSync(file, CONTRACT_TEXT);
    await click(client, { role: 'button', name: 'Open File' });
    await keys(await dialogWindow('Open document'), 'ctrl+l', { text: file }, 'Return');
    await find(client, { role: 'button', name: 'Detect PII' }, { timeout: 30000 });

    // The new project is numbered after the built-in one, then gets a name of its own.
    await openMenu('Default Project 2');
    const renames = await findAll(client, { role: 'button', name: 'Rename' });
    assert.equal(renames.length, 1, 'only the new project can be renamed');
    await click(client, { role: 'button', name: 'Rename' });
    // The dialog's name field takes the focus and keeps it past the closing
    // of the menu (a moment later); the keys go to whatever holds the focus.
    await find(client, { role: 'textbox', selector: '[role=dialog] input' });
    const NAME_FIELD_FOCUSED = 'return document.activeElement === document.querySelector("[role=dialog] input");';
    await waitFor(() => client.executeScript(NAME_FIELD_FOCUSED, []), { message: 'the focus on the name field' });
    await new Promise((r) => setTimeout(r, 300));
    assert.equal(await client.executeScript(NAME_FIELD_FOCUSED, []), true, 'the name field keeps the focus');
    const focused = await client.getActiveElement();
    await client.elementSendKeys(focused[ELEMENT_KEY], CTRL_A);
    await client.elementSendKeys(focused[ELEMENT_KEY], PROJECT);
    assert.equal(await client.executeScript('return document.querySelector("[role=dialog] input").value;', []), PROJECT);
    await click(client, { role: 'button', name: 'Rename', within: '[role=dialog]' });
    await waitForToast(client, 'Project renamed');
    await find(client, { role: 'button', text: PROJECT });

    const projects = (await backend(client, 'GET', '/projects')).body;
    const other = projects.find((p) => p.name === PROJECT);
    assert.ok(other, 'the renamed project is stored');
    const filed = (await backend(client, 'GET', `/projects/${other.id}/documents`)).body;
    assert.deepEqual(filed.map((d) => d.filename), [CONTRACT]);

    // Back in the built-in project: its own document only, the open one closed.
    await openMenu(PROJECT);
    await click(client, { role: 'menuitem', text: pattern(/^Default Project/) });
    await find(client, { role: 'heading', name: 'Anonymize a Document' });
    await find(client, { role: 'button', text: pattern(/^Pasted text/) });
    assert.equal((await findAll(client, { role: 'button', text: pattern(new RegExp(`^${CONTRACT}`)) })).length, 0);

    // Switching to the other project lists its document; opening it shows its text.
    await openMenu('Default Project');
    await click(client, { role: 'menuitem', text: pattern(new RegExp(`^${PROJECT}`)) });
    await click(client, { role: 'button', text: pattern(new RegExp(`^${CONTRACT}`)) });
    await find(client, { role: 'button', name: 'Detect PII' }, { timeout: 30000 });
    await find(client, { text: pattern(/Selma Brandt/), selector: 'div, pre, p' });
    assert.equal((await findAll(client, { role: 'button', text: pattern(/^Pasted text/) })).length, 0);
  });
});
