import { describe, expect, it } from 'vitest';
import {
  ANY_TYPE_VALUE,
  canSaveRule,
  CUSTOM_TYPE_VALUE,
  INITIAL_RULE_FORM,
  ruleCreateRequest,
  withKind,
  type RuleFormState,
} from './ruleForm';

const form = (changes: Partial<RuleFormState>): RuleFormState => ({ ...INITIAL_RULE_FORM, ...changes });

describe('add-rule validation', () => {
  it.each([
    ['an empty term', form({}), false],
    ['a one-character term', form({ term: 'X' }), false],
    ['a one-character term padded with blanks', form({ term: '  X  ' }), false],
    ['a two-character term', form({ term: 'XY' }), true],
    ['a one-character pattern', form({ ruleType: 'regex', term: 'X' }), true],
    ['a blank pattern', form({ ruleType: 'regex', term: '   ' }), false],
    ['never-flag with any type', form({ term: 'Muster AG' }), true],
    ['always-flag with any type', form({ term: 'Muster AG', kind: 'always_flag' }), false],
    ['always-flag with a type', form({ term: 'Muster AG', kind: 'always_flag', type: 'PERSON' }), true],
    ['a custom type with a one-letter name', form({ term: 'Akte', kind: 'always_flag', type: CUSTOM_TYPE_VALUE, label: 'M ' }), false],
    ['a custom type with a name', form({ term: 'Akte', kind: 'always_flag', type: CUSTOM_TYPE_VALUE, label: 'MANDANT' }), true],
  ])('%s', (_name, state, expected) => {
    expect(canSaveRule(state)).toBe(expected);
  });
});

describe('switching the rule kind', () => {
  it.each([
    ['never to always with any type picks OTHER', ANY_TYPE_VALUE, 'always_flag', 'OTHER'],
    ['always to never with a custom type picks any type', CUSTOM_TYPE_VALUE, 'never_flag', ANY_TYPE_VALUE],
    ['a chosen type stays', 'EMAIL', 'always_flag', 'EMAIL'],
    ['a chosen type stays on the way back', 'EMAIL', 'never_flag', 'EMAIL'],
  ] as const)('%s', (_name, type, kind, expected) => {
    expect(withKind(form({ type }), kind).type).toBe(expected);
  });
});

describe('the request of a rule', () => {
  it.each([
    ['any type is sent as no type', form({ term: '  Muster AG ' }), { term: 'Muster AG', pii_type: null, label: null }],
    ['a type code is sent as it is', form({ term: 'Falke', kind: 'always_flag', type: 'PERSON' }), { pii_type: 'PERSON', label: null }],
    [
      'a custom type is sent as a label without a type',
      form({ term: 'Akte', kind: 'always_flag', type: CUSTOM_TYPE_VALUE, label: ' MANDANT ' }),
      { pii_type: null, label: 'MANDANT' },
    ],
    ['a pattern keeps the whole-word value', form({ ruleType: 'regex', term: 'AZ-\\d{4}' }), { rule_type: 'regex', whole_word: true }],
    ['a switched-off whole word reaches a pattern too', form({ ruleType: 'regex', term: 'AZ', wholeWord: false }), { whole_word: false }],
  ])('%s', (_name, state, expected) => {
    expect(ruleCreateRequest(state)).toMatchObject(expected);
  });
});
