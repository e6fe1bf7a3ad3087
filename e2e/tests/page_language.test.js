// The page's language tag (<html lang>) follows the interface language: a
// switch in the settings changes it at once, and it is German again after the
// application is started anew on the same data folder (a new origin, so the
// page's local storage is empty then and the saved setting decides).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { requireTools, startRoadHost } from '../lib/main_road_flows.js';
import { chooseOption, openSettings } from '../lib/main_road_page.js';

requireTools();

// The tag and the name of the Settings tab, read together.
const PAGE_LANGUAGE = `
  const tab = [...document.querySelectorAll('[role="tab"]')].map((el) => el.textContent.trim()).find((text) => /^(Settings|Einstellungen)$/.test(text));
  return { lang: document.documentElement.lang, tab: tab ?? null };`;

const pageLanguage = (client) => client.executeScript(PAGE_LANGUAGE, []);

async function waitForLanguage(client, lang, tab) {
  return waitFor(async () => {
    const now = await pageLanguage(client);
    return now.lang === lang && now.tab === tab ? now : null;
  }, { timeout: 30000, message: `the page in ${lang}: ${JSON.stringify(await pageLanguage(client))}` });
}

describe('the page language tag', () => {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-lang-'));
  let host;
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(dataDir, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    }
  });

  it('follows a switch to German, stays German after a restart, and follows the switch back', async () => {
    host = await startRoadHost({ dataDir });
    assert.deepEqual(await pageLanguage(host.client), { lang: 'en', tab: 'Settings' });
    await openSettings(host.client, 'General');
    await chooseOption(host.client, { selector: '[role="combobox"][aria-label="Language"]' }, 'de');
    await waitForLanguage(host.client, 'de', 'Einstellungen');
    await host.stop();
    host = null;

    // An English desktop: the saved setting brings German back.
    host = await startHost({ env: { LANGUAGE: 'en', LANG: 'en_US.UTF-8' }, tourTaken: true, dataDir });
    const client = host.client;
    await waitFor(async () => (await client.getUrl()).startsWith('http://127.0.0.1:'), { timeout: STARTUP_TIMEOUT, message: 'the page on the backend origin' });
    await waitForLanguage(client, 'de', 'Einstellungen');

    await openSettings(client, 'Allgemein');
    await chooseOption(client, { selector: '[role="combobox"][aria-label="Sprache"]' }, 'en');
    await waitForLanguage(client, 'en', 'Settings');
  });
});
