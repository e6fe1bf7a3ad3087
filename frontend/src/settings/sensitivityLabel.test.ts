import type { TFunction } from 'i18next';
import { describe, expect, it } from 'vitest';
import { sensitivityText } from './sensitivityLabel';

const t = ((key: string) => key.replace('review.sensitivity', '')) as unknown as TFunction;

describe('sensitivityText', () => {
  it.each([
    [0.7, 'Strict (70%)'],
    [0.69, 'Balanced (69%)'],
    [0.4, 'Balanced (40%)'],
    [0.55, 'Balanced (55%)'],
    [0.39, 'Aggressive (39%)'],
    [0, 'Aggressive (0%)'],
  ])('%f reads %s', (threshold, text) => {
    expect(sensitivityText(threshold, t)).toBe(text);
  });
});
