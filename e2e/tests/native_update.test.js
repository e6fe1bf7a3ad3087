// The native update in the real window: APPIMAGE names a copy standing in for
// the portable build (no AppImage runtime here), a local https server with
// its own CA publishes a signed manifest and package made with the minisign
// tool; the page offers the update, shows the download, installs it and
// offers the restart, and the file at APPIMAGE is the new package afterwards.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, chmodSync, statSync } from 'node:fs';
import https from 'node:https';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { requireTools } from '../lib/desktop_calls.js';
import { startHost, STARTUP_TIMEOUT, waitFor } from '../lib/host.js';
import { click, find, toasts, waitForToast } from '../lib/main_road_page.js';

function makeCa(dir) {
  const run = (args) => execFileSync('openssl', args, { stdio: 'ignore' });
  const ec = ['-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes'];
  run(['req', '-x509', ...ec, '-keyout', `${dir}/ca.key`, '-out', `${dir}/ca.pem`, '-days', '2', '-subj', '/CN=Veskor e2e CA']);
  run(['req', ...ec, '-keyout', `${dir}/server.key`, '-out', `${dir}/server.csr`, '-subj', '/CN=127.0.0.1']);
  writeFileSync(`${dir}/server.ext`, 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n');
  run(['x509', '-req', '-in', `${dir}/server.csr`, '-CA', `${dir}/ca.pem`, '-CAkey', `${dir}/ca.key`, '-CAcreateserial',
    '-out', `${dir}/server.pem`, '-days', '2', '-extfile', `${dir}/server.ext`]);
}

requireTools(['openssl', 'minisign']);

describe('the native update of the portable build', () => {
  let work;
  let server;
  let host;
  let appimage;
  const oldBytes = randomBytes(64 * 1024);
  const newBytes = randomBytes(3 * 1024 * 1024 + 512 * 1024);

  before(async () => {
    work = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-update-'));
    makeCa(work);
    execFileSync('minisign', ['-G', '-W', '-p', `${work}/release.pub`, '-s', `${work}/release.key`], { stdio: 'ignore' });
    writeFileSync(`${work}/package`, newBytes);
    execFileSync('minisign', ['-S', '-s', `${work}/release.key`, '-m', `${work}/package`, '-t', 'veskor 1.0.11 Veskor-x86_64.AppImage'], {
      stdio: 'ignore',
    });
    const signature = readFileSync(`${work}/package.minisig`).toString('base64');
    appimage = path.join(work, 'Veskor-x86_64.AppImage');
    writeFileSync(appimage, oldBytes);
    chmodSync(appimage, 0o755);

    server = https.createServer({ key: readFileSync(`${work}/server.key`), cert: readFileSync(`${work}/server.pem`) }, (req, res) => {
      const base = `https://127.0.0.1:${server.address().port}`;
      if (req.url === '/latest.json') {
        res.setHeader('content-type', 'application/json');
        res.end(JSON.stringify({
          version: '1.0.11',
          notes: 'Faster detection.',
          notes_de: 'Schnellere Erkennung.',
          pub_date: '2026-12-01T00:00:00Z',
          platforms: { 'linux-x86_64': { url: `${base}/Veskor-x86_64.AppImage`, signature } },
        }));
      } else if (req.url === '/Veskor-x86_64.AppImage') {
        res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': newBytes.length });
        for (let at = 0; at < newBytes.length; at += 64 * 1024) res.write(newBytes.subarray(at, at + 64 * 1024));
        res.end();
      } else {
        res.writeHead(404).end();
      }
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

    host = await startHost({
      env: {
        LANGUAGE: 'en',
        LANG: 'en_US.UTF-8',
        APPIMAGE: appimage,
        VESKOR_UPDATER_URL: `https://127.0.0.1:${server.address().port}/latest.json`,
        VESKOR_UPDATER_TEST_CA_FILE: `${work}/ca.pem`,
        VESKOR_UPDATER_TEST_PUBKEY: readFileSync(`${work}/release.pub`).toString('base64'),
        VESKOR_UPDATE_URL: 'http://127.0.0.1:1/version.json',
      },
      tourTaken: true,
    });
    await waitFor(async () => (await host.client.getUrl()).startsWith('http://127.0.0.1:'), {
      timeout: STARTUP_TIMEOUT,
      message: 'the page on the backend origin',
    });
  });
  after(async () => {
    try {
      await host?.stop();
    } finally {
      server?.close();
      if (work) rmSync(work, { recursive: true, force: true });
    }
  });

  it('offers the update, shows the download, installs it and offers the restart', async () => {
    await waitForToast(host.client, 'A new version of Veskor is available (v1.0.11).', { timeout: 60000 });
    assert.ok((await toasts(host.client)).some((t) => t.includes('Faster detection.')));
    assert.ok(readFileSync(appimage).equals(oldBytes), 'nothing is installed before the user asks');

    // The toast slides in: its button is pressed once it stands still, where the
    // pointer meets it.
    let last = '';
    await waitFor(async () => {
      const now = JSON.stringify(await host.client.executeScript(
        `const b = [...document.querySelectorAll('[data-sonner-toast] button')].find((el) => el.textContent === 'Install & restart');
         if (!b) return null;
         const r = b.getBoundingClientRect();
         return [r.left, r.top, r.width, r.height];`, []));
      const still = now !== 'null' && now === last;
      last = now;
      return still;
    }, { interval: 200, message: 'the offer standing still' });
    await click(host.client, { role: 'button', name: 'Install & restart' });
    const seen = new Set();
    await waitFor(async () => {
      for (const text of await toasts(host.client)) seen.add(text);
      return [...seen].some((t) => t.includes('Update to v1.0.11 installed.'));
    }, { timeout: 60000, interval: 20, message: 'the installed toast' }).catch((error) => {
      // Name what was shown instead, so a failed install says how it failed.
      throw new Error(`${error.message}; toasts seen: ${JSON.stringify([...seen])}`);
    });
    assert.ok([...seen].some((t) => /Downloading update… \d+%/.test(t)), `a progress toast among ${[...seen]}`);
    await find(host.client, { role: 'button', name: 'Restart now' });

    assert.ok(readFileSync(appimage).equals(newBytes), 'the file at APPIMAGE is the new package');
    assert.equal(statSync(appimage).mode & 0o777, 0o755);
    const log = readFileSync(path.join(host.dataDir, 'logs', 'velta-host.log'), 'utf8');
    assert.match(log, /Updater endpoint overridden: https:\/\/127\.0\.0\.1:\d+\/latest\.json/);
    assert.match(log, /Update installed — awaiting restart/);
  });
});
