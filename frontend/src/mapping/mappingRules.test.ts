import { describe, expect, it } from 'vitest';
import { ApiError } from '../api/apiError';
import type { MappingEntry } from '../api/records';
import { exportLanguage } from '../lib/exportLanguage';
import { mappingFileName } from './mappingFileName';
import { findRenamedPlaceholder, groupMapping, supersededLists } from './mappingGroups';
import { normalizeSurface } from '../detection/placeholders';
import { renameErrorKey } from './renameErrorKey';
import { findOverride, overridesByKey, type EntityLabelOverride } from '../stores/entityLabelStore';

const entry = (placeholder: string, original_text: string, pii_type = 'PERSON', extra: Partial<MappingEntry> = {}): MappingEntry => ({
  placeholder,
  original_text,
  pii_type,
  occurrences: 1,
  ...extra,
});

describe('renameErrorKey', () => {
  it.each([
    [new ApiError(409, 'x', 'KEY_RECOVERY_REQUIRED'), 'settings.recoveryBanner'],
    [new ApiError(422, 'x', 'ENTITY_LABEL_LIMIT_EXCEEDED'), 'anonymize.renameLimit'],
    [new ApiError(422, 'invalid: label_reserved (PERSON)', 'ENTITY_LABEL_INVALID'), 'anonymize.renameReserved'],
    [new ApiError(422, 'label must be 2-24 letters', 'ENTITY_LABEL_INVALID'), 'anonymize.renameInvalid'],
    [new ApiError(500, 'label_reserved', null), 'common.error'],
    [new TypeError('[fetch PUT] Load failed'), 'common.error'],
  ])('%s gives %s', (failure, key) => {
    expect(renameErrorKey(failure)).toBe(key);
  });
});

describe('normalizeSurface', () => {
  it.each([
    ['Anna  Roth', 'anna roth'],
    ['  ANNA\n\tRoth ', 'anna roth'],
    ['Müller', 'müller'],
    ['', ''],
  ])('%j becomes %j', (text, normalized) => {
    expect(normalizeSurface(text)).toBe(normalized);
  });
});

describe('finding a label override', () => {
  const overrides: EntityLabelOverride[] = [
    { id: '1', pii_type: 'PERSON', surface: 'Anna Roth', label: 'MANDANT' },
    { id: '2', pii_type: 'ORGANIZATION', surface: 'anna roth', label: 'FIRMA' },
    { id: '3', pii_type: 'PERSON', surface: 'ANNA   ROTH', label: 'LATER' },
  ];

  it('compares normalised surfaces of the same type and takes the first', () => {
    expect(findOverride(overrides, 'PERSON', ' anna\nroth')?.id).toBe('1');
    expect(findOverride(overrides, 'ORGANIZATION', 'Anna Roth')?.id).toBe('2');
    expect(findOverride(overrides, 'EMAIL', 'Anna Roth')).toBeUndefined();
  });

  it('keys the preview by type and normalised surface, the later override winning', () => {
    expect([...overridesByKey(overrides)]).toEqual([
      ['PERSON|anna roth', 'LATER'],
      ['ORGANIZATION|anna roth', 'FIRMA'],
    ]);
  });
});

describe('the mapping groups', () => {
  const mapping = [
    entry('[ORG_1]', 'ACME GmbH', 'ORGANIZATION'),
    entry('[PERSON_1]', 'Anna', 'PERSON', { superseded_by: '[MANDANT_1]' }),
    entry('[EMAIL_1]', 'a@x.de', 'EMAIL'),
    entry('[PERSON_2]', 'Ben', 'PERSON'),
    entry('[MANDANT_1]', 'Anna', 'PERSON'),
    entry('[PERSON_3]', 'Old', 'PERSON', { superseded_by: '[MANDANT_1]' }),
  ];

  it('groups active entries by type, larger groups first, ties in order of first occurrence', () => {
    expect(groupMapping(mapping).map((group) => [group.type, group.entries.map((item) => item.placeholder)])).toEqual([
      ['PERSON', ['[PERSON_2]', '[MANDANT_1]']],
      ['ORGANIZATION', ['[ORG_1]']],
      ['EMAIL', ['[EMAIL_1]']],
    ]);
  });

  it('lists what each placeholder superseded, in mapping order', () => {
    expect([...supersededLists(mapping)]).toEqual([['[MANDANT_1]', ['[PERSON_1]', '[PERSON_3]']]]);
  });
});

describe('findRenamedPlaceholder', () => {
  const old = entry('[PERSON_1]', 'Anna Roth');
  it.each([
    { name: 'the placeholder that superseded the entry', mapping: [entry('[PERSON_1]', 'Anna Roth', 'PERSON', { superseded_by: '[MANDANT_1]' })], found: '[MANDANT_1]' },
    { name: 'the active entry of the same type and normalised text', mapping: [entry('[KUNDE_1]', 'anna  ROTH')], found: '[KUNDE_1]' },
    { name: 'none when the placeholder stayed', mapping: [entry('[PERSON_1]', 'Anna Roth')], found: undefined },
    { name: 'none for the same text of another type', mapping: [entry('[ORG_1]', 'Anna Roth', 'ORGANIZATION')], found: undefined },
  ])('$name', ({ mapping, found }) => {
    expect(findRenamedPlaceholder(mapping, old)).toBe(found);
  });
});

describe('file names and languages of exports', () => {
  it.each([
    ['A/B:C', 'p1', 'json', 'A_B_C_mapping.json'],
    ['Akte :/ 7', 'p1', 'csv', 'Akte _ 7_mapping.csv'],
    ['x\\\\y', 'p1', 'json', 'x_y_mapping.json'],
    ['', 'proj-42', 'csv', 'proj-42_mapping.csv'],
  ] as const)('%j gives %s', (name, id, format, fileName) => {
    expect(mappingFileName(name, id, format)).toBe(fileName);
  });

  it.each([
    ['de', 'de'],
    ['de-AT', 'de'],
    ['DE', 'de'],
    ['en-GB', 'en'],
    ['fr', 'en'],
    ['', 'en'],
  ])('the language %j exports as %s', (language, word) => {
    expect(exportLanguage(language)).toBe(word);
  });
});
