// The review's layout in the real host: the first run only ever moves the
// text down (the review's toolbar and strips come, and the anonymize strip
// may be higher than the progress strip), and pressing Re-detect moves it
// neither when the run starts (the anonymize strip gives way to the progress
// strip) nor when it ends (and back).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, longDocument } from '../lib/main_road_documents.js';
import { requireTools, openListed, startRoadHost, uploadText } from '../lib/main_road_flows.js';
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

// Waits for the run's end and its review (the strip lets go of its height), then two frames
// more, and stops the watch.
async function runSettled(client) {
  await find(client, { role: 'button', name: 'Anonymize' }, { timeout: 60000 });
  await waitFor(
    () => client.executeScript('return document.querySelector(\'[data-testid="run-strip"]\').style.minHeight === "";', []),
    { message: 'the strip to let go of its height' },
  );
  return client.executeAsyncScript(
    'const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(window.__textTop.stop())));',
    [],
  );
}

requireTools();

describe('the text during a new run', () => {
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
    it(`moves only down when ${name} is first detected and stays in place when it is detected again`, async () => {
      if (threshold !== null) assert.equal((await backend(client, 'PUT', '/settings', { default_threshold: threshold })).status, 200);
      // Opening reloads the page, which then reads the settings again.
      await uploadText(client, filename, text);
      await openListed(client, filename);

      await client.executeScript(WATCH_TEXT_TOP, []);
      await click(client, { role: 'button', name: 'Detect PII' });
      const first = await runSettled(client);
      assert.ok(
        first.tops.every((top, index) => index === 0 || top > first.tops[index - 1]),
        `the text's top moved up during the first run: ${first.tops.join(' -> ')} px`,
      );

      await client.executeScript(WATCH_TEXT_TOP, []);
      assert.equal(
        await client.executeScript('return window.__textTop.excluded;', []),
        threshold !== null,
        'the anonymize strip says what stays in clear text exactly when the threshold is above the findings',
      );
      await click(client, { role: 'button', name: 'Re-detect' });
      const again = await runSettled(client);
      assert.equal(again.tops.length, 1, `the text's top moved: ${again.tops.join(' -> ')} px`);
    });
  }
});
