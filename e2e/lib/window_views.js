// What a person does with the pointer and sees in the window, for the views
// measured at the smallest window: a shot of the window kept for a person to
// look at, the pointer resting on a control or dragged across text, and the
// interface's theme and language switched as a person does in the settings.
import { mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { waitFor } from './host.js';
import { chooseOption, ELEMENT_KEY, openSettings } from './main_road_page.js';

const artifacts = process.env.VESKOR_E2E_ARTIFACTS ?? path.join(os.tmpdir(), 'veskor-e2e-artifacts');

// Keeps a shot of the page as the window draws it under `name`.png, for a
// person to look at, when VESKOR_E2E_SHOTS is set: a shot of the whole window
// can take longer than a request may on a busy machine, and the tests measure
// the page rather than read the shots. The engine now and then gives no frame
// under the virtual display; it is asked again.
export async function keepWindowShot(client, name) {
  if (!process.env.VESKOR_E2E_SHOTS) return;
  const page = await client.executeScript('return document.documentElement;', []);
  for (let attempt = 1; ; attempt += 1) {
    try {
      const bytes = Buffer.from(await client.takeElementScreenshot(page[ELEMENT_KEY]), 'base64');
      mkdirSync(artifacts, { recursive: true });
      writeFileSync(path.join(artifacts, `${name}.png`), bytes);
      return;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

const mouse = (actions) => [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions }];

async function pointer(client, actions) {
  await client.performActions(mouse(actions));
  await client.releaseActions();
}

// The centre of the first element matching `selector`, in the window's coordinates.
async function centreOf(client, selector) {
  const centre = await client.executeScript(
    `const el = document.querySelector(arguments[0]);
     if (!el) return null;
     const r = el.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
    [selector],
  );
  if (!centre) throw new Error(`nothing matches ${selector}`);
  return centre;
}

// Presses and releases the pointer on the element, without moving off it.
export async function press(client, selector) {
  const { x, y } = await centreOf(client, selector);
  await pointer(client, [
    { type: 'pointerMove', origin: 'viewport', x, y, duration: 50 },
    { type: 'pointerDown', button: 0 },
    { type: 'pointerUp', button: 0 },
  ]);
}

// Drags the pointer across the first occurrence of `text` inside `within`,
// from its first to its last letter, selecting it as a person does.
export async function dragAcross(client, within, text) {
  const ends = await client.executeScript(
    `const [within, text] = arguments;
     const root = document.querySelector(within);
     const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
     // The letters of the whole body in order, each with its text node and offset.
     const letters = [];
     for (let node = walker.nextNode(); node; node = walker.nextNode()) {
       for (let i = 0; i < node.data.length; i += 1) letters.push([node, i]);
     }
     const whole = letters.map(([node, i]) => node.data[i]).join('');
     const at = whole.indexOf(text);
     if (at < 0) return null;
     const place = ([node, i]) => { const range = document.createRange(); range.setStart(node, i); range.setEnd(node, i + 1); return range.getBoundingClientRect(); };
     const first = place(letters[at]);
     const last = place(letters[at + text.length - 1]);
     return { x1: Math.floor(first.left) + 1, y1: Math.round(first.top + first.height / 2),
              x2: Math.ceil(last.right) - 1, y2: Math.round(last.top + last.height / 2) };`,
    [within, text],
  );
  if (!ends) throw new Error(`no "${text}" in ${within}`);
  await pointer(client, [
    { type: 'pointerMove', origin: 'viewport', x: ends.x1, y: ends.y1, duration: 50 },
    { type: 'pointerDown', button: 0 },
    { type: 'pointerMove', origin: 'viewport', x: Math.round((ends.x1 + ends.x2) / 2), y: ends.y2, duration: 100 },
    { type: 'pointerMove', origin: 'viewport', x: ends.x2, y: ends.y2, duration: 100 },
    { type: 'pointerUp', button: 0 },
  ]);
}

// Switches the colour theme ("light" or "dark") in the settings' General group.
export async function chooseTheme(client, theme) {
  await openSettings(client, pattern('General|Allgemein'));
  await chooseOption(client, { selector: '[role="combobox"][aria-label="Appearance"], [role="combobox"][aria-label="Darstellung"]' }, theme);
  await waitFor(
    async () => (await client.executeScript('return document.documentElement.classList.contains("dark");', [])) === (theme === 'dark'),
    { message: `the ${theme} theme` },
  );
}

// Switches the interface language ("en" or "de") in the settings' General group.
export async function chooseLanguage(client, language) {
  await openSettings(client, pattern('General|Allgemein'));
  await chooseOption(client, { selector: '[role="combobox"][aria-label="Language"], [role="combobox"][aria-label="Sprache"]' }, language);
  await waitFor(async () => (await client.executeScript('return document.documentElement.lang;', [])) === language, {
    message: `the interface in "${language}"`,
  });
}

function pattern(alternatives) {
  return { pattern: `^(${alternatives})$` };
}
