// The embedded start page always loads, before the window moves to the
// backend's origin, and shows what becomes of the launch: a backend that
// dies after announcing itself, one that never becomes ready, and one that
// becomes ready.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { after, describe, it } from 'node:test';

import { startHostWithFakeBackend } from '../lib/fake_backend.js';
import { waitFor } from '../lib/host.js';

const bodyText = (client) => client.executeScript('return document.body ? document.body.innerText : ""', []);
const hostLog = (dataDir) => {
  const file = path.join(dataDir, 'logs', 'velta-host.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
};

async function waitForText(client, texts, message, timeout = 60000) {
  return waitFor(
    async () => {
      const body = await bodyText(client);
      return texts.find((t) => body.includes(t)) ?? null;
    },
    { timeout, message },
  );
}

describe('start page when the backend dies after announcing itself', () => {
  let host;
  after(async () => {
    await host?.stop();
  });

  it('loads the start page and shows the died or failure screen', async () => {
    ({ host } = await startHostWithFakeBackend('exit3', { env: { VESKOR_E2E_READINESS_ATTEMPTS: '4' } }));
    const shown = await waitForText(host.client, ['Veskor stopped unexpectedly', "Veskor couldn't start"], 'a screen');
    assert.ok(shown);
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    const log = hostLog(host.dataDir);
    assert.doesNotMatch(log, /Blocked in-app navigation to velta:/);
    assert.match(log, /Frontend boot beacon received/);
  });
});

describe('start page when the backend never becomes ready', () => {
  let host;
  after(async () => {
    await host?.stop();
  });

  it('shows the start-up screen, then the failure screen once the readiness wait ends', async () => {
    ({ host } = await startHostWithFakeBackend('not-ready', { env: { VESKOR_E2E_READINESS_ATTEMPTS: '12' } }));
    assert.equal(await waitForText(host.client, ['Starting…'], 'the start-up screen', 30000), 'Starting…');
    assert.equal(
      await waitForText(host.client, ["Veskor couldn't start"], 'the failure screen', 60000),
      "Veskor couldn't start",
    );
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    const log = hostLog(host.dataDir);
    assert.match(log, /Backend failed to become ready within 180s on port \d+ — see sidecar-stderr\.log/);
    assert.doesNotMatch(log, /Blocked in-app navigation to velta:/);
  });
});

describe('start page when the backend becomes ready', () => {
  let host;
  const flag = `/tmp/veskor-e2e-ready-${process.pid}`;
  after(async () => {
    try {
      await host?.stop();
    } finally {
      rmSync(flag, { force: true });
    }
  });

  it('shows the start-up screen first, then moves to the backend origin', async () => {
    ({ host } = await startHostWithFakeBackend('gated', { env: { FAKE_READY_FLAG: flag } }));
    await waitForText(host.client, ['Starting…'], 'the start-up screen', 30000);
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
    writeFileSync(flag, '');
    const url = await waitFor(
      async () => {
        const u = await host.client.getUrl();
        return u.startsWith('http://127.0.0.1:') ? u : null;
      },
      { timeout: 20000, message: 'the backend origin' },
    );
    await waitForText(host.client, ['fake backend page'], 'the backend page', 20000);
    const log = hostLog(host.dataDir);
    assert.match(log, new RegExp(`Backend ready on port ${new URL(url).port}\\n`));
    assert.doesNotMatch(log, /Blocked in-app navigation/);
  });
});
