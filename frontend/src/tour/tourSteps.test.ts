import { describe, expect, it } from 'vitest';
import {
  isTourPending,
  nextChapterIndex,
  nextStepIndex,
  previousStepIndex,
  TOUR_CHAPTERS,
  TOUR_STEPS,
  tourProgress,
} from './tourSteps';

describe('the tour steps', () => {
  // id, chapter, anchor, phase, tab, settings group, placement, extras
  const table = [
    ['welcome', 'welcome', undefined, 'none', 'anonymize', undefined, undefined, {}],
    ['sources', 'add', 'paste-area', 'none', 'anonymize', undefined, 'right', {}],
    ['projects', 'add', 'project-switcher', 'document', 'anonymize', undefined, 'bottom', {}],
    ['detect', 'detect', 'detect-button', 'document', 'anonymize', undefined, 'bottom', { action: 'runDetection' }],
    ['highlights', 'review', 'document-body', 'detected', 'anonymize', undefined, 'right', {}],
    ['sidePanel', 'review', 'review-panel', 'detected', 'anonymize', undefined, 'left', {}],
    ['accept', 'review', 'toolbar-accept', 'detected', 'anonymize', undefined, 'bottom', {}],
    ['types', 'review', 'toolbar-types', 'detected', 'anonymize', undefined, 'bottom', {}],
    ['sensitivity', 'review', 'toolbar-sensitivity', 'detected', 'anonymize', undefined, 'bottom', {}],
    ['profiles', 'review', 'toolbar-profile', 'detected', 'anonymize', undefined, 'bottom', {}],
    ['anonymize', 'anonymize', 'anonymize-bar', 'detected', 'anonymize', undefined, 'bottom', { action: 'anonymize' }],
    ['mapping', 'anonymize', 'mapping-panel', 'anonymized', 'anonymize', undefined, 'left', {}],
    ['export', 'anonymize', 'export-actions', 'anonymized', 'anonymize', undefined, 'bottom', { wide: true, illustration: 'anonymize' }],
    ['handoff', 'roundtrip', 'tab-deanonymize', 'anonymized', 'deanonymize', undefined, 'bottom', {}],
    ['restore', 'roundtrip', 'deanon-input', 'anonymized', 'deanonymize', undefined, 'top', { wide: true, illustration: 'restore' }],
    ['depth', 'more', 'settings-depth', 'anonymized', 'settings', 'detection', 'bottom', {}],
    ['rules', 'more', 'settings-rules', 'anonymized', 'settings', 'detection', 'top', {}],
    ['finish', 'finish', undefined, 'anonymized', 'anonymize', undefined, undefined, {}],
  ] as const;

  it('are the eighteen steps in order', () => {
    expect(TOUR_STEPS.map((step) => step.id)).toEqual(table.map(([id]) => id));
  });

  it.each(table.map((row, index) => [index + 1, ...row] as const))(
    'step %i %s: chapter, anchor, phase, tab, settings group, placement and extras',
    (number, id, chapter, anchor, phase, tab, settingsGroup, placement, extras) => {
      const step = TOUR_STEPS[number - 1];
      expect(step).toEqual({
        id,
        chapter,
        phase,
        tab,
        ...(anchor && { anchor }),
        ...(settingsGroup && { settingsGroup }),
        ...(placement && { placement }),
        ...extras,
      });
    },
  );

  it('name the chapters in the order of their first step', () => {
    expect(TOUR_CHAPTERS).toEqual(['welcome', 'add', 'detect', 'review', 'anonymize', 'roundtrip', 'more', 'finish']);
  });
});

describe('moving through the steps', () => {
  it.each([
    // index, next, previous, next chapter, steps in its chapter
    [0, 1, null, 1, 1],
    [1, 2, 0, 3, 2],
    [3, 4, 2, 4, 1],
    [4, 5, 3, 10, 6],
    [9, 10, 8, 10, 6],
    [10, 11, 9, 13, 3],
    [12, 13, 11, 13, 3],
    [15, 16, 14, 17, 2],
    [16, 17, 15, 17, 2],
    [17, null, 16, null, 1],
  ])('step index %i: next %s, previous %s, next chapter %s, %i in its chapter', (index, next, previous, chapter, inChapter) => {
    expect(nextStepIndex(index)).toBe(next);
    expect(previousStepIndex(index)).toBe(previous);
    expect(nextChapterIndex(index)).toBe(chapter);
    expect(tourProgress(index)).toEqual({ overall: index + 1, overallTotal: 18, stepsInChapter: inChapter });
  });
});

describe('whether the tour is still pending', () => {
  it.each([
    [null, true],
    [undefined, true],
    ['', true],
    ['1', true],
    ['2 ', true],
    ['2', false],
  ])('marker %j: %s', (marker, pending) => {
    expect(isTourPending(marker)).toBe(pending);
  });
});
