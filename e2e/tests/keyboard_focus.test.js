// Keyboard focus in the real host: closing a mark's popover or a dialog with
// Escape gives the focus back to what opened it, and the document list in the
// sidebar has no tab stops a person cannot see.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER } from '../lib/main_road_documents.js';
import { detect, requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { click, find, isShown, waitForToast } from '../lib/main_road_page.js';

const ENTER = '\uE007';
const ESCAPE = '\uE00C';
const TAB = '\uE004';

// Presses a key where the focus is, as a keyboard does.
async function press(client, key) {
  await client.performActions([
    { type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] },
  ]);
  await client.releaseActions();
}

// Focuses the first element of a selector from the page (the starting point of a keyboard walk).
async function focus(client, selector) {
  const found = await client.executeScript(
    'const el = document.querySelector(arguments[0]); if (!el) return false; el.focus(); return document.activeElement === el;',
    [selector],
  );
  assert.ok(found, `${selector} takes the focus`);
}

async function activeIs(client, selector) {
  return client.executeScript('return document.activeElement === document.querySelector(arguments[0]);', [selector]);
}

const describeActive = (client) =>
  client.executeScript(
    `const el = document.activeElement;
     return el ? el.tagName.toLowerCase() + (el.getAttribute('role') ? '[role=' + el.getAttribute('role') + ']' : '') +
       ' ' + (el.getAttribute('aria-label') || el.textContent || '').trim().slice(0, 40) : 'none';`,
    [],
  );

const DIALOG = '[role="dialog"]';
const PROJECT_MENU = '[data-tour="project-switcher"] button[aria-haspopup="menu"]';
requireTools();

describe('keyboard focus', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    await pasteDocument(client, GERMAN_LETTER);
    await detect(client);
  });
  after(async () => {
    await host?.stop();
  });

  it('Escape on a mark’s popover gives the focus back to that mark', async () => {
    const mark = 'mark.veskor-highlight[data-pii-type="PERSON"]';
    await find(client, { selector: mark });
    const id = await client.executeScript('return document.querySelector(arguments[0]).dataset.detectionId;', [mark]);
    const thisMark = `mark.veskor-highlight[data-detection-id="${id}"]`;
    await focus(client, thisMark);
    await press(client, ENTER);
    await find(client, { selector: `${DIALOG} button` });
    await waitFor(
      () => client.executeScript(`return !!document.activeElement.closest(${JSON.stringify(DIALOG)});`, []),
      { message: 'the focus inside the popover' },
    );
    await press(client, ESCAPE);
    await waitFor(async () => !(await isShown(client, { selector: DIALOG })), { message: 'the popover closed' });
    await waitFor(() => activeIs(client, thisMark), { timeout: 3000, message: 'the focus on the mark' }).catch(async () => {
      assert.fail(`the focus is on ${await describeActive(client)}, not on the mark`);
    });
  });

  it('closing the delete dialog gives the focus back to the document’s delete button', async () => {
    const deleteButton = 'aside button[aria-label="Delete"]';
    await find(client, { selector: deleteButton });
    await focus(client, deleteButton);
    await press(client, ENTER);
    await find(client, { role: 'heading', name: 'Delete Document' });
    await press(client, ESCAPE);
    await waitFor(async () => !(await isShown(client, { selector: DIALOG })), { message: 'the dialog closed' });
    await waitFor(() => activeIs(client, deleteButton), { timeout: 3000, message: 'the focus on Delete' }).catch(async () => {
      assert.fail(`the focus is on ${await describeActive(client)}, not on the delete button`);
    });
    assert.ok(await isShown(client, { role: 'button', text: { pattern: '^Pasted text' } }), 'the document is still listed');
  });

  it('closing the rename dialog gives the focus back to the project menu that opened it', async () => {
    await click(client, { role: 'button', name: 'New Project' });
    await waitForToast(client, 'Project created');
    const trigger = PROJECT_MENU;
    await click(client, { selector: trigger });
    await click(client, { role: 'button', name: 'Rename' });
    await find(client, { selector: `${DIALOG} input` });
    await press(client, ESCAPE);
    await waitFor(async () => !(await isShown(client, { selector: DIALOG })), { message: 'the dialog closed' });
    await waitFor(() => activeIs(client, trigger), { timeout: 3000, message: 'the focus on the project menu' }).catch(async () => {
      assert.fail(`the focus is on ${await describeActive(client)}, not on the project menu`);
    });
  });

  it('has no tab stop without a role in the document list', async () => {
    // Back in the project with the pasted document, whose list fills the sidebar.
    if (await isShown(client, { selector: DIALOG })) await press(client, ESCAPE);
    await waitFor(async () => !(await isShown(client, { selector: DIALOG })), { message: 'no dialog open' });
    await click(client, { selector: PROJECT_MENU });
    // The built-in project, not the numbered new one ("Default Project 2").
    await click(client, { role: 'menuitem', text: { pattern: '^Default Project\\d' } });
    await find(client, { role: 'heading', name: 'Documents' });

    const INTERACTIVE = 'a[href], button, input, select, textarea, summary, [role]';
    const stray = await client.executeScript(
      `return [...document.querySelectorAll('aside *')]
         .filter((el) => el.tabIndex >= 0 && !el.matches(arguments[0]))
         .map((el) => el.outerHTML.slice(0, 120));`,
      [INTERACTIVE],
    );
    assert.deepEqual(stray, [], 'elements of the sidebar that take the focus without being a control');

    // Walking with Tab from the sidebar's first control: every stop is a control.
    await focus(client, 'aside button');
    const stops = [];
    for (let step = 0; step < 12; step += 1) {
      const stop = await client.executeScript(
        `const el = document.activeElement;
         return { inAside: !!el.closest('aside'), control: el.matches(arguments[0]), html: el.outerHTML.slice(0, 120) };`,
        [INTERACTIVE],
      );
      if (!stop.inAside) break;
      stops.push(stop);
      await press(client, TAB);
    }
    assert.ok(stops.length >= 2, `the walk went through the sidebar: ${stops.length} stops`);
    assert.deepEqual(stops.filter((s) => !s.control).map((s) => s.html), []);
  });
});
