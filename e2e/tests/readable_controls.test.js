// Every drop-down, the rows of its open list and the rule dialog's error line
// read clearly in both themes, measured on what the window really draws: the
// engine may draw a native control or list in colours of its own, whatever
// the page's style asks for. A shot of each control or row gives its ground
// and its text; their contrast is at least 4.5:1. All in the smallest window
// (1024 x 600), where the lists and the rule dialog must also fit.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { chooseOption, click, ELEMENT_KEY, find, findAll, openSettings, resizeWindow, typeInto, waitGone } from '../lib/main_road_page.js';
import { drawnTextContrast, pngPixels } from '../lib/png_pixels.js';

const AA = 4.5;
// The text of a control lies left of its chevron; a few pixels of its edge
// (border, focus ring) are left out.
const INSET = 3;
const CHEVRON = 36;
// A list row's check mark (the chosen row) lies at its right end.
const CHECK = 28;
// The height of a text field and of a drop-down in a dialog (2.25rem).
const FIELD_HEIGHT = 36;

requireTools();

const artifacts = process.env.VESKOR_E2E_ARTIFACTS ?? path.join(os.tmpdir(), 'veskor-e2e-artifacts');

// A shot of the window's page as drawn, kept for a person to look at. A shot
// of one element is cut out of it by the element's place: the engine's own
// element shots miss elements inside a fixed, scrolled dialog.
async function windowShot(client, name) {
  // A shot of the whole page (which never scrolls itself, so it is the
  // window's view). Now and then the engine gives no frame for a shot under
  // the virtual display; it is asked again.
  const page = await client.executeScript('return document.documentElement;', []);
  let bytes;
  for (let attempt = 1; !bytes; attempt += 1) {
    try {
      bytes = Buffer.from(await client.takeElementScreenshot(page[ELEMENT_KEY]), 'base64');
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(path.join(artifacts, `${name}.png`), bytes);
  return pngPixels(bytes);
}

// Where an element lies in the shot, in the shot's pixels, moved in by `inset`
// on each side and by `right` more on the right.
async function placeOf(client, element, { inset = 0, right = 0 } = {}) {
  const r = await client.executeScript(
    `const el = arguments[0];
     el.scrollIntoView({ block: 'nearest' });
     const r = el.getBoundingClientRect();
     return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, scale: window.devicePixelRatio || 1 };`,
    [element],
  );
  const at = (value) => Math.round(value * r.scale);
  return { left: at(r.left + inset), top: at(r.top + inset), right: at(r.right - inset - right), bottom: at(r.bottom - inset) };
}

function assertReadable(measured, what) {
  const detail = `${what}: ground rgb(${measured.ground}), text rgb(${measured.ink}), ${measured.ratio.toFixed(2)}:1 over ${measured.inkPixels} pixels`;
  assert.ok(measured.ratio >= AA, detail);
  // A word, not a stray pixel.
  assert.ok(measured.inkPixels >= 15, detail);
}

async function useTheme(client, theme) {
  // A dialog left open by an earlier step would cover the tabs.
  const active = await client.executeScript('return document.activeElement;', []);
  if (await client.executeScript('return !!document.querySelector(\'[role="dialog"]\');', [])) {
    await client.elementSendKeys(active[ELEMENT_KEY], '\uE00C');
  }
  await openSettings(client, 'General');
  await chooseOption(client, { selector: '[role="combobox"][aria-label="Appearance"]' }, theme);
  await waitFor(
    async () => (await client.executeScript('return document.documentElement.classList.contains("dark");', [])) === (theme === 'dark'),
    { message: `the ${theme} theme` },
  );
}

// Opens a drop-down's list, checks that it lies inside the window, reads
// every row it shows from one shot (the chosen row among them), and checks
// that its last row is reached by scrolling the list, which it does inside
// itself when the window is short. The list is closed again.
const LIST_SCRIPT = `
  const list = document.querySelector('[role="listbox"]');
  const box = list.getBoundingClientRect();
  const rows = [...list.querySelectorAll('[role="option"]')];
  const shown = rows.filter((row) => { const r = row.getBoundingClientRect(); return r.top >= box.top && r.bottom <= box.bottom; });
  return {
    box: { top: box.top, bottom: box.bottom, left: box.left, right: box.right },
    window: { width: window.innerWidth, height: window.innerHeight },
    rows: rows.length,
    shown,
    chosen: rows.findIndex((row) => row.dataset.state === 'checked'),
  };`;
const LAST_ROW_SCRIPT = `
  const list = document.querySelector('[role="listbox"]');
  const last = [...list.querySelectorAll('[role="option"]')].at(-1);
  last.scrollIntoView({ block: 'nearest' });
  const box = list.getBoundingClientRect();
  const r = last.getBoundingClientRect();
  return r.top >= box.top && r.bottom <= box.bottom + 0.5 && r.bottom <= window.innerHeight;`;

async function readOpenList(client, control, what) {
  await client.elementClick(control[ELEMENT_KEY]);
  await find(client, { selector: '[role="listbox"]' });
  const list = await client.executeScript(LIST_SCRIPT, []);
  const { box, window } = list;
  assert.ok(box.top >= 0 && box.left >= 0 && box.bottom <= window.height && box.right <= window.width, `${what}: the list lies inside the window: ${JSON.stringify(box)}`);
  assert.ok(list.shown.length > 0 && list.chosen >= 0, `${what}: rows shown, one chosen`);
  const places = [];
  for (const row of list.shown) places.push(await placeOf(client, row, { inset: INSET, right: CHECK }));
  const image = await windowShot(client, `${what}`);
  for (const [index, place] of places.entries()) assertReadable(drawnTextContrast(image, { box: place }), `${what}, row ${index + 1}`);
  assert.ok(await client.executeScript(LAST_ROW_SCRIPT, []), `${what}: the last of ${list.rows} rows is reached inside the list`);
  const active = await client.executeScript('return document.activeElement;', []);
  await client.elementSendKeys(active[ELEMENT_KEY], '\uE00C');
  await waitGone(client, { selector: '[role="listbox"]' });
  return list.rows;
}

// The rule dialog's fields and buttons at their normal heights, the buttons
// reachable, and the dialog inside the window.
const RULE_DIALOG_GEOMETRY = `
  const dialog = document.querySelector('[role="dialog"]');
  const fields = [...dialog.querySelectorAll('input:not([type="checkbox"]), [role="combobox"]')]
    .map((el) => ({ name: el.id || el.textContent.trim(), height: el.getBoundingClientRect().height }));
  const buttons = [...dialog.querySelectorAll('button')].filter((b) => /^(Cancel|Save)$/.test(b.textContent.trim())).map((b) => {
    b.scrollIntoView({ block: 'nearest' });
    const r = b.getBoundingClientRect();
    const d = dialog.getBoundingClientRect();
    return { name: b.textContent.trim(), height: r.height, inView: r.top >= d.top && r.bottom <= d.bottom && r.bottom <= window.innerHeight };
  });
  const d = dialog.getBoundingClientRect();
  return { top: d.top, bottom: d.bottom, windowHeight: window.innerHeight, scrolls: dialog.scrollHeight > dialog.clientHeight, fields, buttons };`;

describe('drop-downs and messages are readable in both themes', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    await resizeWindow(client, 1024, 600);
  });
  after(async () => {
    await host?.stop();
  });

  for (const theme of ['dark', 'light']) {
    it(`the General settings' drop-downs in the ${theme} theme`, async () => {
      await useTheme(client, theme);
      const labels = ['Language', 'Appearance'];
      const places = [];
      for (const label of labels) {
        places.push(await placeOf(client, await find(client, { selector: `[role="combobox"][aria-label="${label}"]` }), { inset: INSET, right: CHEVRON }));
      }
      const image = await windowShot(client, `settings-general-${theme}`);
      for (const [index, label] of labels.entries()) {
        assertReadable(drawnTextContrast(image, { box: places[index] }), `${label} (${theme})`);
      }
    });

    it(`the open lists of the General settings draw every row readable in the ${theme} theme`, async () => {
      await useTheme(client, theme);
      for (const label of ['Language', 'Appearance']) {
        const control = await find(client, { selector: `[role="combobox"][aria-label="${label}"]` });
        assert.ok((await readOpenList(client, control, `${label.toLowerCase()}-list-${theme}`)) >= 2);
      }
    });

    it(`the Add rule dialog's drop-downs and its error line in the ${theme} theme`, async () => {
      await useTheme(client, theme);
      await openSettings(client, 'Detection');
      await click(client, { role: 'button', text: 'Add rule' });
      const dialog = '[role="dialog"]';
      await find(client, { role: 'heading', text: 'Add detection rule', within: dialog, selector: 'h2' });
      // A pattern the backend refuses gives the error line.
      await chooseOption(client, { selector: `${dialog} [role="combobox"]` }, 'regex');
      await typeInto(client, { selector: '#rule-term' }, '(unclosed');
      const selects = await findAll(client, { selector: `${dialog} [role="combobox"]` });
      assert.equal(selects.length, 3, 'match by, kind and type');
      await click(client, { role: 'button', text: 'Save', within: dialog });
      const error = await find(client, { selector: `${dialog} [role="alert"]` }, { timeout: 20000 });
      for (const [index, select] of selects.entries()) {
        // Each control is brought into view before the shot it is read from.
        const place = await placeOf(client, select, { inset: INSET, right: CHEVRON });
        const image = await windowShot(client, `rule-dialog-${index}-${theme}`);
        assertReadable(drawnTextContrast(image, { box: place }), `rule drop-down ${index + 1} (${theme})`);
      }
      const place = await placeOf(client, error);
      assertReadable(drawnTextContrast(await windowShot(client, `rule-dialog-error-${theme}`), { box: place }), `rule error (${theme})`);

      // Every row of the longest list, the type, in an always-flag rule (the
      // types and "Custom type…").
      await chooseOption(client, { selector: `${dialog} [role="combobox"]`, text: 'Never flag' }, 'always_flag');
      const typeSelect = await find(client, { selector: `${dialog} [role="combobox"]`, text: 'Other' });
      assert.equal(await readOpenList(client, typeSelect, `rule-type-list-${theme}`), 23);

      // The dialog at its tallest (a pattern, a custom type, the error line)
      // keeps every field and button at its height and scrolls instead.
      await chooseOption(client, { selector: `${dialog} [role="combobox"]`, text: 'Other' }, '__custom__');
      await find(client, { selector: '#rule-label' });
      const geometry = await client.executeScript(RULE_DIALOG_GEOMETRY, []);
      const detail = JSON.stringify(geometry);
      assert.ok(geometry.top >= 0 && geometry.bottom <= geometry.windowHeight, `the dialog lies inside the window: ${detail}`);
      assert.equal(geometry.fields.length, 5, `three drop-downs, the pattern and the type name: ${detail}`);
      for (const field of geometry.fields) assert.ok(field.height >= FIELD_HEIGHT - 0.5, `${field.name} at its height: ${detail}`);
      assert.deepEqual(geometry.buttons.map((button) => button.name), ['Cancel', 'Save'], detail);
      for (const button of geometry.buttons) assert.ok(button.height >= FIELD_HEIGHT - 0.5 && button.inView, `${button.name} whole and in view: ${detail}`);
      await windowShot(client, `rule-dialog-tallest-${theme}`);
      await click(client, { role: 'button', text: 'Cancel', within: dialog });
      await waitGone(client, { selector: dialog });
    });
  }
});
