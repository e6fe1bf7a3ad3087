import { describe, expect, it } from 'vitest';
import { parseSseBlocks, SseBuffer } from './sseParser';

describe('parseSseBlocks', () => {
  it.each([
    { name: 'a named event', text: 'event: complete\ndata: {"a":1}\n\n', blocks: [{ event: 'complete', data: '{"a":1}' }] },
    { name: 'an unnamed event as "message"', text: 'data: x\n\n', blocks: [{ event: 'message', data: 'x' }] },
    { name: 'two data lines joined by LF', text: 'data: one\ndata:  two\n\n', blocks: [{ event: 'message', data: 'one\ntwo' }] },
    { name: 'data without a space after the colon', text: 'data:x\n\n', blocks: [{ event: 'message', data: 'x' }] },
    { name: 'a block with only an event line dropped', text: 'event: ping\n\ndata: y\n\n', blocks: [{ event: 'message', data: 'y' }] },
    {
      name: 'comments, id and retry ignored',
      text: ': keep-alive\nid: 7\nretry: 100\nevent: a\ndata: z\n\n',
      blocks: [{ event: 'a', data: 'z' }],
    },
    { name: 'empty blocks skipped', text: '\n\n\n\ndata: q\n\n\n\n', blocks: [{ event: 'message', data: 'q' }] },
    {
      name: 'the event name trimmed',
      text: 'event:   stage_start  \ndata: 1\n\nevent: b\ndata: 2\n\n',
      blocks: [
        { event: 'stage_start', data: '1' },
        { event: 'b', data: '2' },
      ],
    },
  ])('reads $name', ({ text, blocks }) => {
    expect(parseSseBlocks(text)).toEqual(blocks);
  });
});

describe('SseBuffer', () => {
  it.each([
    { name: 'a whole block in one piece', pieces: ['data: a\n\n'], data: ['a'] },
    { name: 'a block split inside its data', pieces: ['data: {"x"', ':1}\n', '\n'], data: ['{"x":1}'] },
    { name: 'two blocks in one piece', pieces: ['data: a\n\ndata: b\n\n'], data: ['a', 'b'] },
    { name: 'CR LF line ends', pieces: ['event: e\r\ndata: a\r\n\r\ndata: b\r\n\r\n'], data: ['a', 'b'] },
    { name: 'a CR LF pair split between pieces', pieces: ['data: a\r\n\r', '\ndata: b\r', '\n\r\n'], data: ['a', 'b'] },
    { name: 'a last block never closed by a blank line', pieces: ['data: a\n\ndata: b\n'], data: ['a'] },
    { name: 'a piece without a blank line', pieces: ['data: a\n'], data: [] },
  ])('yields the blocks of $name', ({ pieces, data }) => {
    const buffer = new SseBuffer();
    const blocks = pieces.flatMap((piece) => buffer.push(piece));
    expect(blocks.map((block) => block.data)).toEqual(data);
  });

  it('yields each block once, when its blank line arrives', () => {
    const buffer = new SseBuffer();
    expect(buffer.push('event: a\ndata: 1\n')).toEqual([]);
    expect(buffer.push('\nevent: b\ndata: 2')).toEqual([{ event: 'a', data: '1' }]);
    expect(buffer.push('\n\n')).toEqual([{ event: 'b', data: '2' }]);
  });
});
