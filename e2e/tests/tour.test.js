// The guided tour in the real window at its smallest (1024 x 600): taken
// whole with the keyboard alone in German and dark, with a look at the drawn
// illustration at the export step; and left in the middle in English and
// light, after which the user's own document and tab are back. On every step
// the card holds its buttons.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { backend, click, ELEMENT_KEY, find, pattern, resizeWindow } from '../lib/main_road_page.js';
import { uploadText } from '../lib/main_road_flows.js';
import { inkAndPaper, pngPixels } from '../lib/png_pixels.js';

const KEY = { right: '\uE014', escape: '\uE00C' };
const GERMAN = { LANGUAGE: 'de', LANG: 'de_DE.UTF-8' };
const ENGLISH = { LANGUAGE: 'en', LANG: 'en_US.UTF-8' };
const STEP_TEXT = { de: (step) => `Schritt ${step} von 18`, en: (step) => `Step ${step} of 18` };

// The card's buttons that stick out of it, and whether its content is
// wider than the card.
const CARD_BUTTONS_SCRIPT = `
  const card = document.querySelector('[data-tour-card]');
  if (!card) return null;
  const c = card.getBoundingClientRect();
  const outside = [...card.querySelectorAll('button')].map((b) => ({ name: b.textContent.trim(), r: b.getBoundingClientRect() }))
    .filter(({ r }) => r.width > 0 && (r.left < c.left - 0.5 || r.right > c.right + 0.5 || r.top < c.top - 0.5 || r.bottom > c.bottom + 0.5))
    .map(({ name, r }) => ({ name, left: r.left, right: r.right }));
  return { outside, card: { left: c.left, right: c.right }, overflows: card.scrollWidth > card.clientWidth + 1 };`;

async function assertButtonsInCard(client, where) {
  const place = await client.executeScript(CARD_BUTTONS_SCRIPT, []);
  assert.ok(place, `the card is shown (${where})`);
  assert.deepEqual(place.outside, [], `every button inside the card (${where}): ${JSON.stringify(place)}`);
  assert.equal(place.overflows, false, `nothing wider than the card (${where}): ${JSON.stringify(place)}`);
}

// One key pressed and released on whatever has the focus, as a keyboard does.
async function press(client, key) {
  await client.performActions([{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value: key }, { type: 'keyUp', value: key }] }]);
  await client.releaseActions();
}

const progress = (client) =>
  client.executeScript('const card = document.querySelector("[data-tour-card]"); return card ? card.innerText : null;', []);

async function waitForStep(client, step, language = 'de') {
  await waitFor(async () => (await progress(client))?.includes(STEP_TEXT[language](step)), {
    timeout: 30000,
    message: `tour step ${step}`,
  });
}

async function startOnBackendPage(options) {
  const host = await startHost(options);
  try {
    await waitFor(async () => (await host.client.getUrl()).startsWith('http://127.0.0.1:'), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page on the backend origin',
    });
  } catch (error) {
    await host.stop().catch(() => {});
    throw error;
  }
  return host;
}

