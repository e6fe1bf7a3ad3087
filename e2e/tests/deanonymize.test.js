// The round trip through a language model on the real host with the stand-in
// backend: a pasted German letter anonymized, its result copied and edited as
// a model would answer, pasted into De-Anonymize, and the originals restored
// with one placeholder the mapping does not know; the restored text copied
// and saved through the real save dialog, readable by its owner only. The
// same answer as a DOCX, opened through the real open dialog, restored and
// saved as a DOCX through the save dialog.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { waitFor } from '../lib/host.js';
import { docx, docxText, GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import {
  anonymize,
  clipboard,
  detect,
  pasteDocument,
  pasteIntoBox,
  requireTools,
  startRoadHost,
} from '../lib/main_road_flows.js';
import { click, find, pattern, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

const UNKNOWN_PLACEHOLDER = '[PERSON_9]';


// What a model makes of the letter: a line of its own before it, the letter
// head dropped, and a person the letter never named.
function modelAnswer(anonymized) {
  const body = anonymized
    .split('\n')
    .filter((line) => line !== 'Kanzlei Ostwind')
    .join('\n');
  return `Hier ist der überarbeitete Brief:\n\n${body}\n\nBitte informieren Sie auch ${UNKNOWN_PLACEHOLDER}.`;
}

requireTools();

describe('de-anonymizing a model answer to a pasted German letter', () => {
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

  it('restores a DOCX answer opened through the open dialog and saves it as a DOCX', async () => {
    // The answer as a model's DOCX: one paragraph per line, the first line
    // of the letter body split into two runs.
    const lines = answer.split('\n');
    const split = lines.findIndex((line) => line.includes('[PERSON_1]'));
    const at = lines[split].indexOf('[PERSON_1]') + '[PERSON_1]'.length;
    const file = path.join(host.work, 'Antwort des Modells.docx');
    writeFileSync(file, docx(lines.map((line, i) => (i === split ? [line.slice(0, at), line.slice(at)] : line))));

    await click(client, { role: 'radio', name: 'Open file' });
    await click(client, { role: 'button', name: 'Open file' });
    await keys(await dialogWindow('Open document'), 'ctrl+l', { text: file }, 'Return');
    await find(client, { text: pattern(/^\d+ pseudonyms restored to original data\.$/), selector: 'span' }, { timeout: 60000 });
    await find(client, { text: '1 unmatched placeholder', selector: 'strong' });

    const target = path.join(host.work, 'Antwort wiederhergestellt.docx');
    await saveExport(client, 'Restored .docx', target);
    await waitForToast(client, 'Saved restored file');
    assert.equal(statSync(target).mode & 0o777, 0o600);
    assert.ok(execFileSync('unzip', ['-tq', target], { encoding: 'utf8' }).trim().startsWith('No errors'));
    const text = docxText(target);
    for (const value of [LETTER.name, LETTER.iban, LETTER.phone, LETTER.email, LETTER.signer]) {
      assert.ok(text.includes(value), `${value} is back in the DOCX`);
    }
    assert.ok(text.startsWith('Hier ist der überarbeitete Brief:'), 'the model’s own words stay');
    assert.deepEqual(text.match(/\[[A-Z][A-Z_]*_\d+\]/g), [UNKNOWN_PLACEHOLDER], 'only the unknown placeholder is left');
    // The restored value replaced the placeholder inside the first run; the
    // second run is still its own run.
    const xml = execFileSync('unzip', ['-p', target, 'word/document.xml'], { encoding: 'utf8' });
    assert.ok(xml.includes('<w:b/>'), 'the run formatting is kept');
  });
});
