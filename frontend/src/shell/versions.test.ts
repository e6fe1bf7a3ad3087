import { describe, expect, it } from 'vitest';
import { compareVersions, isNewerVersion } from './versions';

describe('compareVersions', () => {
  const cases: [string, string, -1 | 0 | 1][] = [
    ['1.0.10', '1.0.9', 1],
    ['1.0.9', '1.0.10', -1],
    ['1.2', '1.2.0', 0],
    ['1.2.0.1', '1.2', 1],
    ['1.2.0-beta', '1.2.0', -1],
    ['1.2.0', '1.2.0-beta', 1],
    ['1.2.0-beta', '1.2.0-rc', -1],
    ['1.2.0-rc.2', '1.2.0-rc.10', 1],
    ['1.2.0-beta-2', '1.2.0-beta-2', 0],
    ['2.0.10rc', '2.0.10', 0],
    [' 1.3.0 ', '1.2.9', 1],
    ['v1.2', '1.0', 0],
    ['1..2', '1.0', 0],
    ['', '1.0', 0],
    ['1.x', '1.0', 0],
  ];
  it.each(cases)('%j against %j gives %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(expected === 0 ? 0 : -expected);
  });

  it('isNewerVersion is true only for a strictly newer version', () => {
    expect([isNewerVersion('1.0.11', '1.0.10'), isNewerVersion('1.0.10', '1.0.10'), isNewerVersion('v2', '1.0')]).toEqual([true, false, false]);
  });
});
