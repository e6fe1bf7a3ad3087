import { describe, expect, it } from 'vitest';
import { downloadPercent } from './installUpdate';
import { findUpdateOffer, releaseNotesDescription, type UpdateServices } from './updateOffer';

const published = { version: '1.1.0', url: 'https://download.veskor.app/x', notes: 'notes' };

function services(changes: Partial<UpdateServices>): UpdateServices & { calls: string[] } {
  const calls: string[] = [];
  const record = <T>(name: string, answer: () => Promise<T>) => () => {
    calls.push(name);
    return answer();
  };
  return {
    calls,
    isDesktop: () => true,
    checkNativeUpdate: record('native', async () => null),
    checkForUpdate: record('legacy', async () => published),
    getAppVersion: async () => '1.0.10',
    ...changes,
  };
}

describe('findUpdateOffer', () => {
  const cases: { name: string; services: Partial<UpdateServices>; offer: unknown; calls: string[] }[] = [
    {
      name: 'the portable build with an update installs natively',
      services: { checkNativeUpdate: async () => ({ version: '1.1.0', notes: null }) },
      offer: { kind: 'native', version: '1.1.0', notes: null },
      calls: [],
    },
    {
      name: 'the portable build without an update asks nothing more',
      services: {},
      offer: null,
      calls: ['native'],
    },
    {
      name: 'another desktop build falls back to the published version',
      services: { checkNativeUpdate: async () => Promise.reject(new Error('not an AppImage')) },
      offer: { kind: 'legacy', ...published },
      calls: ['legacy'],
    },
    {
      name: 'a published version equal to the running one makes no offer',
      services: { checkNativeUpdate: async () => Promise.reject(new Error('x')), getAppVersion: async () => '1.1.0' },
      offer: null,
      calls: ['legacy'],
    },
    {
      name: 'a published version written with a leading v makes no offer',
      services: {
        checkNativeUpdate: async () => Promise.reject(new Error('x')),
        checkForUpdate: async () => ({ ...published, version: 'v1.2' }),
      },
      offer: null,
      calls: [],
    },
    {
      name: 'a browser asks the published version',
      services: { isDesktop: () => false },
      offer: { kind: 'legacy', ...published },
      calls: ['native', 'legacy'],
    },
    {
      name: 'no published version makes no offer',
      services: { isDesktop: () => false, checkForUpdate: async () => null },
      offer: null,
      calls: ['native'],
    },
  ];

  it.each(cases)('$name', async ({ services: changes, offer, calls }) => {
    const given = services(changes);
    await expect(findUpdateOffer('de', given)).resolves.toEqual(offer);
    expect(given.calls).toEqual(calls);
  });
});

describe('releaseNotesDescription', () => {
  it.each([
    [null, undefined],
    ['   ', undefined],
    ['  Fixes.  ', 'Fixes.'],
    ['x'.repeat(1_000), 'x'.repeat(800)],
  ])('%j', (notes, description) => {
    expect(releaseNotesDescription(notes)).toBe(description);
  });
});

describe('downloadPercent', () => {
  it.each([
    [0, 100, 0],
    [1, 200, 1],
    [1, 3, 33],
    [2, 3, 67],
    [150, 100, 100],
    [10, null, null],
    [10, 0, null],
  ] as const)('%d of %s gives %s', (downloaded, total, percent) => {
    expect(downloadPercent(downloaded, total)).toBe(percent);
  });
});
