import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useDetectionRun } from './useDetectionRun';

describe('useDetectionRun', () => {
  it('keeps the identity of both functions across renders and views', () => {
    const first = renderHook(() => useDetectionRun());
    const before = first.result.current;
    first.rerender();
    const other = renderHook(() => useDetectionRun());
    for (const actions of [first.result.current, other.result.current]) {
      expect(actions.startDetection).toBe(before.startDetection);
      expect(actions.cancelDetection).toBe(before.cancelDetection);
    }
  });
});
