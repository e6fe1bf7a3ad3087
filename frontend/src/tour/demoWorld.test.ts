import { describe, expect, it } from 'vitest';
import { ENGLISH_LETTER, GERMAN_LETTER } from './demoLetters';
import { anonymizeDemo, buildDemoDetections, demoForLanguage, replyWithPlaceholders } from './demoWorld';
import { illustrationTexts } from './illustrationTexts';

const letters = [GERMAN_LETTER, ENGLISH_LETTER].map((letter) => [letter.language, letter] as const);

describe.each(letters)('the %s demo letter', (_language, letter) => {
  const detections = buildDemoDetections(letter.text, letter.fixture);

  it('finds every fixture row at its surface, sorted by start, with ids by row', () => {
    expect(detections).toHaveLength(17);
    expect(detections.map((d) => d.start)).toEqual([...detections.map((d) => d.start)].sort((a, b) => a - b));
    for (const detection of detections) {
      expect(letter.text.slice(detection.start, detection.end)).toBe(detection.text);
      const row = letter.fixture[Number(detection.id.replace('tour-det-', ''))];
      expect(detection).toMatchObject({ text: row.surface, pii_type: row.type, confidence: row.confidence });
      expect(detection.source).toBe(row.source ?? 'pattern');
      expect(detection.status).toBe(row.status ?? 'pending');
      expect(detection.cluster_id).toBe(row.cluster ? `tour-cluster-${row.cluster}` : null);
    }
  });

  it('counts occurrences from one character after the previous hit', () => {
    const repeated = letter.fixture.filter((row) => (row.occurrence ?? 0) > 0);
    for (const row of repeated) {
      const hits: number[] = [];
      for (let at = letter.text.indexOf(row.surface); at >= 0; at = letter.text.indexOf(row.surface, at + 1)) hits.push(at);
      const made = detections.find((d) => d.text === row.surface && d.start === hits[row.occurrence ?? 0]);
      expect(made, `${row.surface} #${row.occurrence}`).toBeDefined();
    }
  });

  it('replaces 14 findings by 12 placeholders, the client sharing [PERSON_1]', () => {
    const result = anonymizeDemo(letter.text, letter.fixture);
    expect(result.stats.total_replacements).toBe(14);
    expect(result.stats.unique_entities).toBe(12);
    expect(result.mapping).toHaveLength(12);
    const client = result.mapping.find((entry) => entry.placeholder === '[PERSON_1]');
    expect(client).toMatchObject({ original_text: letter.fixture[2].surface, occurrences: 3 });
    expect(result.clusters.find((cluster) => cluster.placeholder === '[PERSON_1]')).toMatchObject({
      id: 'tour-cluster-client',
      detection_count: 3,
    });
    // The rejected firm name, the unsure dateline city and the letter's date stay.
    for (const kept of [letter.fixture[0], letter.fixture[5], letter.fixture[6]]) expect(result.anonymizedText).toContain(kept.surface);
    for (const replaced of letter.fixture.filter((row) => row.status === 'confirmed' || (row.status !== 'rejected' && row.confidence >= 0.5)))
      expect(result.anonymizedText).not.toContain(replaced.surface);
    expect(result.stats.pii_types_found).toEqual([...new Set(result.mapping.map((entry) => entry.pii_type))]);
  });

  it('gives the reply the placeholders of the client, the account and the case', () => {
    const demo = demoForLanguage(letter.language);
    const placeholders = letter.replyValues.map((value) => demo.mapping.find((entry) => entry.original_text === value)?.placeholder);
    expect(placeholders).toEqual(['[PERSON_1]', '[IBAN_1]', '[CASE_1]']);
    for (const value of letter.replyValues) expect(demo.aiResponse).not.toContain(value);
    for (const placeholder of placeholders) expect(demo.aiResponse).toContain(placeholder);
  });

  it('restores the anonymized text with the real values, so no placeholder is left', () => {
    const texts = illustrationTexts(demoForLanguage(letter.language));
    expect(texts.restored).not.toMatch(/\[[A-Z][A-Z_]*_\d+\]/);
    expect(texts.restored).toContain(letter.fixture[12].surface);
  });
});

describe('building the demo', () => {
  it('stops with the fixture error when a surface is missing', () => {
    expect(() => buildDemoDetections('Anna and Anna', [{ surface: 'Anna', occurrence: 2, type: 'PERSON', confidence: 0.9 }])).toThrow(
      'Tour fixture: occurrence 2 of "Anna" not found in the demo letter',
    );
  });

  it('labels each new group with its type and the next number; an unknown type counts as OTHER', () => {
    const result = anonymizeDemo('Ann met Bob at ACME on X.', [
      { surface: 'Ann', type: 'PERSON', confidence: 0.9 },
      { surface: 'Bob', type: 'PERSON', confidence: 0.9 },
      { surface: 'ACME', type: 'ORGANIZATION', confidence: 0.9 },
      { surface: 'X', type: 'WIDGET', confidence: 0.9 },
    ]);
    expect(result.anonymizedText).toBe('[PERSON_1] met [PERSON_2] at [ORG_1] on [OTHER_1].');
  });

  it('leaves a value the mapping lacks as it is in the reply', () => {
    expect(replyWithPlaceholders('Hi Ann, ref 7', ['Ann', '7'], [{ placeholder: '[PERSON_1]', original_text: 'Ann', pii_type: 'PERSON', occurrences: 1 }])).toBe(
      'Hi [PERSON_1], ref 7',
    );
  });

  it.each([
    ['de', 'de', 'Anschreiben-Beispiel.docx'],
    ['de-AT', 'de', 'Anschreiben-Beispiel.docx'],
    ['en', 'en', 'Sample-letter.docx'],
    ['fr', 'en', 'Sample-letter.docx'],
    [undefined, 'en', 'Sample-letter.docx'],
  ])('language %s takes the %s demo', (language, demoLanguage, filename) => {
    expect(demoForLanguage(language)).toMatchObject({ language: demoLanguage, filename });
  });
});
