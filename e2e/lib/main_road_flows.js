// The steps of the main road as a person takes them in the Anonymize tab:
// start the host, paste or file a document, detect, anonymize, open a listed
// document; and which desktop tools the tests need.
import { execFileSync, spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { STARTUP_TIMEOUT, startHost, waitFor } from './host.js';
import { backend, click, find, pattern, typeInto } from './main_road_page.js';

// Starts the host on its backend with an English interface and a download
// folder of its own; resolves once the intake page is on screen. `env` adds
// to the host's environment (such as a data folder kept across starts).
export async function startRoadHost({ env = {}, dataDir } = {}) {
  const work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-road-'));
  const config = path.join(work, 'config');
  const downloads = path.join(work, 'Downloads');
  mkdirSync(config);
  mkdirSync(downloads);
  writeFileSync(path.join(config, 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const host = await startHost({
    env: { LANGUAGE: 'en', LANG: 'en_US.UTF-8', XDG_CONFIG_HOME: config, ...env },
    tourTaken: true,
    dataDir,
    cleanup: () => rmSync(work, { recursive: true, force: true }),
  });
  try {
    await waitFor(async () => (await host.client.getUrl()).startsWith('http://127.0.0.1:'), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page on the backend origin',
    });
    await find(host.client, { role: 'heading', name: 'Anonymize a Document' }, { timeout: STARTUP_TIMEOUT });
  } catch (error) {
    // Nobody else holds the host yet: it is stopped here.
    await host.stop().catch(() => {});
    throw error;
  }
  return { ...host, work, downloads };
}

// What the system clipboard holds now.
export function clipboard() {
  return execFileSync('xclip', ['-selection', 'clipboard', '-o'], { encoding: 'utf8' });
}

// Pastes text into the text box of the tab on screen the way a person does:
// from the system clipboard, which xclip holds meanwhile, with ctrl+v.
export async function pasteIntoBox(client, text) {
  const owner = spawn('xclip', ['-quiet', '-selection', 'clipboard', '-i'], { stdio: ['pipe', 'ignore', 'ignore'] });
  owner.stdin.end(text);
  try {
    await waitFor(() => {
      try {
        return clipboard() === text;
      } catch {
        return false;
      }
    }, { message: 'the text on the clipboard' });
    await typeInto(client, { role: 'textbox', selector: 'textarea' }, '\uE009v\uE000');
    await waitFor(
      async () => (await client.executeScript('return document.querySelector("textarea").value;', [])) === text,
      { message: 'the pasted text in the box' },
    );
  } finally {
    owner.kill('SIGTERM');
  }
}

// Pastes text into the intake box and loads it.
export async function pasteDocument(client, text) {
  await pasteIntoBox(client, text);
  await click(client, { role: 'button', name: 'Load Text' });
  await find(client, { role: 'button', name: 'Detect PII' }, { timeout: 30000 });
}

// The highlighted findings: { id, type, status, text } of every mark.
export async function marks(client) {
  return client.executeScript(
    `return [...document.querySelectorAll('mark.veskor-highlight')].map((m) => ({
       id: m.dataset.detectionId, type: m.dataset.piiType, status: m.dataset.piiStatus, text: m.textContent }));`,
    [],
  );
}

// Runs detection and waits until it is complete (the review panel is shown).
export async function detect(client) {
  await click(client, { role: 'button', name: 'Detect PII' });
  await find(client, { role: 'button', name: 'Re-detect' }, { timeout: 60000 });
  await find(client, { role: 'button', name: 'Anonymize' }, { timeout: 30000 });
}

// Anonymizes and waits for the result view.
export async function anonymize(client) {
  await click(client, { role: 'button', name: 'Anonymize' });
  await find(client, { role: 'button', name: 'Edit Detections' }, { timeout: 60000 });
}

// The current document's id, as the backend knows it from the open list entry.
export async function openDocumentId(client, filename) {
  const projects = await backend(client, 'GET', '/projects');
  for (const project of projects.body.projects ?? projects.body) {
    const docs = await backend(client, 'GET', `/projects/${encodeURIComponent(project.id)}/documents`);
    const list = docs.body.documents ?? docs.body;
    const match = list.filter((d) => d.filename === filename);
    if (match.length > 0) return match.at(-1).id;
  }
  return null;
}

// Files a text document in the built-in project straight through the
// backend's upload (as the page's own upload sends it); answers its record.
export async function uploadText(client, filename, text) {
  const answer = await client.executeAsyncScript(
    `const [filename, text, done] = arguments;
     (async () => {
       const ipc = window.__VELTA_IPC__;
       const [token, launch] = await Promise.all([ipc.invoke('get_api_token'), ipc.invoke('get_launch_identity')]);
       const form = new FormData();
       form.append('file', new Blob([text], { type: 'text/plain' }), filename);
       form.append('project_id', 'default');
       const res = await fetch('/api/documents/upload', {
         method: 'POST', headers: { 'X-Veskor-Token': token, 'X-Veskor-Launch-Id': launch }, body: form });
       return { status: res.status, body: await res.json() };
     })().then(done, (e) => done({ error: String(e) }));`,
    [filename, text],
  );
  if (answer.status !== 200 && answer.status !== 201) throw new Error(`upload failed: ${JSON.stringify(answer)}`);
  return answer.body;
}

// Reloads the page and opens a listed document of the current project.
export async function openListed(client, filename) {
  await client.refresh();
  await find(client, { role: 'heading', name: 'Documents' }, { timeout: 60000 });
  await click(client, { role: 'button', text: pattern(new RegExp(`^${filename.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`)) });
  await find(client, { role: 'button', name: pattern(/^(Detect PII|Re-detect)$/) }, { timeout: 60000 });
}

export { requireTools } from './desktop_calls.js';
