import { describe, expect, it } from 'vitest';
import { shouldAutostartTour, type AutostartConditions } from './autostart';

const due: AutostartConditions = {
  backendReady: true,
  settingsLoaded: true,
  modelCheckDone: true,
  projectsLoadedOnce: true,
  keyRecoveryNeeded: false,
  documentStatus: 'empty',
  marker: null,
};

describe('the tour starting by itself', () => {
  it.each([
    ['everything in place, no marker', {}, true],
    ['a marker of an earlier tour', { marker: '1' }, true],
    ['an empty marker', { marker: '' }, true],
    ['the tour of this version taken', { marker: '2' }, false],
    ['the backend not ready', { backendReady: false }, false],
    ['the settings not loaded', { settingsLoaded: false }, false],
    ['the model check not done', { modelCheckDone: false }, false],
    ['the projects never loaded', { projectsLoadedOnce: false }, false],
    ['the key needs recovery', { keyRecoveryNeeded: true }, false],
    ['a document loading', { documentStatus: 'loading' }, false],
    ['a document open', { documentStatus: 'loaded' }, false],
    ['a document that failed to open', { documentStatus: 'error' }, false],
  ] as const)('%s: %s', (_name, changes, starts) => {
    expect(shouldAutostartTour({ ...due, ...changes })).toBe(starts);
  });
});
