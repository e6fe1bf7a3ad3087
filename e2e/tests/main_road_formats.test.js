// Documents of three formats brought in the two ways a person has — the open
// dialog and a drop from the file manager — each detected, anonymized and
// saved in its own format, and the saved file read back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { dropFiles } from '../lib/file_drop.js';
import { docxText, GERMAN_LETTER, LETTER, letterDocx, letterPdf } from '../lib/main_road_documents.js';
import { anonymize, detect, marks, requireTools, openDocumentId, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, find, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

const REPLACED = [LETTER.name, LETTER.iban, LETTER.phone, LETTER.email, LETTER.signer];

// Everything a saved file says must hold placeholders and no replaced value.
function assertAnonymized(text, format) {
  assert.match(text, /\[PERSON_1\]/, `${format}: the addressee's placeholder`);
  assert.match(text, /\[IBAN_1\]/, `${format}: the IBAN's placeholder`);
  for (const value of REPLACED) assert.ok(!text.includes(value), `${format}: ${value} is gone`);
  // A finding split over two runs leaves no half behind either.
  assert.ok(!text.includes('Kowalczyk'), `${format}: no part of the name`);
}

requireTools(['xdotool', 'unzip', 'pdftotext']);

describe('documents of three formats, opened and dropped', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  // From an open document back to the intake page.
  async function startNewDocument() {
    await click(client, { role: 'button', name: 'New' });
    await find(client, { role: 'heading', name: 'Anonymize a Document' });
  }

  async function openWithPicker(file) {
    await click(client, { role: 'button', name: 'Open File' });
    await keys(await dialogWindow('Open document'), 'ctrl+l', { text: file }, 'Return');
  }

  // Detects, anonymizes and saves in `format`; answers the saved file.
  async function throughTheRoad(filename, format) {
    await find(client, { role: 'button', name: 'Detect PII' }, { timeout: 60000 });
    await find(client, { text: filename, selector: 'span, h1, h2, p' });
    await detect(client);
    const found = await marks(client);
    assert.ok(found.some((m) => m.type === 'PERSON' && m.text === LETTER.name), `${filename}: the addressee is found`);
    assert.ok(found.some((m) => m.type === 'IBAN'), `${filename}: the IBAN is found`);
    assert.ok(!found.some((m) => m.type === 'PHONE' && m.text.includes('2024')), `${filename}: the date is no phone`);
    await anonymize(client);
    assertAnonymized(await anonymizedText(client), `${filename} on screen`);
    const target = path.join(host.work, `saved-${path.parse(filename).name}.${format}`);
    await saveExport(client, `.${format}`, target);
    await waitForToast(client, `Saved anonymized .${format}`);
    return target;
  }

  it('a TXT opened with the open dialog is saved as .txt', async () => {
    const file = path.join(host.work, 'Brief.txt');
    writeFileSync(file, GERMAN_LETTER);
    await openWithPicker(file);
    const saved = await throughTheRoad('Brief.txt', 'txt');
    const text = readFileSync(saved, 'utf8');
    assertAnonymized(text, 'txt');
    assert.match(text, /Mit freundlichen Grüßen/, 'the rest of the letter is kept');
  });

  it('a DOCX dropped on the window is saved as .docx with the name replaced across its runs', async () => {
    await startNewDocument();
    const file = path.join(host.work, 'Schreiben.docx');
    writeFileSync(file, letterDocx());
    await dropFiles(host.binary, await dialogWindow('Veskor'), [file]);
    const saved = await throughTheRoad('Schreiben.docx', 'docx');
    assert.equal(execFileSync('unzip', ['-tq', saved], { encoding: 'utf8' }).trim().startsWith('No errors'), true);
    const text = docxText(saved);
    assertAnonymized(text, 'docx');
    assert.match(text, /Mit freundlichen Grüßen/, 'untouched paragraphs stay');
  });

  it('a PDF opened with the open dialog is saved with its layout kept', async () => {
    await startNewDocument();
    const file = path.join(host.work, 'Scan Brief.pdf');
    writeFileSync(file, letterPdf());
    await openWithPicker(file);
    const saved = await throughTheRoad('Scan Brief.pdf', 'pdf');
    await waitForToast(client, "The PDF's layout was kept: only the replaced values changed.");
    const bytes = readFileSync(saved);
    assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
    // The backend's own re-extraction of the export finds no original left ...
    const id = await openDocumentId(client, 'Scan Brief.pdf');
    const quality = await backend(client, 'GET', `/documents/${id}/export-quality?format=pdf`);
    assert.equal(quality.body.status, 'verified');
    // ... and neither does poppler's.
    assertAnonymized(execFileSync('pdftotext', [saved, '-'], { encoding: 'utf8' }), 'pdf');
  });
});
