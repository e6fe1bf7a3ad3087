// A launch that fails leaves the embedded start-up page on its failure
// screen, with the reason the host recorded.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';

import { startBackendlessHost } from '../lib/backendless_host.js';
import { STARTUP_TIMEOUT, waitFor } from '../lib/host.js';

describe('start-up page after a failed launch', () => {
  let host;
  before(async () => {
    // No backend beside the host: its self-check cannot load the engines.
    host = await startBackendlessHost();
  });
  after(async () => {
    await host?.stop();
  });

  it('shows the failure screen with the engine-import reason', async () => {
    const text = await waitFor(
      async () => {
        const body = await host.client.executeScript('return document.body ? document.body.innerText : ""', []);
        // The reason is asked for once the screen shows; its hint follows.
        return body.includes('Veskor could not load the packaged detection engines') && body;
      },
      { timeout: STARTUP_TIMEOUT, message: 'the failure screen' },
    );
    assert.ok(text.includes("Veskor couldn't start"));
    assert.ok(text.includes('Retry'));
    assert.match(await host.client.getUrl(), /^velta:\/\/localhost\//);
  });
});
