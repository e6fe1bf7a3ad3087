import { describe, expect, it } from 'vitest';
import { detection } from '../test-support/detections';
import { anonymizeCounts } from './anonymizeCounts';

describe('what the anonymize bar counts', () => {
  const list = [
    detection({ id: 'c', start: 0, end: 1, status: 'confirmed', confidence: 0.2 }),
    detection({ id: 'p', start: 2, end: 3 }),
    detection({ id: 'low', start: 4, end: 5, confidence: 0.1 }),
    detection({ id: 'mail', pii_type: 'EMAIL', start: 6, end: 7 }),
    detection({ id: 'r1', start: 8, end: 9, status: 'rejected' }),
    detection({ id: 'r2', pii_type: 'EMAIL', start: 10, end: 11, status: 'rejected' }),
  ];

  it.each([
    { name: 'visible confirmed and pending; rejected ones also of switched-off types', enabled: ['PERSON'], expected: { confirmed: 1, pending: 1, rejected: 2, ready: 2 } },
    { name: 'nothing ready when every type is off', enabled: [], expected: { confirmed: 0, pending: 0, rejected: 2, ready: 0 } },
  ])('$name', ({ enabled, expected }) => {
    expect(anonymizeCounts(list, enabled, 0.5, [])).toEqual(expected);
  });
});
