// Settings in the real window on the stand-in backend: the interface
// language, a custom rule found on the next run, the rules CSV through the
// real file chooser and save dialog, a preset the review toolbar names, and
// the first-run model download against a local file server.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { dialogWindow, keys } from '../lib/desktop_calls.js';
import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { detect, marks, requireTools, pasteDocument, startRoadHost } from '../lib/main_road_flows.js';
import { backend, chooseOption, click, find, isShown, openSettings, pattern, typeInto, waitForToast } from '../lib/main_road_page.js';
import { saveExport } from '../lib/main_road_result.js';

const CLIENT = 'Falkenrath-Oberhoff';
requireTools();

describe('settings in the real window', () => {
  let host;
  let client;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('switches the whole interface to German and back', async () => {
    await openSettings(client, 'General');
    await chooseOption(client, { selector: '[role="combobox"][aria-label="Language"]' }, 'de');
    await find(client, { role: 'tab', name: 'Anonymisieren' });
    await find(client, { role: 'tab', name: 'Einstellungen' });
    await find(client, { role: 'button', text: 'Allgemein', selector: 'nav button' });
    const stored = await backend(client, 'GET', '/settings');
    assert.equal(stored.body.ui_language, 'de');
    await chooseOption(client, { selector: '[role="combobox"][aria-label="Sprache"]' }, 'en');
    await find(client, { role: 'tab', name: 'Anonymize' });
  });

  it('adds an always-flag rule for a client name and finds it on the next run', async () => {
    await openSettings(client, 'Detection');
    await click(client, { role: 'button', text: 'Add rule' });
    await typeInto(client, { selector: '#rule-term' }, CLIENT);
    await chooseOption(client, { selector: '[role="combobox"]', within: '[role="dialog"]', text: pattern(/^Never flag$/) }, 'always_flag');
    await chooseOption(client, { selector: '[role="combobox"]', within: '[role="dialog"]', text: pattern(/^(Any type|Other|Person)$/) }, 'PERSON');
    await click(client, { role: 'button', name: 'Save', within: '[role="dialog"]' });
    await waitForToast(client, 'Rule added.');
    await find(client, { text: CLIENT, selector: '[data-testid="rule-row"] span' });

    await click(client, { role: 'tab', name: 'Anonymize' });
    await pasteDocument(client, `Sehr geehrte Damen und Herren,\n\nunsere Mandantin ${CLIENT} bittet um Rückruf.\n`);
    await detect(client);
    const found = await marks(client);
    assert.deepEqual(found.filter((m) => m.text === CLIENT).map((m) => m.type), ['PERSON']);
  });

  it('imports a CSV through the file chooser and exports it through the save dialog', async () => {
    const work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-rules-'));
    try {
      const source = path.join(work, 'import.csv');
      writeFileSync(source, '\uFEFFterm;kind;pii_type\r\n=Projekt Adler;always_flag;ORGANIZATION\r\nNordwind GmbH;never_flag;\r\nx;never_flag;\r\n');
      await openSettings(client, 'Detection');
      await click(client, { role: 'button', text: 'Import CSV' });
      await keys(await dialogWindow('Open document'), 'ctrl+l', { text: source }, 'Return');
      await waitForToast(client, '2 imported, 0 skipped, 1 rows with problems.');
      await find(client, { text: '=Projekt Adler', selector: '[data-testid="rule-row"] span' });

      const target = path.join(work, 'exported.csv');
      await saveExport(client, 'Export CSV', target);
      await waitForToast(client, 'Rules exported.');
      await waitFor(() => existsSync(target), { message: 'the exported file' });
      const exported = readFileSync(target, 'utf8');
      assert.match(exported, /"'=Projekt Adler"/, 'a formula-like term is written defused');
      assert.match(exported, /"Nordwind GmbH"/);
      assert.match(exported, new RegExp(`"${CLIENT}"`));
    } finally {
      rmSync(work, { recursive: true, force: true });
    }
  });

  it('applies a preset and the review toolbar names it', async () => {
    await openSettings(client, 'Detection');
    await chooseOption(client, { selector: '[role="combobox"][aria-label="Detection profiles"]' }, 'preset:legal');
    await waitForToast(client, '"Legal" applied.');
    // The letter of the rule test is still open in review.
    await click(client, { role: 'tab', name: 'Anonymize' });
    await waitFor(async () => isShown(client, { selector: '[data-tour="toolbar-profile"]', text: pattern(/Legal/) }), {
      timeout: 20000,
      message: 'the toolbar showing the preset',
    });
  });
});

// One model file on a loopback server, and a manifest that names it.
function modelServer(bytes) {
  const server = http.createServer((req, res) => {
    if (req.url !== '/model.bin') {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Length': bytes.length }).end(bytes);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

describe('the first-run model download', () => {
  let server;
  let work;
  const bytes = Buffer.alloc(200_000, 7);
  before(async () => {
    server = await modelServer(bytes);
    work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-models-'));
  });
  after(() => {
    server?.close();
    rmSync(work, { recursive: true, force: true });
  });

  const manifest = (name) => {
    const file = path.join(work, `${name}.json`);
    const url = `http://127.0.0.1:${server.address().port}/model.bin`;
    const sha256 = createHash('sha256').update(bytes).digest('hex');
    writeFileSync(file, JSON.stringify({ models: [{ name, model_type: 'ner_gliner2', url, size: bytes.length, sha256 }] }));
    return file;
  };

  it('downloads a missing model, then a second start skips the screen', async () => {
    let host = await startHost({ env: { LANGUAGE: 'en', LANG: 'en_US.UTF-8', VESKOR_MODEL_MANIFEST: manifest('first.bin') } });
    try {
      await find(host.client, { role: 'heading', name: 'Download AI Models' }, { timeout: STARTUP_TIMEOUT });
      await find(host.client, { text: 'Semantic Analysis (Multilingual)' });
      await click(host.client, { role: 'button', name: 'Download Models' });
      await find(host.client, { role: 'heading', name: 'All models downloaded!' }, { timeout: 30000 });
      await find(host.client, { role: 'heading', name: 'Anonymize a Document' }, { timeout: 30000 });
    } finally {
      await host.stop();
    }

    host = await startHost({ env: { LANGUAGE: 'en', LANG: 'en_US.UTF-8', VESKOR_MODEL_MANIFEST: manifest('second.bin') } });
    try {
      await find(host.client, { role: 'heading', name: 'Download AI Models' }, { timeout: STARTUP_TIMEOUT });
      await click(host.client, { role: 'button', name: 'Skip for now' });
      await find(host.client, { role: 'heading', name: 'Anonymize a Document' }, { timeout: 30000 });
    } finally {
      await host.stop();
    }
  });
});
