import { describe, expect, it } from 'vitest';
import { detection } from '../test-support/detections';
import { buildSegments, detectionsInRange, splitLines } from './segments';

describe('splitLines', () => {
  it.each([
    ['a\nbc', [{ text: 'a', start: 0, end: 1, index: 0 }, { text: 'bc', start: 2, end: 4, index: 1 }]],
    ['', [{ text: '', start: 0, end: 0, index: 0 }]],
    ['ab\n', [{ text: 'ab', start: 0, end: 2, index: 0 }, { text: '', start: 3, end: 3, index: 1 }]],
    ['\n\n', [{ text: '', start: 0, end: 0, index: 0 }, { text: '', start: 1, end: 1, index: 1 }, { text: '', start: 2, end: 2, index: 2 }]],
  ])('%j', (text, lines) => {
    expect(splitLines(text)).toEqual(lines);
  });
});

describe('detectionsInRange', () => {
  it('keeps the detections that reach into the line, not those that only touch it', () => {
    const line = { text: 'hello', start: 10, end: 15, index: 1 };
    const inside = detection({ start: 11, end: 13 });
    const across = detection({ start: 5, end: 11 });
    const before = detection({ start: 5, end: 10 });
    const after = detection({ start: 15, end: 18 });
    expect(detectionsInRange(line, [inside, across, before, after])).toEqual([inside, across]);
  });
});

/** Segments as compact tuples: type, text, start, end, and the detection's id. */
const shape = (lineText: string, lineStart: number, detections: ReturnType<typeof detection>[]) =>
  buildSegments(lineText, lineStart, detections).map((s) => [s.type, s.text, s.start, s.end, s.detection?.id ?? null]);

describe('buildSegments', () => {
  const line = 'Call Ana Lima now';
  const cases = [
    { name: 'no detections', detections: [], expected: [['text', line, 100, 117, null]] },
    {
      name: 'one detection in the middle',
      detections: [detection({ id: 'a', start: 105, end: 113 })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana Lima', 105, 113, 'a'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'detections given out of order',
      detections: [detection({ id: 'b', start: 109, end: 113 }), detection({ id: 'a', start: 105, end: 108 })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana', 105, 108, 'a'], ['text', ' ', 108, 109, null], ['detection', 'Lima', 109, 113, 'b'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'an overlapping later detection, shortened',
      detections: [detection({ id: 'a', start: 105, end: 110 }), detection({ id: 'b', start: 108, end: 113 })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana L', 105, 110, 'a'], ['detection', 'ima', 110, 113, 'b'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'a detection covered entirely, dropped',
      detections: [detection({ id: 'a', start: 105, end: 113 }), detection({ id: 'b', start: 106, end: 108 })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana Lima', 105, 113, 'a'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'equal starts, kept in given order',
      detections: [detection({ id: 'first', start: 105, end: 108 }), detection({ id: 'second', start: 105, end: 113 })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana', 105, 108, 'first'], ['detection', ' Lima', 108, 113, 'second'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'detections reaching over both ends of the line',
      detections: [detection({ id: 'a', start: 90, end: 104 }), detection({ id: 'b', start: 114, end: 130 })],
      expected: [['detection', 'Call', 100, 104, 'a'], ['text', ' Ana Lima ', 104, 114, null], ['detection', 'now', 114, 117, 'b']],
    },
    {
      name: 'a finding inside a rejected one: drawn, the rejected one keeps both sides',
      detections: [detection({ id: 'rejected', start: 100, end: 117, status: 'rejected' }), detection({ id: 'marked', start: 105, end: 113, status: 'confirmed' })],
      expected: [['detection', 'Call ', 100, 105, 'rejected'], ['detection', 'Ana Lima', 105, 113, 'marked'], ['detection', ' now', 113, 117, 'rejected']],
    },
    {
      name: 'a rejected finding overlapping a later pending one gives way',
      detections: [detection({ id: 'rejected', start: 100, end: 108, status: 'rejected' }), detection({ id: 'pending', start: 105, end: 113 })],
      expected: [['detection', 'Call ', 100, 105, 'rejected'], ['detection', 'Ana Lima', 105, 113, 'pending'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'two rejected findings keep the start order between them',
      detections: [detection({ id: 'a', start: 105, end: 110, status: 'rejected' }), detection({ id: 'b', start: 108, end: 113, status: 'rejected' })],
      expected: [['text', 'Call ', 100, 105, null], ['detection', 'Ana L', 105, 110, 'a'], ['detection', 'ima', 110, 113, 'b'], ['text', ' now', 113, 117, null]],
    },
    {
      name: 'a zero-length and an outside detection, skipped',
      detections: [detection({ id: 'a', start: 105, end: 105 }), detection({ id: 'b', start: 200, end: 210 })],
      expected: [['text', line, 100, 117, null]],
    },
  ];
  it.each(cases)('$name', ({ detections, expected }) => {
    expect(shape(line, 100, detections)).toEqual(expected);
  });

  it('leaves the given list unsorted', () => {
    const given = [detection({ id: 'b', start: 109, end: 113 }), detection({ id: 'a', start: 105, end: 108 })];
    buildSegments(line, 100, given);
    expect(given.map((d) => d.id)).toEqual(['b', 'a']);
  });
});
