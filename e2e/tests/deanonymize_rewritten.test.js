// A model's answer whose placeholders the model rewrote (lower and mixed
// case, blanks inside the brackets) comes back through De-Anonymize in the
// real window: every form that names a placeholder of the mapping is
// restored, the one placeholder the mapping does not know is named in the
// notice and the header is not green, and the saved .txt holds no placeholder
// of the mapping in any form.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';

import { anonymize, detect, requireTools, pasteDocument, pasteIntoBox, startRoadHost } from '../lib/main_road_flows.js';
import { click, find, pattern, waitForToast } from '../lib/main_road_page.js';
import { anonymizedText, saveExport } from '../lib/main_road_result.js';

const PEOPLE = ['Bernhard Kowalczyk', 'Sabine Hartmann', 'Thomas Lindner', 'Annette Vogelsang'];
const EMAIL = 'b.kowalczyk@example.de';
const IBAN = 'DE89 3704 0044 0532 0130 00';

const LETTER = [
  'Hamburg, den 12.03.2024',
  '',
  `Sehr geehrter Herr ${PEOPLE[0]},`,
  '',
  `wie mit Frau ${PEOPLE[1]} und Herrn ${PEOPLE[2]} besprochen, überweisen Sie den Betrag`,
  `auf das Konto IBAN ${IBAN}. Antworten Sie bitte per E-Mail an ${EMAIL}.`,
  '',
  'Mit freundlichen Grüßen',
  `Dr. ${PEOPLE[3]}`,
].join('\n');

// The answer as a model wrote it back.
const ANSWER = [
  'Zusammenfassung für [person_2]:',
  '[Person_4] bittet um Antwort an [ EMAIL_1 ].',
  '[PERSON_1] überweist auf [IBAN_1]; **[person 3]** ist informiert.',
  'Offen bleibt [PERSON_9].',
].join('\n');

// Any bracketed label and number, in any case, spacing or escaping.
const PLACEHOLDER_SHAPED = /\\?\[\s*[A-Za-z]+(?:[\s_\-\\]+[A-Za-z]+)*[\s_\-\\]+\d+\s*\\?\]/g;


requireTools();

describe('de-anonymizing placeholders a model rewrote', () => {
  let host;
  let client;
  let placeholders;
  let restored;
  before(async () => {
    host = await startRoadHost();
    client = host.client;
  });
  after(async () => {
    await host?.stop();
  });

  it('anonymizes a letter naming four people', async () => {
    await pasteDocument(client, LETTER);
    await detect(client);
    await anonymize(client);
    const result = await anonymizedText(client);
    placeholders = result.match(/\[[A-Z][A-Z_]*_\d+\]/g);
    for (const [i, person] of PEOPLE.entries()) {
      assert.ok(!result.includes(person), `${person} is anonymized`);
      assert.ok(result.includes(`[PERSON_${i + 1}]`), `${person} is [PERSON_${i + 1}]: ${result}`);
    }
    assert.ok(result.includes('[EMAIL_1]') && result.includes('[IBAN_1]'), result);
  });

  it('restores every rewritten form and names the unknown placeholder', async () => {
    await click(client, { role: 'tab', name: 'De-Anonymize' });
    await find(client, { text: pattern(/^Active mapping: \d+ entities\./), selector: 'div' });
    await pasteIntoBox(client, ANSWER);
    await click(client, { role: 'button', name: 'De-Anonymize' });
    await find(client, { text: '6 pseudonyms restored to original data.', selector: 'span' }, { timeout: 30000 });

    restored = await client.executeScript(
      'return document.querySelector(\'[data-testid="deanonymize-restored"]\').textContent;',
      [],
    );
    assert.equal(
      restored,
      [
        `Zusammenfassung für ${PEOPLE[1]}:`,
        `${PEOPLE[3]} bittet um Antwort an ${EMAIL}.`,
        `${PEOPLE[0]} überweist auf ${IBAN}; **${PEOPLE[2]}** ist informiert.`,
        'Offen bleibt [PERSON_9].',
      ].join('\n'),
    );
    await find(client, { text: '1 unmatched placeholder', selector: 'strong' });
    await find(client, { text: pattern(/\[PERSON_9\]: not found in the mapping\.$/), selector: 'p' });
    const header = await client.executeScript(
      'return document.querySelector(\'[data-testid="deanonymize-header"]\').dataset.outcome;',
      [],
    );
    assert.equal(header, 'partial', 'the header is not green while a placeholder is left');
  });

  it('saves a .txt that holds no placeholder of the mapping', async () => {
    const target = path.join(host.work, 'Antwort wiederhergestellt.txt');
    await saveExport(client, '.txt', target);
    await waitForToast(client, 'Saved restored file');
    const saved = readFileSync(target, 'utf8');
    assert.equal(saved, restored);
    assert.deepEqual(saved.match(PLACEHOLDER_SHAPED), ['[PERSON_9]']);
    for (const placeholder of placeholders) assert.ok(!saved.includes(placeholder), `${placeholder} is gone`);
  });
});
