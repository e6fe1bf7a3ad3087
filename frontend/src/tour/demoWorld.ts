// The demo world of the guided tour: the sample letter's detections and the
// anonymized result worked out locally, so the tour never asks the backend.
import type { AnonymizationStats, Detection, EntityCluster, MappingEntry } from '../api/records';
import { shortLabelOf } from '../detection/piiTypes';
import { ENGLISH_LETTER, GERMAN_LETTER, type DemoFixtureRow, type DemoLetter } from './demoLetters';

/** Findings below this confidence stay open and are not replaced unless confirmed. */
export const DEMO_THRESHOLD = 0.5;

export interface TourDemo {
  language: 'de' | 'en';
  filename: string;
  text: string;
  detections: readonly Detection[];
  anonymizedText: string;
  mapping: readonly MappingEntry[];
  clusters: readonly EntityCluster[];
  stats: AnonymizationStats;
  aiResponse: string;
}

/** Finds the fixture's surfaces in the letter; a surface that is missing is an error in the prepared data. */
export function buildDemoDetections(letter: string, fixture: readonly DemoFixtureRow[]): Detection[] {
  const detections = fixture.map((row, n): Detection => {
    const occurrence = row.occurrence ?? 0;
    let start = -1;
    for (let found = 0; found <= occurrence; found += 1) {
      start = letter.indexOf(row.surface, start + 1);
      if (start < 0) throw new Error(`Tour fixture: occurrence ${occurrence} of "${row.surface}" not found in the demo letter`);
    }
    const end = start + row.surface.length;
    return {
      id: `tour-det-${n}`,
      start,
      end,
      original_start: start,
      original_end: end,
      text: row.surface,
      pii_type: row.type,
      confidence: row.confidence,
      source: row.source ?? 'pattern',
      status: row.status ?? 'pending',
      cluster_id: row.cluster ? `tour-cluster-${row.cluster}` : null,
    };
  });
  return detections.sort((a, b) => a.start - b.start);
}

export interface DemoResult {
  anonymizedText: string;
  mapping: MappingEntry[];
  clusters: EntityCluster[];
  stats: AnonymizationStats;
}

const isReplaced = (detection: Detection) =>
  detection.status !== 'rejected' && (detection.status === 'confirmed' || detection.confidence >= DEMO_THRESHOLD);

/** Replaces the replaced findings by placeholders, one per entity, as the backend's anonymization does. */
export function anonymizeDemo(letter: string, fixture: readonly DemoFixtureRow[]): DemoResult {
  const visible = buildDemoDetections(letter, fixture).filter(isReplaced);
  const groups = new Map<string, { placeholder: string; members: Detection[] }>();
  const numbers = new Map<string, number>();
  const placeholderOf = new Map<Detection, string>();
  for (const detection of visible) {
    const key = detection.cluster_id ?? `single:${detection.id}`;
    let group = groups.get(key);
    if (!group) {
      const label = shortLabelOf(detection.pii_type);
      const number = (numbers.get(label) ?? 0) + 1;
      numbers.set(label, number);
      group = { placeholder: `[${label}_${number}]`, members: [] };
      groups.set(key, group);
    }
    group.members.push(detection);
    placeholderOf.set(detection, group.placeholder);
  }
  let anonymizedText = letter;
  for (const detection of [...visible].reverse()) {
    anonymizedText = anonymizedText.slice(0, detection.start) + placeholderOf.get(detection) + anonymizedText.slice(detection.end);
  }
  const ordered = [...groups.values()];
  const mapping = ordered.map(({ placeholder, members: [first, ...rest] }) => ({
    placeholder,
    original_text: first.text,
    pii_type: first.pii_type,
    occurrences: rest.length + 1,
  }));
  const clusters = ordered.map(({ placeholder, members }, position) => ({
    id: members[0].cluster_id ?? `tour-entity-${position}`,
    canonical_text: members[0].text,
    pii_type: members[0].pii_type,
    placeholder,
    member_texts: members.map((member) => member.text),
    detection_count: members.length,
  }));
  const stats = {
    total_replacements: visible.length,
    unique_entities: ordered.length,
    pii_types_found: [...new Set(ordered.map(({ members }) => members[0].pii_type))],
  };
  return { anonymizedText, mapping, clusters, stats };
}

/** The reply with each named value replaced by the placeholder the mapping gives it; unmapped values stay. */
export function replyWithPlaceholders(reply: string, values: readonly string[], mapping: readonly MappingEntry[]): string {
  return values.reduce((text, value) => {
    const entry = mapping.find((candidate) => candidate.original_text === value);
    return entry ? text.split(value).join(entry.placeholder) : text;
  }, reply);
}

export function buildDemo(letter: DemoLetter): TourDemo {
  const result = anonymizeDemo(letter.text, letter.fixture);
  return {
    language: letter.language,
    filename: letter.filename,
    text: letter.text,
    detections: buildDemoDetections(letter.text, letter.fixture),
    ...result,
    aiResponse: replyWithPlaceholders(letter.replyWithRealValues, letter.replyValues, result.mapping),
  };
}

const DEMOS = { de: buildDemo(GERMAN_LETTER), en: buildDemo(ENGLISH_LETTER) } as const;

/** The German demo for a language starting with "de", the English one for any other. */
export const demoForLanguage = (language: string | undefined): TourDemo =>
  (language ?? '').toLowerCase().startsWith('de') ? DEMOS.de : DEMOS.en;
