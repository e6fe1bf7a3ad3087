// The smallest window (1024 x 600) in the real host: the intake's Open File
// button is above the fold, and during a review the toolbar keeps to one row
// with every control in view while the review panel lists several findings.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { detect, requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { find, resizeWindow } from '../lib/main_road_page.js';

const WIDTH = 1024;
const HEIGHT = 600;

// Enough people, addresses and numbers to fill the review panel many times over.
const PEOPLE = [
  ['Bernhard Kowalczyk', 'b.kowalczyk@example.de', '+49 30 12345678'],
  ['Annette Vogelsang', 'a.vogelsang@example.de', '+49 40 23456789'],
  ['Jürgen Hoffmeister', 'j.hoffmeister@example.de', '+49 89 34567890'],
  ['Sabine Lindqvist', 's.lindqvist@example.de', '+49 221 4567890'],
  ['Dietmar Rosenthal', 'd.rosenthal@example.de', '+49 69 56789012'],
  ['Claudia Brenninger', 'c.brenninger@example.de', '+49 711 6789012'],
];
const DOCUMENT = [
  'Kanzlei Ostwind, Lindenallee 4, 20095 Hamburg',
  '',
  ...PEOPLE.map(([name, email, phone]) => `Herr oder Frau ${name} ist erreichbar unter ${phone} oder per E-Mail an ${email}.`),
  '',
  'Geboren am 12.03.1980 in Hamburg, tätig bei der Ostwind GmbH.',
  'Mit freundlichen Grüßen',
].join('\n');

async function viewport(client) {
  return client.executeScript('return { width: window.innerWidth, height: window.innerHeight };', []);
}

// Where the page's elements sit, measured in the page.
const LAYOUT_SCRIPT = `
  const rect = (el) => { const r = el.getBoundingClientRect(); return { top: r.top, bottom: r.bottom, left: r.left, right: r.right }; };
  const toolbar = document.querySelector('[data-testid="review-toolbar"]');
  const controls = toolbar ? [...toolbar.children].filter((el) => el.getClientRects().length > 0).map(rect) : [];
  const panel = document.querySelector('aside[data-tour="review-panel"]');
  const list = panel && [...panel.querySelectorAll('div')].find((el) => getComputedStyle(el).overflowY === 'auto');
  const shown = list ? list.getBoundingClientRect() : null;
  const rows = panel ? [...panel.querySelectorAll('[role="button"][data-detection-id], [role="button"][aria-expanded]')]
    .filter((row) => !row.closest('[data-testid="scope-note"]'))
    .map(rect)
    .filter((r) => shown && r.top >= shown.top - 1 && r.bottom <= Math.min(shown.bottom, window.innerHeight) + 1) : [];
  return {
    toolbar: toolbar && { ...rect(toolbar), scrollWidth: toolbar.scrollWidth, clientWidth: toolbar.clientWidth },
    controls,
    rowsInView: rows.length,
    panel: panel && rect(panel),
  };`;

requireTools();

describe('the smallest window', () => {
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

  it('is the minimum size, and shows Open File on the intake without scrolling', async () => {
    const size = await viewport(client);
    assert.ok(size.width >= WIDTH - 16 && size.height >= HEIGHT - 40, `the page fills the window: ${JSON.stringify(size)}`);
    await find(client, { role: 'button', name: 'Open File' });
    const button = await client.executeScript(
      `const b = [...document.querySelectorAll('button')].find((el) => el.textContent.trim() === 'Open File');
       const r = b.getBoundingClientRect();
       const scroller = b.closest('[data-tour="paste-area"]');
       return { top: r.top, bottom: r.bottom, scrolled: scroller ? scroller.scrollTop : 0 };`,
      [],
    );
    assert.equal(button.scrolled, 0);
    assert.ok(button.top >= 0 && button.bottom <= size.height, `Open File within the ${size.height} px high view: ${JSON.stringify(button)}`);
  });

  it('keeps the review toolbar on one row, all of it in view, and lists several findings in the panel', async () => {
    await pasteDocument(client, DOCUMENT);
    await detect(client);
    await find(client, { role: 'heading', name: 'Detections' });
    const layout = await client.executeScript(LAYOUT_SCRIPT, []);
    const size = await viewport(client);

    assert.ok(layout.controls.length >= 5, `the toolbar's controls: ${layout.controls.length}`);
    const tops = layout.controls.map((c) => Math.round((c.top + c.bottom) / 2));
    assert.ok(Math.max(...tops) - Math.min(...tops) <= 4, `one row: control centres at ${tops.join(', ')}`);
    const widths = layout.controls.map((c) => Math.round(c.right - c.left)).join(', ');
    assert.ok(layout.toolbar.scrollWidth <= layout.toolbar.clientWidth, `no control cut off: ${JSON.stringify(layout.toolbar)}, widths ${widths}`);
    assert.ok(layout.controls.every((c) => c.right <= size.width), 'every control inside the window');

    assert.ok(layout.panel.bottom <= size.height + 1, `the panel ends inside the window: ${JSON.stringify(layout.panel)}`);
    assert.ok(layout.rowsInView >= 5, `rows of the review panel in view: ${layout.rowsInView}`);
  });
});
