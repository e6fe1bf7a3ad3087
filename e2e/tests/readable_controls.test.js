// Every drop-down and the rule dialog's error line read clearly in both
// themes, measured on what the window really draws: the engine may draw a
// native control in colours of its own, whatever the page's style asks for.
// A shot of each control gives its ground and its text; their contrast is
// at least 4.5:1.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { chooseOption, click, ELEMENT_KEY, find, findAll, openSettings, typeInto, waitGone } from '../lib/main_road_page.js';
import { drawnTextContrast, pngPixels } from '../lib/png_pixels.js';

const AA = 4.5;
// The text of a control lies left of its chevron; a few pixels of its edge
// (border, focus ring) are left out.
const INSET = 3;
const CHEVRON = 36;

requireTools();

const artifacts = process.env.VESKOR_E2E_ARTIFACTS ?? path.join(os.tmpdir(), 'veskor-e2e-artifacts');

async function shot(client, element, name) {
  const bytes = Buffer.from(await client.takeElementScreenshot(element[ELEMENT_KEY]), 'base64');
  mkdirSync(artifacts, { recursive: true });
  writeFileSync(path.join(artifacts, `${name}.png`), bytes);
  return pngPixels(bytes);
}

// The drawn contrast of a drop-down's chosen value against its drawn ground.
async function selectContrast(client, select, name) {
  const image = await shot(client, select, name);
  return drawnTextContrast(image, { box: { left: INSET, top: INSET, right: image.width - CHEVRON, bottom: image.height - INSET } });
}

function assertReadable(measured, what) {
  const detail = `${what}: ground rgb(${measured.ground}), text rgb(${measured.ink}), ${measured.ratio.toFixed(2)}:1 over ${measured.inkPixels} pixels`;
  assert.ok(measured.ratio >= AA, detail);
  // A word, not a stray pixel.
  assert.ok(measured.inkPixels >= 15, detail);
}

async function useTheme(client, theme) {
  await openSettings(client, 'General');
  await chooseOption(client, { selector: 'select[aria-label="Appearance"]' }, theme);
  await waitFor(
    async () => (await client.executeScript('return document.documentElement.classList.contains("dark");', [])) === (theme === 'dark'),
    { message: `the ${theme} theme` },
  );
}

describe('drop-downs and messages are readable in both themes', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  for (const theme of ['dark', 'light']) {
    it(`the General settings' drop-downs in the ${theme} theme`, async () => {
      await useTheme(client, theme);
      for (const label of ['Language', 'Appearance']) {
        const select = await find(client, { selector: `select[aria-label="${label}"]` });
        assertReadable(await selectContrast(client, select, `general-${label}-${theme}`), `${label} (${theme})`);
      }
    });

    it(`the Add rule dialog's drop-downs and its error line in the ${theme} theme`, async () => {
      await useTheme(client, theme);
      await openSettings(client, 'Detection');
      await click(client, { role: 'button', text: 'Add rule' });
      const dialog = '[role="dialog"]';
      await find(client, { role: 'heading', text: 'Add detection rule', within: dialog, selector: 'h2' });
      // A pattern the backend refuses gives the error line.
      await chooseOption(client, { selector: `${dialog} select` }, 'regex');
      await typeInto(client, { selector: '#rule-term' }, '(unclosed');
      const selects = await findAll(client, { selector: `${dialog} select` });
      assert.equal(selects.length, 3, 'match by, kind and type');
      for (const [index, select] of selects.entries()) {
        assertReadable(await selectContrast(client, select, `rule-select-${index}-${theme}`), `rule drop-down ${index + 1} (${theme})`);
      }
      await click(client, { role: 'button', text: 'Save', within: dialog });
      const error = await find(client, { selector: `${dialog} [role="alert"]` }, { timeout: 20000 });
      assertReadable(drawnTextContrast(await shot(client, error, `rule-error-${theme}`)), `rule error (${theme})`);
      await click(client, { role: 'button', text: 'Cancel', within: dialog });
      await waitGone(client, { selector: dialog });
    });
  }
});
