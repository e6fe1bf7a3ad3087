// The review's layout in the real host: pressing Re-detect moves the text
// neither when the run starts (the anonymize strip gives way to the progress
// strip) nor when it ends (and back).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, longDocument } from '../lib/main_road_documents.js';
import { detect, missingTool, openListed, startRoadHost, uploadText } from '../lib/main_road_flows.js';
import { backend, click, find } from '../lib/main_road_page.js';

// Notes the text's top edge after every change of the page until told to stop.
// Also tells whether the anonymize strip listed findings left in clear text when the watch began.
const WATCH_TEXT_TOP = `
  const scroll = document.querySelector('[data-testid="document-scroll"]');
  const watch = (window.__textTop = { tops: [], excluded: !!document.querySelector('[data-testid="excluded-findings"]') });
  const note = () => {
    const top = Math.round(scroll.getBoundingClientRect().top);
    if (watch.tops.at(-1) !== top) watch.tops.push(top);
  };
  note();
  const observer = new MutationObserver(note);
  observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  watch.stop = () => { observer.disconnect(); note(); return watch; };`;

const missing = missingTool();

describe('the text during a new run', { skip: missing ? `${missing} is missing` : false }, () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  // The last case sets a default threshold above every finding's confidence: the anonymize
  // strip then also says what stays in clear text, and is higher than the progress strip.
  for (const [name, filename, text, threshold] of [
    ['a letter', 'letter.txt', GERMAN_LETTER, null],
    ['a long document', 'contract.txt', longDocument(3), null],
    ['a letter whose findings all stay below the threshold', 'strict.txt', GERMAN_LETTER, '0.99'],
  ]) {
    it(`stays in place while ${name} is detected again`, async () => {
      if (threshold !== null) assert.equal((await backend(client, 'PUT', '/settings', { default_threshold: threshold })).status, 200);
      await uploadText(client, filename, text);
      await openListed(client, filename);
      await detect(client);
      await client.executeScript(WATCH_TEXT_TOP, []);
      await click(client, { role: 'button', name: 'Re-detect' });
      await find(client, { role: 'button', name: 'Anonymize' }, { timeout: 60000 });
      // The strip's last change lands with the run's end; a moment later nothing moves any more.
      await waitFor(async () => !(await client.executeScript('return document.querySelector(\'[role="status"] .animate-spin\') !== null', [])), {
        message: 'the run to end',
      });
      const watch = await client.executeScript('return window.__textTop.stop();', []);
      assert.equal(watch.excluded, threshold !== null, 'the anonymize strip says what stays in clear text exactly when the threshold is above the findings');
      assert.equal(watch.tops.length, 1, `the text's top moved: ${watch.tops.join(' -> ')} px`);
    });
  }
});
