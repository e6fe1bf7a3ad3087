// A host installed beside a scripted stand-in for the backend: the stand-in
// passes the engine self-check, then behaves as its mode says once started
// with `serve`. Modes:
//   exit3     announces its listener, then exits with status 3
//   not-ready announces and answers every readiness probe with 503
//   gated     answers 503 until the file named by FAKE_READY_FLAG exists,
//             then 200; serves "/" after a pause of FAKE_PAGE_DELAY_MS
import { chmodSync, mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

import { isolatedBinary } from './backendless_host.js';
import { startHost } from './host.js';

const VERDICT = JSON.stringify({
  status: 'ok',
  engines: ['ner', 'ner-r', 'slm', 'ocr'].map((engine) => ({ engine, status: 'ok' })),
});

function fakeScript(mode) {
  return `#!${process.execPath}
const http = require('node:http');
const fs = require('node:fs');
if (process.argv[2] === 'packaged-self-check') {
  process.stdout.write(${JSON.stringify(VERDICT)} + '\\n');
  process.exit(0);
}
const mode = ${JSON.stringify(mode)};
const announce = (port) =>
  process.stdout.write('VESKOR_SIDECAR_BOUND ' + JSON.stringify({ port, launch_id: process.env.VESKOR_NATIVE_LAUNCH_ID }) + '\\n');
if (mode === 'exit3') {
  announce(9);
  setTimeout(() => process.exit(3), 50);
} else {
  const server = http.createServer((req, res) => {
    if (req.url === '/api/readiness') {
      const ready = mode === 'gated' && fs.existsSync(process.env.FAKE_READY_FLAG || '/nonexistent');
      res.writeHead(ready ? 200 : 503);
      return res.end();
    }
    setTimeout(() => {
      res.writeHead(200, { 'Content-Type': 'text/html' });
      res.end('<!doctype html><title>Fake backend</title><p>fake backend page</p>');
    }, Number(process.env.FAKE_PAGE_DELAY_MS || 0));
  });
  server.listen(0, '127.0.0.1', () => announce(server.address().port));
}
`;
}

// Starts the host from a folder of its own whose backend is the stand-in.
export async function startHostWithFakeBackend(mode, { env = {} } = {}) {
  const { dir, binary } = isolatedBinary();
  mkdirSync(path.join(dir, 'backend'));
  const backend = path.join(dir, 'backend', 'veskor-backend');
  writeFileSync(backend, fakeScript(mode));
  chmodSync(backend, 0o755);
  const host = await startHost({ env, binary, cleanup: () => rmSync(dir, { recursive: true, force: true }) });
  return { host, dir };
}
