import { describe, expect, it } from 'vitest';
import { splitLines } from '../detection/segments';
import { detection } from '../test-support/detections';
import { blockSlices, detectionsPerLine, reuseUnchangedLists, sortByStart } from './documentLines';
import { LINE_BLOCK_SIZE, visibleKeysPerBlock } from './LineBlock';
import { nextVisibleSet } from './useVisibleParagraphs';

const ids = (lists: readonly (readonly { id: string }[])[]) => lists.map((list) => list.map((item) => item.id));

describe('detectionsPerLine', () => {
  const lines = splitLines('ab\ncd\n\nef');

  it.each([
    { name: 'one per line', detections: [detection({ id: 'a', start: 0, end: 1 }), detection({ id: 'e', start: 7, end: 8 })], lists: [['a'], [], [], ['e']] },
    { name: 'across a line break, also through an empty line', detections: [detection({ id: 'x', start: 1, end: 8 })], lists: [['x'], ['x'], ['x'], ['x']] },
    { name: 'ending at a line end does not reach the next line', detections: [detection({ id: 'b', start: 0, end: 2 })], lists: [['b'], [], [], []] },
    { name: 'sorted by start, equal starts in list order', detections: [detection({ id: 'late', start: 4, end: 5 }), detection({ id: 'one', start: 3, end: 4 }), detection({ id: 'two', start: 3, end: 5 })], lists: [[], ['one', 'two', 'late'], [], []] },
  ])('$name', ({ detections, lists }) => {
    expect(ids(detectionsPerLine(lines, sortByStart(detections)))).toEqual(lists);
  });

  it('keeps the lists of untouched lines when one detection changes', () => {
    const first = [detection({ id: 'a', start: 0, end: 1 }), detection({ id: 'c', start: 3, end: 4 })];
    const before = detectionsPerLine(lines, first);
    const changed = [first[0], { ...first[1], status: 'confirmed' as const }];
    const after = reuseUnchangedLists(before, detectionsPerLine(lines, changed));
    expect(after.map((list, index) => list === before[index])).toEqual([true, false, true, true]);
  });
});

describe('blockSlices', () => {
  it('cuts the lists into blocks and keeps the blocks whose lists did not change', () => {
    const [a, b, c] = [[detection({ id: 'a', start: 0, end: 1 })], [], [detection({ id: 'c', start: 4, end: 5 })]];
    const before = blockSlices([a, b, c, b, b], 2, null);
    expect(before.map((block) => block.length)).toEqual([2, 2, 1]);
    const after = blockSlices([a, b, [...c], b, b], 2, before);
    expect(after.map((block, index) => block === before[index])).toEqual([true, false, true]);
  });
});

describe('nextVisibleSet', () => {
  const entry = (index: string, isIntersecting: boolean) => {
    const target = document.createElement('p');
    target.setAttribute('data-paragraph-index', index);
    return { target, isIntersecting };
  };

  it.each([
    { name: 'adds an intersecting line', held: [1], entries: [entry('2', true)], visible: [1, 2], same: false },
    { name: 'removes a line that left', held: [1, 2], entries: [entry('1', false)], visible: [2], same: false },
    { name: 'keeps the same set when nothing changed', held: [1], entries: [entry('1', true), entry('3', false)], visible: [1], same: true },
    { name: 'skips an index that is not a number', held: [], entries: [entry('x', true), entry('', true)], visible: [], same: true },
  ])('$name', ({ held, entries, visible, same }) => {
    const current = new Set(held);
    const next = nextVisibleSet(current, entries);
    expect([[...next].sort(), next === current]).toEqual([visible, same]);
  });
});

describe('visibleKeysPerBlock', () => {
  const size = LINE_BLOCK_SIZE;

  it.each([
    { name: 'no visible line', visible: [], lineCount: size * 2, keys: ['', ''] },
    { name: 'lines sorted within their block', visible: [size + 1, 2, 1], lineCount: size * 2, keys: ['1,2', `${size + 1}`] },
    { name: 'a partial last block', visible: [size], lineCount: size + 1, keys: ['', `${size}`] },
    { name: 'indexes beyond the text are ignored', visible: [size * 5], lineCount: 3, keys: [''] },
  ])('$name', ({ visible, lineCount, keys }) => {
    expect(visibleKeysPerBlock(new Set(visible), lineCount)).toEqual(keys);
  });
});
