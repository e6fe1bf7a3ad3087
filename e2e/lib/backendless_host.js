// Starts the host from a copy of its program in a folder of its own, where no
// backend lies beside it: the launch finds nothing to start, so the window
// stays on the embedded page and the managed origin stays unset for as long
// as a test needs.
import { chmodSync, copyFileSync, linkSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { hostBinary, startHost } from './host.js';

// A copy of the host program in a fresh folder (a hard link when possible).
export function isolatedBinary() {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'veskor-e2e-bin-'));
  const binary = path.join(dir, 'veskor');
  try {
    linkSync(hostBinary, binary);
  } catch {
    copyFileSync(hostBinary, binary);
    chmodSync(binary, 0o755);
  }
  return { dir, binary };
}

export async function startBackendlessHost({ env = {} } = {}) {
  const { dir: binDir, binary } = isolatedBinary();
  return startHost({ env, binary, cleanup: () => rmSync(binDir, { recursive: true, force: true }) });
}
