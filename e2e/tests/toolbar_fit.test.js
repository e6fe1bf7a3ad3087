// The review toolbar fits its row at every window size from the minimum up,
// in English and in German, also once a rejection adds its count: no control
// lies outside the window, none is cut off, and no horizontal scrollbar shows.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { detect, requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { chooseOption, click, find, openSettings, resizeWindow, waitForToast } from '../lib/main_road_page.js';

const DOCUMENT = [
  'Kanzlei Ostwind, Lindenallee 4, 20095 Hamburg',
  '',
  'Herr Bernhard Kowalczyk ist erreichbar unter +49 30 12345678 oder per E-Mail an b.kowalczyk@example.de.',
  'Frau Annette Vogelsang ist erreichbar unter +49 40 23456789 oder per E-Mail an a.vogelsang@example.de.',
  'Geboren am 12.03.1980 in Hamburg, tätig bei der Ostwind GmbH, IBAN DE89 3704 0044 0532 0130 00.',
  'Mit freundlichen Grüßen',
].join('\n');

const SIZES = [
  [1600, 1000],
  [1280, 800],
  [1024, 600],
];

// Where the toolbar and its controls sit, measured in the page.
const TOOLBAR_SCRIPT = `
  const toolbar = document.querySelector('[data-testid="review-toolbar"]');
  if (!toolbar) return null;
  const box = toolbar.getBoundingClientRect();
  const controls = [...toolbar.querySelectorAll('button, input')]
    .filter((el) => el.getClientRects().length > 0)
    .map((el) => { const r = el.getBoundingClientRect(); return { name: el.getAttribute('aria-label') || el.textContent.trim(), left: r.left, right: r.right, top: r.top, bottom: r.bottom }; });
  return {
    box: { left: box.left, right: box.right, top: box.top, bottom: box.bottom },
    scrollWidth: toolbar.scrollWidth,
    clientWidth: toolbar.clientWidth,
    pageScrollWidth: document.documentElement.scrollWidth,
    innerWidth: window.innerWidth,
    controls,
  };`;

async function chooseLanguage(client, language) {
  await openSettings(client, language === 'de' ? 'General' : 'Allgemein');
  await chooseOption(client, { selector: `[role="combobox"][aria-label="${language === 'de' ? 'Language' : 'Sprache'}"]` }, language);
  await click(client, { role: 'tab', name: language === 'de' ? 'Anonymisieren' : 'Anonymize' });
  await find(client, { selector: '[data-testid="review-toolbar"]' });
}

requireTools();

describe('the review toolbar fits its row', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
    await pasteDocument(client, DOCUMENT);
    await detect(client);
    // A rejection adds its count to the toolbar.
    await click(client, { role: 'button', name: 'Reject', within: 'aside[data-tour="review-panel"]' });
    await waitForToast(client, 'Detection rejected');
  });
  after(async () => {
    await host?.stop();
  });

  for (const language of ['en', 'de']) {
    for (const [width, height] of SIZES) {
      it(`at ${width} x ${height} in ${language === 'en' ? 'English' : 'German'}`, async () => {
        if (language === 'de' && width === SIZES[0][0]) await chooseLanguage(client, 'de');
        await resizeWindow(client, width, height);
        // The toolbar settles after the resize (one measurement per frame).
        const layout = await waitFor(async () => {
          const now = await client.executeScript(TOOLBAR_SCRIPT, []);
          return now && now.scrollWidth <= now.clientWidth ? now : null;
        }, { timeout: 5000, message: 'a toolbar whose content fits' }).catch(async () => client.executeScript(TOOLBAR_SCRIPT, []));
        const detail = JSON.stringify(layout);
        assert.ok(layout.controls.length >= 5, `the toolbar's controls: ${detail}`);
        assert.ok(layout.scrollWidth <= layout.clientWidth, `nothing cut off in the toolbar: ${detail}`);
        assert.ok(layout.pageScrollWidth <= layout.innerWidth, `no horizontal scrollbar: ${detail}`);
        for (const control of layout.controls) {
          assert.ok(control.left >= layout.box.left - 1 && control.right <= layout.box.right + 1, `${control.name} inside the toolbar: ${detail}`);
          assert.ok(control.right <= layout.innerWidth, `${control.name} inside the window: ${detail}`);
        }
        // Every control keeps its accessible name when its words are hidden.
        assert.ok(layout.controls.every((control) => control.name !== ''), `named controls: ${detail}`);
      });
    }
  }
});
