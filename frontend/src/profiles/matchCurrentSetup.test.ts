import { describe, expect, it } from 'vitest';
import { matchCurrentSetup, sameMembers, sameThreshold, type CurrentSetup } from './matchCurrentSetup';
import { PRESETS } from './presets';
import type { Profile } from './profileRecords';

const legal = PRESETS[0];

const setup = (fields: Partial<CurrentSetup> = {}): CurrentSetup => ({
  piiTypes: ['PERSON', 'EMAIL'],
  threshold: 0.5,
  language: 'both',
  depth: 'thorough',
  publicAuthoritiesArePii: false,
  enabledRuleIds: [],
  ...fields,
});

const profile = (id: string, fields: Partial<Profile> = {}): Profile => ({
  id,
  name: `Profile ${id}`,
  pii_types: ['PERSON', 'EMAIL'],
  threshold: 0.5,
  detection_language: 'both',
  detection_depth: 'thorough',
  public_authorities_are_pii: false,
  rule_ids: [],
  ...fields,
});

describe('sameMembers and sameThreshold', () => {
  it.each([
    [['EMAIL', 'PERSON'], ['PERSON', 'EMAIL'], true],
    [['PERSON'], ['PERSON', 'EMAIL'], false],
    [['PERSON', 'EMAIL'], ['PERSON'], false],
    [[], [], true],
  ])('%j against %j: %s', (current, other, same) => {
    expect(sameMembers(current, other)).toBe(same);
  });

  it.each([
    [0.30000000000000004, 0.3, true],
    [0.55, 0.5, false],
    [0.5, 0.5000000001, true],
  ])('%f against %f: %s', (a, b, same) => {
    expect(sameThreshold(a, b)).toBe(same);
  });
});

describe('matchCurrentSetup', () => {
  const presetSetup = setup({ piiTypes: [...legal.piiTypes].reverse() });

  it.each([
    {
      name: 'a profile with a preset’s exact values is shown by its own name',
      current: presetSetup,
      profiles: [profile('p1', { pii_types: [...legal.piiTypes] })],
      anchored: null,
      expected: { value: 'p1', label: 'Profile p1', drifted: false, preset: 'legal' },
    },
    {
      name: 'a preset, when no rule is enabled',
      current: presetSetup,
      profiles: [],
      anchored: null,
      expected: { value: 'preset:legal', label: '', drifted: false, preset: 'legal' },
    },
    {
      name: 'no preset while a rule is enabled',
      current: setup({ piiTypes: [...legal.piiTypes], enabledRuleIds: ['r1'] }),
      profiles: [],
      anchored: null,
      expected: { value: '__custom__', label: 'Custom', drifted: false, preset: null },
    },
    {
      name: 'the anchored profile, drifted, when nothing matches',
      current: setup({ threshold: 0.55 }),
      profiles: [profile('p1'), profile('p2', { threshold: 0.8 })],
      anchored: 'p1',
      expected: { value: 'p1', label: 'Profile p1', drifted: true, preset: null },
    },
    {
      name: 'the anchored profile when it matches again, not drifted',
      current: setup({ threshold: 0.30000000000000004 }),
      profiles: [profile('p1', { threshold: 0.3 })],
      anchored: 'p1',
      expected: { value: 'p1', label: 'Profile p1', drifted: false, preset: null },
    },
    {
      name: 'custom when the anchored profile is gone',
      current: setup({ threshold: 0.55 }),
      profiles: [profile('p2')],
      anchored: 'p1',
      expected: { value: '__custom__', label: 'Custom', drifted: false, preset: null },
    },
    {
      name: 'the first matching profile in list order, rules compared as sets',
      current: setup({ enabledRuleIds: ['b', 'a'] }),
      profiles: [profile('p1', { rule_ids: ['a'] }), profile('p2', { rule_ids: ['a', 'b'] }), profile('p3', { rule_ids: ['b', 'a'] })],
      anchored: null,
      expected: { value: 'p2', label: 'Profile p2', drifted: false, preset: null },
    },
    {
      name: 'a preset over the anchored profile, not drifted',
      current: presetSetup,
      profiles: [profile('p1')],
      anchored: 'p1',
      expected: { value: 'preset:legal', label: '', drifted: false, preset: 'legal' },
    },
  ])('$name', ({ current, profiles, anchored, expected }) => {
    const match = matchCurrentSetup(current, profiles, anchored, 'Custom');
    expect({ value: match.value, label: match.label, drifted: match.drifted, preset: match.matchedPreset?.id ?? null }).toEqual(expected);
  });
});
