import { describe, expect, it } from 'vitest';
import { detection } from '../test-support/detections';
import { ALL_PII_TYPES } from './piiTypes';
import { customLabelOf, isDetectionVisible } from './visibility';

const labelled = (label: string) => JSON.stringify({ custom_label: label });
const allButOther = ALL_PII_TYPES.filter((type) => type !== 'OTHER');

describe('isDetectionVisible', () => {
  const cases = [
    { name: 'a pending one at the threshold', d: detection({ start: 0, end: 1, confidence: 0.5 }), types: ALL_PII_TYPES, labels: [], visible: true },
    { name: 'a pending one below the threshold', d: detection({ start: 0, end: 1, confidence: 0.49 }), types: ALL_PII_TYPES, labels: [], visible: false },
    { name: 'a confirmed one below the threshold', d: detection({ start: 0, end: 1, confidence: 0.1, status: 'confirmed' }), types: ALL_PII_TYPES, labels: [], visible: true },
    { name: 'a rejected one above the threshold', d: detection({ start: 0, end: 1, confidence: 0.99, status: 'rejected' }), types: ALL_PII_TYPES, labels: [], visible: false },
    { name: 'one of a disabled type', d: detection({ start: 0, end: 1, pii_type: 'EMAIL' }), types: ['PERSON'], labels: [], visible: false },
    { name: 'a labelled OTHER whose label is disabled', d: detection({ start: 0, end: 1, pii_type: 'OTHER', metadata_json: labelled('ACME') }), types: ALL_PII_TYPES, labels: ['ACME'], visible: false },
    { name: 'a labelled OTHER while OTHER is disabled', d: detection({ start: 0, end: 1, pii_type: 'OTHER', metadata_json: labelled('ACME') }), types: allButOther, labels: ['BETA'], visible: true },
    { name: 'an unlabelled OTHER while OTHER is disabled', d: detection({ start: 0, end: 1, pii_type: 'OTHER' }), types: allButOther, labels: [], visible: false },
    { name: 'a PERSON carrying a label, which only OTHER uses', d: detection({ start: 0, end: 1, metadata_json: labelled('ACME') }), types: ['EMAIL'], labels: [], visible: false },
  ];
  it.each(cases)('$name: $visible', ({ d, types, labels, visible }) => {
    expect(isDetectionVisible(d, types, 0.5, labels)).toBe(visible);
  });
});

describe('customLabelOf', () => {
  it.each([
    [labelled('ACME'), 'ACME'],
    ['{"custom_label":7}', null],
    ['["ACME"]', null],
    ['not json', null],
    [null, null],
  ])('reads %j as %j', (metadata, label) => {
    expect(customLabelOf(detection({ start: 0, end: 1, pii_type: 'OTHER', metadata_json: metadata }))).toBe(label);
  });

  it('parses a detection object once; a changed detection is a new object', () => {
    const held = detection({ start: 0, end: 1, pii_type: 'OTHER', metadata_json: labelled('A') });
    expect(customLabelOf(held)).toBe('A');
    held.metadata_json = labelled('B');
    expect(customLabelOf(held)).toBe('A');
    expect(customLabelOf({ ...held })).toBe('B');
  });
});
