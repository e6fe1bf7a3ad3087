import { describe, expect, it } from 'vitest';
import { MAX_FRAMES, parseStackFrames, sanitizeFrameFile } from './stackFrames';

const backendPage = { protocol: 'http:', host: '127.0.0.1:8123' };
const startPage = { protocol: 'velta:', host: 'localhost' };

describe('sanitizeFrameFile', () => {
  const cases = [
    { file: 'http://127.0.0.1:8123/assets/index-abc.js', page: backendPage, expected: 'assets/index-abc.js' },
    { file: 'http://127.0.0.1:8123/', page: backendPage, expected: '<unknown>' },
    { file: 'http://127.0.0.1:9999/assets/index.js', page: backendPage, expected: '<external>' },
    { file: 'https://127.0.0.1:8123/assets/index.js', page: backendPage, expected: '<external>' },
    { file: 'velta://localhost/assets/index.js', page: startPage, expected: 'assets/index.js' },
    { file: 'blob:http://127.0.0.1:8123/0b1d', page: backendPage, expected: '<external>' },
    { file: '//assets/x.js', page: backendPage, expected: 'assets/x.js' },
    { file: '///', page: backendPage, expected: '<unknown>' },
    { file: 'weird://thing', page: backendPage, expected: '<external>' },
    { file: 'native', page: backendPage, expected: 'native' },
    { file: 'x'.repeat(64), page: backendPage, expected: 'x'.repeat(64) },
    { file: 'x'.repeat(65), page: backendPage, expected: '<external>' },
  ];
  it.each(cases)('$file on $page.host gives $expected', ({ file, page, expected }) => {
    expect(sanitizeFrameFile(file, page)).toBe(expected);
  });
});

describe('parseStackFrames', () => {
  it('reads both stack forms and skips lines of neither', () => {
    const stack = [
      'TypeError: x is undefined',
      '    at render (http://127.0.0.1:8123/assets/index-abc.js:12:34)',
      '    at http://127.0.0.1:8123/assets/react-dom.js:99:1',
      '    at Array.map (<anonymous>)',
      '    at async  loadAll (http://127.0.0.1:8123/assets/api.js:5:6)',
      'commitRoot@http://127.0.0.1:8123/assets/react-dom.js:7:8',
      '@http://127.0.0.1:8123/assets/index-abc.js:1:2',
      '[native code]',
      'helper@/assets/x.js:notanumber:3',
      'frame@https://cdn.example/lib.js:1:1',
    ].join('\n');
    expect(parseStackFrames(stack, backendPage)).toEqual([
      { file: 'assets/index-abc.js', line: 12, function: 'render' },
      { file: 'assets/react-dom.js', line: 99, function: '<anonymous>' },
      { file: 'assets/api.js', line: 5, function: 'async  loadAll' },
      { file: 'assets/react-dom.js', line: 7, function: 'commitRoot' },
      { file: 'assets/index-abc.js', line: 1, function: '<anonymous>' },
      { file: 'assets/x.js', line: 0, function: 'helper' },
      { file: '<external>', line: 1, function: 'frame' },
    ]);
  });

  it('cuts long names and keeps at most 40 frames', () => {
    const long = 'f'.repeat(300);
    const stack = Array.from({ length: 100 }, (_, index) => `${long}@/${'d/'.repeat(150)}a.js:${index}:1`).join('\n');
    const frames = parseStackFrames(stack, backendPage);
    expect(frames).toHaveLength(MAX_FRAMES);
    expect(frames[0].function).toHaveLength(128);
    expect(frames[0].file).toHaveLength(256);
    expect(frames.at(-1)?.line).toBe(39);
  });

  it.each([undefined, ''])('gives no frames for the stack %j', (stack) => {
    expect(parseStackFrames(stack, backendPage)).toEqual([]);
  });
});
