// Nothing a person confirmed or marked stays in clear anywhere: other places of
// a confirmed name join its cluster and are replaced, a word marked in a
// DOCX's body is also replaced in its header, and the export check answers
// "verified" only for files that hold none of it.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { waitFor } from '../lib/host.js';
import { zip } from '../lib/main_road_documents.js';
import { anonymize, detect, marks, requireTools, openDocumentId, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { backend, click, find, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

// A family name of no name list: the detector finds it only where it stands
// after a salutation, so the other two places come from the confirmation.
const CLIENT = 'Quastenberg';

// The client's name three times; only the first stands after a salutation.
const LETTER = [
  'Kanzlei Ostwind',
  '',
  `Sehr geehrter Herr ${CLIENT},`,
  '',
  `in der Sache ${CLIENT} gegen die Stadtwerke liegt uns das Gutachten vor.`,
  `Die Unterlagen zu ${CLIENT} senden wir Ihnen gesondert zu.`,
  '',
  'Mit freundlichen Grüßen',
].join('\n');

const MARKED = 'Falkenstein';

const xmlEscape = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';

// A word-processing document with a default header of its own.
function docxWithHeader(lines, header) {
  const paragraph = (text) => `<w:p><w:r><w:t xml:space="preserve">${xmlEscape(text)}</w:t></w:r></w:p>`;
  return zip({
    '[Content_Types].xml':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
      '<Override PartName="/word/header1.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml"/>' +
      '</Types>',
    '_rels/.rels':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>' +
      '</Relationships>',
    'word/_rels/document.xml.rels':
      '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>' +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rIdHeader" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/header" Target="header1.xml"/>' +
      '</Relationships>',
    'word/header1.xml':
      `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:hdr xmlns:w="${W}">${paragraph(header)}</w:hdr>`,
    'word/document.xml':
      `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="${W}" xmlns:r="${R}">` +
      `<w:body>${lines.map(paragraph).join('')}` +
      '<w:sectPr><w:headerReference w:type="default" r:id="rIdHeader"/></w:sectPr></w:body></w:document>',
  });
}

// Every entry of a saved package, as its raw text.
function packageText(file) {
  const names = execFileSync('unzip', ['-Z1', file], { encoding: 'utf8' }).split('\n').filter(Boolean);
  // unzip reads a name as a wildcard pattern: '[' stands for itself as '[[]'.
  const literal = (name) => name.replace(/\[/g, '[[]');
  return names.map((name) => execFileSync('unzip', ['-p', file, literal(name)], { encoding: 'utf8' })).join('\n');
}

// The UTF-16 offsets of a text's first place in the document text.
function firstPlace(documentText, value) {
  const start = documentText.indexOf(value);
  assert.ok(start >= 0, `${value} is in the document text`);
  return { start, end: start + value.length };
}

requireTools(['xdotool', 'xclip', 'unzip']);

describe('nothing left behind', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('confirming a name once replaces it everywhere, and the export is verified without it', async () => {
    await pasteDocument(client, LETTER);
    await detect(client);
    const first = (await marks(client)).find((m) => m.text === CLIENT);
    assert.ok(first, 'the name after the salutation is found');
    await click(client, {
      role: 'button',
      name: 'Confirm',
      within: `aside[data-tour="review-panel"] [data-detection-id="${first.id}"]`,
    });
    await waitForToast(client, 'Detection confirmed');
    // The review shows every place of the name, confirmed, before anything is replaced.
    await waitFor(
      async () => {
        const places = (await marks(client)).filter((m) => m.text === CLIENT);
        return places.length === 3 && places.every((m) => m.status === 'confirmed');
      },
      { message: 'three confirmed places of the name' },
    );

    await anonymize(client);
    const result = await anonymizedText(client);
    assert.ok(!result.includes(CLIENT), 'no place of the name stays in the result');
    assert.equal(result.match(/\[PERSON_1\]/g)?.length, 3, 'one placeholder at all three places');

    const target = path.join(host.work, 'Brief.txt');
    await saveExport(client, '.txt', target);
    await waitForToast(client, 'Saved anonymized .txt');
    assert.ok(!readFileSync(target, 'utf8').includes(CLIENT));
    const id = await openDocumentId(client, 'pasted-text.txt');
    const quality = await backend(client, 'GET', `/documents/${id}/export-quality?format=txt`);
    assert.equal(quality.body.status, 'verified');
  });

  it('a word marked in a DOCX body is replaced in its header too, and the export holds none', async () => {
    await click(client, { role: 'button', name: 'New' });
    await find(client, { role: 'heading', name: 'Anonymize a Document' });
    const file = path.join(host.work, 'Akte.docx');
    writeFileSync(
      file,
      docxWithHeader(
        ['Vermerk', `Das Projekt ${MARKED} wird im Frühjahr abgeschlossen.`, 'Ende des Vermerks.'],
        `Mandat ${MARKED} – vertraulich`,
      ),
    );
    await click(client, { role: 'button', name: 'Open File' });
    await keys(await dialogWindow('Open document'), 'ctrl+l', { text: file }, 'Return');
    await find(client, { role: 'button', name: 'Detect PII' }, { timeout: 60000 });

    // Marked by hand at its place in the body before detection runs; the
    // header's copy joins it.
    const id = await openDocumentId(client, 'Akte.docx');
    const record = await backend(client, 'GET', `/documents/${id}`);
    assert.equal(record.status, 200);
    assert.ok(record.body.text.indexOf(MARKED) !== record.body.text.lastIndexOf(MARKED), 'the header is read too');
    const place = firstPlace(record.body.text, MARKED);
    const marked = await backend(client, 'POST', `/documents/${id}/detections`, {
      ...place,
      text: MARKED,
      pii_type: 'ORGANIZATION',
    });
    assert.equal(marked.status, 201, JSON.stringify(marked.body));
    assert.equal(marked.body.propagated.length, 1, 'the header place is marked as well');

    // Detection keeps what was marked by hand and shows both places.
    await detect(client);
    await waitFor(async () => (await marks(client)).filter((m) => m.text === MARKED).length === 2, {
      message: 'both places of the marked word in the review',
    });
    await anonymize(client);
    assert.ok(!(await anonymizedText(client)).includes(MARKED));

    const target = path.join(host.work, 'Akte anonymisiert.docx');
    await saveExport(client, '.docx', target);
    await waitForToast(client, 'Saved anonymized .docx');
    assert.ok(!packageText(target).includes(MARKED), 'no part of the saved package holds the word');
    const quality = await backend(client, 'GET', `/documents/${id}/export-quality?format=docx`);
    assert.equal(quality.body.status, 'verified');
  });
});
