import { describe, expect, it } from 'vitest';
import { DownloadStreamBuffer, parseDownloadBlocks } from './modelDownloadStream';

describe('parseDownloadBlocks', () => {
  it.each([
    { name: 'named event', text: 'event: model_progress\ndata: {"a":1}\n\n', blocks: [{ event: 'model_progress', data: { a: 1 } }] },
    { name: 'default name', text: 'data: {"a":1}\n\n', blocks: [{ event: 'message', data: { a: 1 } }] },
    { name: 'last data line wins', text: 'event: x\ndata: {"a":1}\ndata: {"a":2}\n\n', blocks: [{ event: 'x', data: { a: 2 } }] },
    { name: 'no data', text: 'event: x\n\n', blocks: [] },
    { name: 'not JSON', text: 'event: x\ndata: {oops\n\nevent: y\ndata: 3\n\n', blocks: [{ event: 'y', data: 3 }] },
    { name: 'blank blocks', text: '\n\n\n\n  \n\n', blocks: [] },
  ])('$name', ({ text, blocks }) => {
    expect(parseDownloadBlocks(text)).toEqual(blocks);
  });
});

describe('DownloadStreamBuffer', () => {
  it('joins pieces, turns CR LF into LF and never handles an unclosed last block', () => {
    const buffer = new DownloadStreamBuffer();
    expect(buffer.push('event: complete\r\nda')).toEqual([]);
    expect(buffer.push('ta: {"failed":0}\r\n\r\nevent: model_error\r\ndata: {"model_name":"x"}')).toEqual([
      { event: 'complete', data: { failed: 0 } },
    ]);
    expect(buffer.push('\r\n')).toEqual([]);
    expect(buffer.push('\r\n')).toEqual([{ event: 'model_error', data: { model_name: 'x' } }]);
  });
});
