// Stand-in detection throughput: pastes a generated 5 MB text into a fresh
// backend, runs detection over its event stream and reports the pattern
// stage's MB/s, the whole run's MB/s (finding, streaming and storing), the
// time to the first batch of detections, and the backend's peak memory
// during the run. Needs an unlocked secret service (run it inside
// backend/tests/with_keyring.sh).
// Usage: node bench/detection_throughput.mjs <veskor-backend> [megabytes]
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { benchHeaders, startBackend } from './backend_process.mjs';

const [backendBinary, megabytesArg] = process.argv.slice(2);
if (!backendBinary) {
  console.error('usage: node bench/detection_throughput.mjs <veskor-backend> [megabytes]');
  process.exit(2);
}
// Decimal megabytes: 5 MB of text stays below the backend's 5,000,000-character limit.
const targetBytes = Math.round(Number(megabytesArg ?? 5) * 1e6);

// Made-up letters: names, dates, phone numbers, IBANs, e-mail addresses and
// plain prose, varied by a counter so that no two letters are alike.
function generatedText(bytes) {
  const first = ['Anna', 'Jonas', 'Lena', 'Paul', 'Marie', 'Felix', 'Sophie', 'Lukas'];
  const last = ['Becker', 'Weber', 'Schulz', 'Wagner', 'Hoffmann', 'Koch', 'Richter', 'Klein'];
  const parts = [];
  let size = 0;
  for (let i = 0; ; i++) {
    const name = `${first[i % 8]} ${last[(i >> 3) % 8]}`;
    const day = String((i % 28) + 1).padStart(2, '0');
    const month = String((i % 12) + 1).padStart(2, '0');
    const letter =
      `Sehr geehrte Frau ${name},\n` +
      `wie am ${day}.${month}.2024 besprochen, senden wir Ihnen die Unterlagen zum Vorgang ${1000 + i}. ` +
      `Der Termin am ${day}/${month}/2025 um 10:30 Uhr bleibt bestehen. Bitte überweisen Sie den Betrag ` +
      `auf das Konto DE89 3704 0044 0532 0130 00 und melden Sie sich unter +49 221 ${9000000 + i} ` +
      `oder per E-Mail an ${name.toLowerCase().replace(' ', '.')}${i}@example.org.\n` +
      'Im Übrigen verweisen wir auf unser Schreiben und bitten um eine kurze Bestätigung des Eingangs. ' +
      'Die weiteren Schritte stimmen wir gern telefonisch mit Ihnen ab.\n' +
      'Mit freundlichen Grüßen\nMuster & Partner Steuerberatung GmbH\n\n';
    const length = Buffer.byteLength(letter);
    if (size + length > bytes) break;
    parts.push(letter);
    size += length;
  }
  return parts.join('');
}

function memoryKb(pid, field) {
  const match = new RegExp(`${field}:\\s+(\\d+) kB`).exec(readFileSync(`/proc/${pid}/status`, 'utf8'));
  return match ? Number(match[1]) : NaN;
}


const headers = benchHeaders;
const dataDir = mkdtempSync(join(tmpdir(), 'veskor-bench-'));
const { child, base } = await startBackend(backendBinary, dataDir);
try {
  const text = generatedText(targetBytes);
  const textBytes = Buffer.byteLength(text);
  const pasted = await fetch(`${base}/documents/paste`, {
    method: 'POST',
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify({ text }),
  });
  if (!pasted.ok) throw new Error(`paste failed: ${pasted.status} ${await pasted.text()}`);
  const { id } = await pasted.json();

  const rssBeforeKb = memoryKb(child.pid, 'VmRSS');
  writeFileSync(`/proc/${child.pid}/clear_refs`, '5'); // restart the peak from here
  const started = performance.now();
  const answer = await fetch(`${base}/documents/${id}/detect`, {
    method: 'POST',
    headers: { ...headers, Accept: 'text/event-stream' },
  });
  if (!answer.ok) throw new Error(`detect failed: ${answer.status} ${await answer.text()}`);
  const times = {};
  let detections = 0;
  let buffer = '';
  const decoder = new TextDecoder();
  for await (const piece of answer.body) {
    buffer += decoder.decode(piece, { stream: true });
    let cut;
    while ((cut = buffer.indexOf('\n\n')) >= 0) {
      const block = buffer.slice(0, cut);
      buffer = buffer.slice(cut + 2);
      const name = /^event: (.*)$/m.exec(block)?.[1];
      const data = /^data: (.*)$/m.exec(block)?.[1];
      if (!name || !data) continue;
      times[name] ??= performance.now() - started;
      if (name === 'detections_batch') detections += JSON.parse(data).detections.length;
      if (name === 'complete') times.completeEvent = JSON.parse(data);
      if (name === 'error') throw new Error(`detection failed: ${data}`);
    }
  }
  const peakKb = memoryKb(child.pid, 'VmHWM');
  const mb = textBytes / 1e6;
  const stageMs = times.stage_complete - times.stage_start;
  console.log(`detection throughput on ${mb.toFixed(2)} MB (${detections} detections):`);
  console.log(`  pattern stage ${stageMs.toFixed(0)} ms -> ${(mb / (stageMs / 1000)).toFixed(2)} MB/s`);
  console.log(`  whole run incl. storing ${times.complete.toFixed(0)} ms -> ${(mb / (times.complete / 1000)).toFixed(2)} MB/s`);
  console.log(`  first batch after ${times.detections_batch.toFixed(0)} ms`);
  console.log(`  backend memory: ${(rssBeforeKb / 1024).toFixed(0)} MB before the run, peak ${(peakKb / 1024).toFixed(0)} MB during it`);
} finally {
  child.kill('SIGKILL');
  rmSync(dataDir, { recursive: true, force: true });
}
