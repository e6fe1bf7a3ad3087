import { describe, expect, it } from 'vitest';
import { detection } from '../test-support/detections';
import { ALL_PII_TYPES, piiColorClasses, PII_TYPE_COLORS } from './piiTypes';
import { buildPreviewSegments, entityLabelKey, normalizeSurface, previewPlaceholders } from './placeholders';

const labelled = (label: string) => JSON.stringify({ custom_label: label });

describe('entityLabelKey', () => {
  it.each([
    ['PERSON', '  Ana   LIMA\t', 'PERSON|ana lima'],
    ['ORGANIZATION', 'Acme\n GmbH', 'ORGANIZATION|acme gmbh'],
    ['EMAIL', '', 'EMAIL|'],
  ])('%s with %j gives %j', (type, surface, key) => {
    expect(entityLabelKey(type, surface)).toBe(key);
  });

  it('normalises white space runs to one blank', () => {
    expect(normalizeSurface(' a \u00a0 b ')).toBe('a b');
  });
});

describe('previewPlaceholders', () => {
  const person = (id: string, start: number, fields = {}) => detection({ id, start, end: start + 3, text: 'Ana', ...fields });

  const cases = [
    {
      name: 'repeated surfaces get numbers of their own',
      detections: [person('p2', 10), person('p1', 0)],
      overrides: new Map<string, string>(),
      expected: { p1: '[PERSON_1]', p2: '[PERSON_2]' },
    },
    {
      name: 'short labels and unknown types',
      detections: [
        detection({ id: 'id', start: 0, end: 2, pii_type: 'ID_CARD' }),
        detection({ id: 'org', start: 3, end: 5, pii_type: 'ORGANIZATION' }),
        detection({ id: 'x', start: 6, end: 8, pii_type: 'SHOE_SIZE' }),
      ],
      overrides: new Map<string, string>(),
      types: [...ALL_PII_TYPES, 'SHOE_SIZE'],
      expected: { id: '[ID_1]', org: '[ORG_1]', x: '[OTHER_1]' },
    },
    {
      name: 'an override numbers under its own label, a custom label under its own',
      detections: [
        person('p1', 0),
        person('p2', 10, { text: 'Bob' }),
        detection({ id: 'o1', start: 20, end: 24, pii_type: 'OTHER', metadata_json: labelled('PROJECT') }),
        detection({ id: 'o2', start: 30, end: 34, pii_type: 'OTHER' }),
      ],
      overrides: new Map([[entityLabelKey('PERSON', 'Ana'), 'CLIENT']]),
      expected: { p1: '[CLIENT_1]', p2: '[PERSON_1]', o1: '[PROJECT_1]', o2: '[OTHER_1]' },
    },
    {
      name: 'invisible detections get none',
      detections: [person('low', 0, { confidence: 0.2 }), person('rejected', 5, { status: 'rejected' }), person('shown', 10)],
      overrides: new Map<string, string>(),
      expected: { shown: '[PERSON_1]' },
    },
  ];
  it.each(cases)('$name', (testCase) => {
    const types: readonly string[] = ('types' in testCase && testCase.types) || ALL_PII_TYPES;
    const placeholders = previewPlaceholders(testCase.detections, types, 0.5, [], testCase.overrides);
    expect(Object.fromEntries(placeholders)).toEqual(testCase.expected);
  });
});

describe('buildPreviewSegments', () => {
  it('shows placeholders for visible detections and the original text for hidden ones', () => {
    const shown = detection({ id: 'a', start: 0, end: 3, text: 'Ana' });
    const hidden = detection({ id: 'b', start: 8, end: 12, text: 'Lima', confidence: 0.1 });
    const placeholders = previewPlaceholders([shown, hidden], ALL_PII_TYPES, 0.5);
    const segments = buildPreviewSegments('Ana and Lima', 0, [shown, hidden], placeholders);
    expect(segments.map((s) => [s.type, s.text, s.detection?.id ?? null])).toEqual([
      ['detection', '[PERSON_1]', 'a'],
      ['text', ' and ', null],
      ['text', 'Lima', null],
    ]);
  });

  it('shows the placeholder of a name marked inside a rejected finding, the rest of it in clear', () => {
    const rejected = detection({ id: 'outer', start: 0, end: 16, text: 'Notarin Ana Lima', status: 'rejected' });
    const marked = detection({ id: 'name', start: 8, end: 16, text: 'Ana Lima', status: 'confirmed' });
    const placeholders = previewPlaceholders([rejected, marked], ALL_PII_TYPES, 0.5);
    const segments = buildPreviewSegments('Notarin Ana Lima', 0, [rejected, marked], placeholders);
    expect(segments.map((s) => [s.type, s.text])).toEqual([
      ['text', 'Notarin '],
      ['detection', '[PERSON_1]'],
    ]);
  });
});

describe('piiColorClasses', () => {
  it.each([
    ['PERSON', 'bg-blue-100 dark:bg-blue-900/40', 'border-blue-400 dark:border-blue-500', 'text-blue-900 dark:text-blue-200'],
    ['BANK_ACCOUNT', 'bg-amber-200 dark:bg-amber-800/50', 'border-amber-600 dark:border-amber-400', 'text-amber-950 dark:text-amber-100'],
    ['CREDIT_CARD', 'bg-yellow-100 dark:bg-yellow-900/40', 'border-yellow-500 dark:border-yellow-500', 'text-yellow-900 dark:text-yellow-200'],
    ['LOCATION', 'bg-gray-100 dark:bg-gray-700/40', 'border-gray-400 dark:border-gray-500', 'text-gray-900 dark:text-gray-200'],
    ['OTHER', 'bg-slate-100 dark:bg-slate-700/40', 'border-slate-400 dark:border-slate-500', 'text-slate-900 dark:text-slate-200'],
  ])('%s', (type, bg, border, text) => {
    expect(piiColorClasses(type)).toEqual({ bg, border, text });
  });

  it.each(['SHOE_SIZE', '', 'toString', 'person'])('gives the OTHER row for the unknown code %j', (type) => {
    expect(piiColorClasses(type)).toBe(PII_TYPE_COLORS.OTHER);
  });
});
