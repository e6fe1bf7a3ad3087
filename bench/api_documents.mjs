// Small documents through the API: pastes 2,000 letters of about 1.4 KB into a
// fresh backend, one after another, and runs detection on each over its
// event stream until the run is stored. Prints the milliseconds per document
// (paste, detection with storing, both) against the 5 ms target. The client
// keeps its connections alive, as the web page's does. Needs an unlocked
// secret service (run it inside backend/tests/with_keyring.sh).
// Usage: node bench/api_documents.mjs <veskor-backend> [documents]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { benchHeaders, startBackend } from './backend_process.mjs';

const [backendBinary, countArg] = process.argv.slice(2);
if (!backendBinary) {
  console.error('usage: node bench/api_documents.mjs <veskor-backend> [documents]');
  process.exit(2);
}
const documents = Number(countArg ?? 2000);
const targetMs = 5;
const headers = benchHeaders;

// A made-up letter of about 1.4 KB, German or English by turns.
function letter(i) {
  const first = ['Anna', 'Jonas', 'Lena', 'Paul', 'Marie', 'Felix', 'Sophie', 'Lukas'][i % 8];
  const last = ['Becker', 'Weber', 'Schulz', 'Wagner', 'Hoffmann', 'Koch', 'Richter', 'Klein'][(i >> 3) % 8];
  const day = (i % 28) + 1;
  const month = (i % 12) + 1;
  if (i % 2 === 0) {
    return (
      `Sehr geehrte Frau ${first} ${last},\nwie am ${day}.${month}.2024 besprochen, senden wir Ihnen die ` +
      `Unterlagen zum Vorgang ${i}. Der Termin am ${day}/${month}/2025 um 10:30 Uhr bleibt bestehen. Bitte ` +
      `überweisen Sie den Betrag von ${100 + (i % 900)},50 € auf das Konto DE89 3704 0044 0532 0130 00 und ` +
      `melden Sie sich unter +49 221 ${9000000 + i} oder per E-Mail an ${first}.${last}${i}@example.org.\n` +
      'Im Übrigen verweisen wir auf unser Schreiben vom letzten Monat und bitten um eine kurze Bestätigung des ' +
      'Eingangs. Die weiteren Schritte stimmen wir gern telefonisch mit Ihnen ab; sollten Sie Fragen zu den ' +
      'Unterlagen haben, wenden Sie sich bitte jederzeit an unser Büro. Wir weisen darauf hin, dass die Frist ' +
      'zur Stellungnahme in vier Wochen abläuft und eine Verlängerung nur auf Antrag möglich ist. Beigefügt ' +
      'finden Sie die Aufstellung der bisher angefallenen Kosten sowie eine Kopie des Vertrags in der zuletzt ' +
      'gültigen Fassung. Bitte prüfen Sie die Angaben sorgfältig und teilen Sie uns etwaige Abweichungen ' +
      'schriftlich mit, damit wir die Unterlagen rechtzeitig vor dem Termin berichtigen können. Für Rückfragen ' +
      'stehen wir Ihnen montags bis freitags zwischen neun und sechzehn Uhr gern zur Verfügung; außerhalb dieser ' +
      'Zeiten hinterlassen Sie bitte eine Nachricht, wir rufen Sie am nächsten Werktag zurück.\n' +
      `Unsere Anschrift: Hauptstraße ${(i % 120) + 1}, 50667 Köln.\nMit freundlichen Grüßen\nMuster & Partner GmbH\n`
    );
  }
  return (
    `Dear Mr. ${last},\nthank you for your letter of March ${day}, 2024 regarding file ${i}. We have reviewed ` +
    'the documents you sent and would like to arrange a meeting with you and your colleagues at your earliest ' +
    `convenience. Please note that our office has moved to ${(i % 300) + 1} Baker Street and that our new phone ` +
    `number is +44 20 7946 ${1000 + (i % 9000)}. The invoice of $${200 + (i % 800)}.00 remains open; kindly ` +
    'transfer the amount within fourteen days. Should you have any questions about the contract or the ' +
    `schedule, do not hesitate to contact ${first} ${last} at ${first}${i}@example.com. We look forward to ` +
    'continuing our cooperation and remain at your disposal for any further information you may need. ' +
    'Enclosed you will find a statement of the costs incurred so far and a copy of the contract in its ' +
    'current version. Please check the details carefully and let us know in writing of any discrepancies, so ' +
    'that we can correct the documents in good time before the meeting. We would also be grateful if you ' +
    'could confirm the new address in your records and forward this letter to the colleagues concerned. Our ' +
    'office is open from Monday to Friday between nine and five; outside these hours please leave a message ' +
    'and we will call you back on the next working day.\n' +
    'Yours sincerely\nExample Holdings Ltd.\n'
  );
}


async function paste(base, text) {
  const answer = await fetch(`${base}/documents/paste`, {
    method: 'POST',
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify({ text }),
  });
  if (answer.status !== 201) throw new Error(`paste failed: ${answer.status} ${await answer.text()}`);
  return (await answer.json()).id;
}

// Runs detection and reads the event stream to its end; answers the stored count.
async function detect(base, id) {
  const answer = await fetch(`${base}/documents/${id}/detect`, {
    method: 'POST',
    headers: { ...headers, Accept: 'text/event-stream' },
  });
  if (!answer.ok) throw new Error(`detect failed: ${answer.status} ${await answer.text()}`);
  const body = await answer.text();
  const complete = /event: complete\ndata: (.*)\n/.exec(body);
  if (!complete) throw new Error(`detection did not complete: ${body.slice(-300)}`);
  return JSON.parse(complete[1]).total_detections;
}

const dataDir = mkdtempSync(join(tmpdir(), 'veskor-bench-'));
const { child, base } = await startBackend(backendBinary, dataDir);
try {
  const texts = Array.from({ length: documents }, (_, i) => letter(i));
  const bytes = texts.reduce((sum, text) => sum + Buffer.byteLength(text), 0);
  await detect(base, await paste(base, letter(documents))); // warm up: key, expressions, connection
  let pasteMs = 0;
  let detectMs = 0;
  let stored = 0;
  for (const text of texts) {
    const started = performance.now();
    const id = await paste(base, text);
    const pasted = performance.now();
    stored += await detect(base, id);
    detectMs += performance.now() - pasted;
    pasteMs += pasted - started;
  }
  const perDocument = (pasteMs + detectMs) / documents;
  console.log(`API on ${documents} documents of ${(bytes / documents / 1000).toFixed(2)} KB (${stored} detections stored):`);
  console.log(`  paste ${(pasteMs / documents).toFixed(2)} ms, detection with storing ${(detectMs / documents).toFixed(2)} ms per document`);
  console.log(`  ${perDocument.toFixed(2)} ms per document (${(perDocument / targetMs).toFixed(2)}x the ${targetMs} ms target)`);
} finally {
  child.kill();
  rmSync(dataDir, { recursive: true, force: true });
}
