// The main road on the real host with the stand-in backend: a German letter
// pasted, detected, reviewed, anonymized, a placeholder renamed, the result
// copied and saved through the real save dialog, and found again after a
// reload with nothing lost.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { waitFor } from '../lib/host.js';
import { GERMAN_LETTER, LETTER } from '../lib/main_road_documents.js';
import {
  anonymize,
  clipboard,
  detect,
  marks,
  requireTools,
  openDocumentId,
  pasteDocument,
  startRoadHost,
} from '../lib/main_road_flows.js';
import { backend, click, find, pattern, typeInto, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

const LLM_PREFIX =
  'IMPORTANT: The following text contains anonymized placeholders (e.g. [PERSON_1], [EMAIL_1], [ADDRESS_1]). ' +
  'You MUST preserve these placeholders exactly as written in your response. ' +
  'Do not attempt to guess or replace them with real data.\n\n---\n\n';


// The panel row of a finding: its own confirm and reject buttons live there.
const panelRow = (id) => `aside[data-tour="review-panel"] [data-detection-id="${id}"]`;

requireTools();

describe('the main road with a pasted German letter', () => {
  let host;
  let client;
  let documentId;
  let resultText;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('finds the letter’s personal data and takes the date for a date, not a phone number', async () => {
    await pasteDocument(client, GERMAN_LETTER);
    await find(client, { text: pattern(/Pasted text/), selector: 'header, h1, h2, span' });
    await detect(client);

    const found = await marks(client);
    const typeOf = (text) => found.filter((m) => m.text === text).map((m) => m.type);
    assert.deepEqual(typeOf(LETTER.name), ['PERSON']);
    assert.deepEqual(typeOf(LETTER.iban), ['IBAN']);
    assert.deepEqual(typeOf(LETTER.phone), ['PHONE']);
    assert.deepEqual(typeOf(LETTER.email), ['EMAIL']);
    assert.deepEqual(typeOf(LETTER.date), ['DATE']);
    assert.ok(!found.some((m) => m.type === 'PHONE' && m.text.includes('2024')), 'no date taken for a phone number');
    assert.ok(found.every((m) => m.status === 'pending'));

    // The review panel lists what the text shows, and so does the backend.
    await find(client, { role: 'heading', name: 'Detections' });
    documentId = await openDocumentId(client, 'pasted-text.txt');
    assert.ok(documentId, 'the pasted document is filed in the project');
    const stored = await backend(client, 'GET', `/documents/${documentId}/detections`);
    assert.equal(stored.status, 200);
    const list = stored.body.detections ?? stored.body;
    assert.deepEqual(
      list.map((d) => d.id).sort(),
      found.map((m) => m.id).sort(),
      'the marks are the stored detections',
    );
  });

  it('confirms one finding and rejects another, in the text and in the backend', async () => {
    const byText = async (text) => (await marks(client)).find((m) => m.text === text);
    const name = await byText(LETTER.name);
    const date = await byText(LETTER.date);

    await click(client, { role: 'button', name: 'Confirm', within: panelRow(name.id) });
    await waitForToast(client, 'Detection confirmed');
    await click(client, { role: 'button', name: 'Reject', within: panelRow(date.id) });
    await waitForToast(client, 'Detection rejected');

    await waitFor(async () => (await byText(LETTER.name)).status === 'confirmed', { message: 'the confirmed mark' });
    await waitFor(async () => (await byText(LETTER.date)).status === 'rejected', { message: 'the rejected mark' });
    const stored = await backend(client, 'GET', `/documents/${documentId}/detections`);
    const statusOf = (id) => (stored.body.detections ?? stored.body).find((d) => d.id === id).status;
    assert.equal(statusOf(name.id), 'confirmed');
    assert.equal(statusOf(date.id), 'rejected');
    // The bar counts what will be replaced: the rejected date is not among them.
    await find(client, { text: pattern(/1 rejected/) });
  });

  it('anonymizes into numbered placeholders and keeps the rejected date', async () => {
    await anonymize(client);
    resultText = await anonymizedText(client);
    assert.match(resultText, /Sehr geehrter Herr \[PERSON_1\],/);
    assert.match(resultText, /Dr\. \[PERSON_2\]/);
    assert.match(resultText, /\[IBAN_1\]/);
    assert.match(resultText, /\[PHONE_1\]/);
    assert.match(resultText, /\[EMAIL_1\]/);
    for (const value of [LETTER.name, LETTER.iban, LETTER.phone, LETTER.email, LETTER.signer]) {
      assert.ok(!resultText.includes(value), `${value} is replaced`);
    }
    assert.ok(resultText.includes(LETTER.date), 'the rejected date stays');
    const stored = await backend(client, 'GET', `/documents/${documentId}/anonymized`);
    assert.equal(stored.status, 200);
    assert.equal(stored.body.anonymized_text, resultText, 'the page shows the stored result');
    await find(client, { role: 'heading', name: 'Mapping' });
    // One mapping entry per distinct placeholder of the result.
    const placeholders = new Set(resultText.match(/\[[A-Z][A-Z_]*_[0-9]+\]/g));
    await find(client, { text: `${placeholders.size} entries`, selector: 'header span' });
  });

  it('renames a placeholder label in the mapping panel and shows it in the result', async () => {
    await click(client, { role: 'button', name: `Rename the placeholder for ${LETTER.name}` });
    await typeInto(client, { role: 'textbox', name: `New placeholder label for ${LETTER.name}` }, 'MANDANT\uE007');
    await waitForToast(client, '[MANDANT_1] replaced [PERSON_1]');
    resultText = await waitFor(
      async () => {
        const text = await anonymizedText(client);
        return text.includes('[MANDANT_1]') ? text : null;
      },
      { message: 'the renamed placeholder in the result' },
    );
    assert.match(resultText, /Sehr geehrter Herr \[MANDANT_1\],/);
    assert.ok(!resultText.includes('[PERSON_1]'));
    assert.match(resultText, /Dr\. \[PERSON_2\]/, 'the other person keeps its placeholder');
    await find(client, { role: 'button', name: `Rename the placeholder for ${LETTER.name}`, text: pattern(/\[MANDANT_1\]/) });
    const labels = await backend(client, 'GET', '/projects/default/entity-labels');
    assert.equal(labels.status, 200);
    assert.ok(labels.body.overrides.some((o) => o.label === 'MANDANT' && o.pii_type === 'PERSON'));
  });

  it('copies the result, plain and for an LLM, to the system clipboard', async () => {
    await click(client, { role: 'button', name: 'Copy' });
    await waitForToast(client, 'Copied anonymized text to clipboard');
    assert.equal(clipboard(), resultText);
    await click(client, { role: 'button', name: 'Copy for LLM' });
    await waitForToast(client, 'Copied! Paste into your AI tool');
    assert.equal(clipboard(), LLM_PREFIX + resultText);
  });

  it('saves the result as .txt through the save dialog, without any confirmed original', async () => {
    const target = path.join(host.work, 'Brief anonymisiert.txt');
    await saveExport(client, '.txt', target);
    await waitForToast(client, 'Saved anonymized .txt');
    const saved = readFileSync(target, 'utf8');
    assert.equal(saved.trim(), resultText.trim());
    assert.match(saved, /\[MANDANT_1\]/);
    for (const value of [LETTER.name, LETTER.iban, LETTER.email]) assert.ok(!saved.includes(value), value);
  });

  it('finds the anonymized letter again after a reload, nothing lost', async () => {
    await client.refresh();
    await find(client, { role: 'heading', name: 'Documents' }, { timeout: 60000 });
    await click(client, { role: 'button', text: pattern(/^Pasted text/) });
    await find(client, { role: 'button', name: 'Edit Detections' }, { timeout: 30000 });
    const reopened = await waitFor(async () => {
      const text = await anonymizedText(client);
      return text.includes('[MANDANT_1]') ? text : null;
    }, { message: 'the stored result' });
    assert.equal(reopened, resultText);
    // Back in the review the statuses are as they were left.
    await click(client, { role: 'button', name: 'Edit Detections' });
    await waitFor(async () => {
      const found = await marks(client);
      const status = (text) => found.find((m) => m.text === text)?.status;
      return status(LETTER.name) === 'confirmed' && status(LETTER.date) === 'rejected';
    }, { message: 'the reviewed statuses after the reload' });
  });
});
