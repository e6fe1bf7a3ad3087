// The integration setting's entry in the session's credential store, which
// every host of the run reads at its start: a suite that switches the
// integration on clears the entry when it is done, whatever failed before,
// so that later hosts start with it off.
import { execFileSync } from 'node:child_process';
import path from 'node:path';

import { hostBinary } from './host.js';

export const credentialTool = path.join(path.dirname(hostBinary), 'e2e', 'e2e_credential_entry');

// Stores `text` as the setting, as the integration commands would.
export function storeIntegrationSetting(text) {
  execFileSync(credentialTool, ['store', text], { stdio: ['ignore', 'ignore', 'pipe'] });
}

// Removes the entry: the integration is off for every later host. Without
// a credential store nothing is done: no host can read a setting there
// either.
export function clearIntegrationSetting() {
  try {
    execFileSync(credentialTool, ['clear'], { stdio: 'ignore', timeout: 30000 });
  } catch {
    // no secret service on this bus
  }
}
