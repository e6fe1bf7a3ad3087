// The round trip through a language model on the real host with the stand-in
// backend: a pasted German letter anonymized, its result copied and edited as
// a model would answer, pasted into De-Anonymize, and the originals restored
// with one placeholder the mapping does not know; the restored text copied
// and saved through the real save dialog, readable by its owner only.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import { anonymize, detect, missingTool, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { click, find, pattern, typeInto, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

const UNKNOWN_PLACEHOLDER = '[PERSON_9]';

function clipboard() {
  return execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });
}

// Holds `text` on the system clipboard and pastes it into the focused tab's
// text box with ctrl+v, as a person brings an answer back.
async function pasteIntoBox(client, text) {
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { stdio: ['pipe', 'ignore', 'ignore'] });
  owner.stdin.end(text);
  try {
    await waitFor(() => {
      try {
        return clipboard() === text;
      } catch {
        return false;
      }
    }, { message: 'the answer on the clipboard' });
    await typeInto(client, { role: 'textbox', selector: 'textarea' }, '\uE009v\uE000');
    await waitFor(
      async () => (await client.executeScript('return document.querySelector("textarea").value;', [])) === text,
      { message: 'the answer in the box' },
    );
  } finally {
    owner.kill('SIGTERM');
  }
}

// What a model makes of the letter: a line of its own before it, the letter
// head dropped, and a person the letter never named.
function modelAnswer(anonymized) {
  const body = anonymized
    .split('\n')
    .filter((line) => line !== 'Kanzlei Ostwind')
    .join('\n');
  return `Hier ist der überarbeitete Brief:\n\n${body}\n\nBitte informieren Sie auch ${UNKNOWN_PLACEHOLDER}.`;
}

const missing = missingTool();

describe('de-anonymizing a model answer to a pasted German letter', { skip: missing ? `${missing} is missing` : false }, () => {
  let host;
  let client;
  let answer;
  let restored;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('anonymizes the letter and copies the result', async () => {
    await pasteDocument(client, GERMAN_LETTER);
    await detect(client);
    await anonymize(client);
    const result = await anonymizedText(client);
    assert.match(result, /\[PERSON_1\]/);
    assert.match(result, /\[IBAN_1\]/);
    await click(client, { role: 'button', name: 'Copy' });
    await waitForToast(client, 'Copied anonymized text to clipboard');
    assert.equal(clipboard(), result);
    answer = modelAnswer(clipboard());
  });

  it('restores the originals of the edited answer and names the one unknown placeholder', async () => {
    await click(client, { role: 'tab', name: 'De-Anonymize' });
    await find(client, { text: pattern(/^Active mapping: \d+ entities\./), selector: 'div' });
    await pasteIntoBox(client, answer);
    await click(client, { role: 'button', name: 'De-Anonymize' });
    await find(client, { text: pattern(/^\d+ pseudonyms restored to original data\.$/), selector: 'span' }, { timeout: 30000 });

    restored = await client.executeScript('return document.querySelector(\'[data-testid="deanonymize-restored"]\').textContent;', []);
    for (const value of [LETTER.name, LETTER.iban, LETTER.phone, LETTER.email, LETTER.signer]) {
      assert.ok(restored.includes(value), `${value} is back`);
    }
    assert.ok(restored.startsWith('Hier ist der überarbeitete Brief:'), 'the model’s own words stay');
    assert.ok(!restored.includes('Kanzlei Ostwind'), 'what the model dropped stays dropped');
    assert.deepEqual(restored.match(/\[[A-Z][A-Z_]*_\d+\]/g), [UNKNOWN_PLACEHOLDER], 'only the unknown placeholder is left');
    await find(client, { text: '1 unmatched placeholder', selector: 'strong' });
    await find(client, { text: pattern(/\[PERSON_9\]: not found in the mapping\./), selector: 'p' });

    // The input column marks the placeholders of the answer as sent.
    const marked = await client.executeScript(
      'return [...document.querySelectorAll(\'[data-testid="deanonymize-input"] mark\')].map((m) => m.textContent);',
      [],
    );
    assert.ok(marked.includes('[PERSON_1]') && marked.includes(UNKNOWN_PLACEHOLDER));
  });

  it('copies the restored text and saves it through the save dialog, readable by its owner only', async () => {
    await click(client, { role: 'button', name: 'Copy Result' });
    await waitForToast(client, 'Copied to clipboard');
    assert.equal(clipboard(), restored);

    const target = path.join(host.work, 'Antwort wiederhergestellt.txt');
    await saveExport(client, '.txt', target);
    await waitForToast(client, 'Saved restored file');
    assert.equal(readFileSync(target, 'utf8'), restored);
    assert.equal(statSync(target).mode & 0o777, 0o600);
  });

  it('starts over with an empty box', async () => {
    await click(client, { role: 'button', name: 'Start over' });
    // An empty box is falsy: wait for the box itself, then read it.
    const box = await waitFor(
      () => client.executeScript('const t = document.querySelector("textarea"); return t ? { value: t.value } : null;', []),
      { message: 'the input view again' },
    );
    assert.equal(box.value, '');
  });
});