describe('the guided tour, whole, with the keyboard', () => {
  let host;
  before(async () => {
    // A first start in German and dark: the tour starts by itself.
    host = await startOnBackendPage({ env: GERMAN, settings: { ui_language: 'de', ui_theme: 'dark' } });
    await resizeWindow(host.client, 1024, 600);
  });
  after(async () => host?.stop());

  it('walks all eighteen steps with the arrow key, shows a drawn page at the export step, and stores the marker', async () => {
    const { client } = host;
    await waitForStep(client, 1);
    for (let step = 1; step <= 18; step += 1) {
      await waitForStep(client, step);
      const text = await progress(client);
      await assertButtonsInCard(client, `de, dark, step ${step}`);
      if (step === 13) {
        assert.match(text, /Nehmen Sie es überallhin mit/);
        await waitFor(
          () => client.executeScript('const img = document.querySelector("[data-tour-card] img"); return !!img && img.complete && img.naturalWidth === 596 && img.naturalHeight === 842;', []),
          { message: 'the card illustration loaded' },
        );
        const shot = Buffer.from(await client.takeScreenshot(), 'base64');
        const folder = process.env.VESKOR_E2E_ARTIFACTS ?? path.join(os.tmpdir(), 'veskor-e2e-artifacts');
        mkdirSync(folder, { recursive: true });
        writeFileSync(path.join(folder, 'tour-export-step.png'), shot);
        const slider = await find(client, { role: 'slider', name: 'Ziehen, um beide Stände zu vergleichen', within: '[data-tour-card]' });
        // A letter page: mostly white paper with lines of dark text on it. A
        // loaded image can reach the screen a frame or two later on a busy
        // machine, so the shot is taken again until the page shows.
        let drawn;
        await waitFor(async () => {
          drawn = inkAndPaper(pngPixels(Buffer.from(await client.takeElementScreenshot(slider[ELEMENT_KEY]), 'base64')));
          return drawn.paper > 0.5 && drawn.ink > 0.002;
        }, { timeout: 5000, message: 'the drawn page on the card' }).catch(() => {});
        assert.ok(drawn.paper > 0.5, `paper share ${drawn.paper}`);
        assert.ok(drawn.ink > 0.002, `ink share ${drawn.ink}`);
      }
      if (step === 18) assert.match(text, /Das ist der ganze Weg/);
      await press(client, KEY.right);
    }
    await waitFor(async () => (await progress(client)) === null, { message: 'the tour ended' });
    // The marker and the completion are stored one after the other.
    await waitFor(async () => {
      const answer = await backend(client, 'GET', '/settings');
      return answer.body.onboarding_tour_version === '2' && answer.body.onboarding_completed === 'true' ? answer.body : null;
    }, { message: 'the tour marker and the completion stored' });
  });
});

describe('leaving the tour in the middle', () => {
  let host;
  before(async () => {
    host = await startOnBackendPage({ env: ENGLISH, settings: { ui_language: 'en', ui_theme: 'light' }, tourTaken: true });
    await resizeWindow(host.client, 1024, 600);
  });
  after(async () => host?.stop());

  it('at step 12 with Escape: the own document and the De-Anonymize tab are back, nothing of the demo stored, the buttons inside the card on every step', async () => {
    const { client } = host;
    const own = 'Eigener Brief an Herrn Albrecht Kestner, Fichtenstraße 3, 04109 Leipzig.';
    const record = await uploadText(client, 'eigener-brief.txt', own);
    await client.refresh();
    await click(client, { role: 'button', text: pattern(/^eigener-brief\.txt/) }, { timeout: 60000 });
    await find(client, { text: own }, { timeout: 60000 });
    await click(client, { role: 'tab', name: 'De-Anonymize' });

    await click(client, { role: 'button', name: 'Guided tour' });
    for (let step = 1; step < 12; step += 1) {
      await waitForStep(client, step, 'en');
      await assertButtonsInCard(client, `en, light, step ${step}`);
      await press(client, KEY.right);
    }
    await waitForStep(client, 12, 'en');
    await assertButtonsInCard(client, 'en, light, step 12');
    await press(client, KEY.escape);
    await waitFor(async () => (await progress(client)) === null, { message: 'the tour ended' });

    const deanonymize = await find(client, { role: 'tab', name: 'De-Anonymize' });
    assert.equal(await client.getElementAttribute(deanonymize[ELEMENT_KEY], 'aria-selected'), 'true');
    await click(client, { role: 'tab', name: 'Anonymize' });
    await find(client, { text: own }, { timeout: 30000 });
    const documents = await backend(client, 'GET', '/projects/default/documents');
    assert.deepEqual((documents.body.documents ?? documents.body).map((d) => d.id), [record.id]);
    const detections = await backend(client, 'GET', `/documents/${record.id}/detections`);
    assert.deepEqual(detections.body, []);
  });
});
