import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Detection } from '../api/records';
import { useLabelLists } from './useReviewDerived';

const detection = (id: string, pii_type: string, label?: string): Detection =>
  ({
    id,
    start: 0,
    end: 1,
    text: 'x',
    pii_type,
    confidence: 0.9,
    source: 'pattern',
    status: 'pending',
    metadata_json: label ? JSON.stringify({ custom_label: label }) : undefined,
  }) as unknown as Detection;

describe('useLabelLists', () => {
  it('keeps both lists while the labels stay the same, and gives new ones when they change', () => {
    const rules = ['Rule'];
    const { result, rerender } = renderHook(({ detections }) => useLabelLists(detections, rules), {
      initialProps: { detections: [detection('a', 'OTHER', 'Akte')] },
    });
    const first = result.current;
    expect(first).toEqual({ detectionLabels: ['Akte'], allLabels: ['Akte', 'Rule'] });

    rerender({ detections: [detection('a', 'OTHER', 'Akte'), detection('b', 'PERSON')] });
    expect(result.current.detectionLabels).toBe(first.detectionLabels);
    expect(result.current.allLabels).toBe(first.allLabels);

    rerender({ detections: [detection('a', 'OTHER', 'Akte'), detection('c', 'OTHER', 'Bank')] });
    expect(result.current).toEqual({ detectionLabels: ['Akte', 'Bank'], allLabels: ['Akte', 'Bank', 'Rule'] });
  });
});
