// Reading at the smallest window (1024 x 600): the summary of a finished
// batch can be closed and leaves once a result is opened, and at least 12
// lines of the text stay in view in the review and in the anonymized result.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import { anonymize, requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { click, find, isShown, resizeWindow } from '../lib/main_road_page.js';

const WIDTH = 1024;
const HEIGHT = 600;
const MIN_LINES = 12;

// How many lines of the text lie inside its scrolling box and the window.
const LINES_IN_VIEW = `
  const [selector] = arguments;
  const text = document.querySelector(selector);
  if (!text) return null;
  let box = text;
  while (box && !['auto', 'scroll'].includes(getComputedStyle(box).overflowY)) box = box.parentElement;
  const shown = (box ?? text).getBoundingClientRect();
  const own = text.getBoundingClientRect();
  const top = Math.max(shown.top, own.top, 0);
  const bottom = Math.min(shown.bottom, own.bottom, window.innerHeight);
  const lineHeight = parseFloat(getComputedStyle(text).lineHeight) || parseFloat(getComputedStyle(text).fontSize) * 1.5;
  // What takes the height above the text, for a failure's message.
  const above = [];
  for (let el = box; el && el !== document.body; el = el.parentElement) {
    for (const sibling of el.parentElement ? [...el.parentElement.children] : []) {
      const r = sibling.getBoundingClientRect();
      if (sibling !== el && r.bottom <= shown.top + 1 && r.height > 0) above.push(sibling.tagName + '.' + String(sibling.className).slice(0, 30) + ':' + Math.round(r.height));
    }
  }
  return { lines: Math.floor((bottom - top) / lineHeight), top, bottom, lineHeight, above };`;

requireTools(['xdotool']);

describe('reading at the smallest window', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    await resizeWindow(client, WIDTH, HEIGHT);
  });
  after(async () => {
    await host?.stop();
  });

  it('the batch summary can be closed, and leaves by itself once a result is opened', async () => {
    const folder = path.join(host.work, 'Stapel');
    mkdirSync(folder);
    for (const name of ['brief-1.txt', 'brief-2.txt']) {
      writeFileSync(path.join(folder, name), `${GERMAN_LETTER}\n\nRückruf von ${LETTER.name} unter ${LETTER.phone}.\n`.repeat(3));
    }
    await click(client, { role: 'button', name: 'Several files…' });
    await click(client, { role: 'menuitem', name: 'Process a folder…' });
    await keys(await dialogWindow('Choose a folder of documents'), 'alt+Home', 'ctrl+l', { text: `${folder}/` }, 'Return');
    await find(client, { text: 'Batch finished: 2 of 2 documents detected.', selector: 'span' }, { timeout: 240000 });
    // The close control is there and inside the window.
    const close = await client.executeScript(
      `const b = document.querySelector('button[aria-label="Dismiss batch summary"]');
       if (!b) return null; const r = b.getBoundingClientRect(); return { right: r.right, bottom: r.bottom, width: window.innerWidth };`,
      [],
    );
    assert.ok(close && close.right <= close.width && close.bottom > 0, `the close control in view: ${JSON.stringify(close)}`);

    await click(client, { role: 'button', name: 'Open the first' });
    await find(client, { role: 'button', name: 'Re-detect' }, { timeout: 30000 });
    await waitFor(async () => !(await isShown(client, { role: 'button', name: 'Dismiss batch summary' })), { message: 'the summary gone' });
  });

  it(`shows at least ${MIN_LINES} lines of the text in the review and in the result`, async () => {
    const review = await waitFor(() => client.executeScript(LINES_IN_VIEW, ['[data-testid="document-scroll"] [data-line], [data-testid="document-scroll"]']), {
      message: 'the review text',
    });
    assert.ok(review.lines >= MIN_LINES, `lines in view in the review: ${JSON.stringify(review)}`);
    // The file name is not cut to its first letter.
    const name = await client.executeScript(
      `const el = [...document.querySelectorAll('h1, h2, span, p')].find((e) => /^brief-1\\.txt/.test(e.textContent.trim()));
       return el ? { shown: el.getBoundingClientRect().width, needed: el.scrollWidth } : null;`,
      [],
    );
    assert.ok(name && name.shown >= Math.min(name.needed, 60), `the file name readable: ${JSON.stringify(name)}`);

    await anonymize(client);
    const result = await waitFor(() => client.executeScript(LINES_IN_VIEW, ['[data-testid="anonymized-text"]']), { message: 'the result text' });
    assert.ok(result.lines >= MIN_LINES, `lines in view in the result: ${JSON.stringify(result)}`);
  });
});
