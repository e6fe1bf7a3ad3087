// Reading a server-sent event stream: blocks separated by blank lines, each
// with an optional event name and one or more data lines.

export interface SseBlock {
  event: string;
  data: string;
}

/** The blocks of a text made only of complete blocks; blocks without data are dropped. */
export function parseSseBlocks(text: string): SseBlock[] {
  const blocks: SseBlock[] = [];
  for (const rawBlock of text.split('\n\n')) {
    const block = rawBlock.trim();
    if (block === '') continue;
    let event = 'message';
    const dataLines: string[] = [];
    for (const line of block.split('\n')) {
      if (line.startsWith('event:')) event = line.slice('event:'.length).trim();
      else if (line.startsWith('data:')) dataLines.push(line.slice('data:'.length).trimStart());
    }
    if (dataLines.length > 0) blocks.push({ event, data: dataLines.join('\n') });
  }
  return blocks;
}

/**
 * Holds the part of the stream that does not yet end in a blank line; each
 * push answers the blocks that became complete.
 */
export class SseBuffer {
  private rest = '';

  push(piece: string): SseBlock[] {
    // Normalised together with the held rest, so a CR LF pair split between
    // two pieces still counts as one line end.
    this.rest = (this.rest + piece).replace(/\r\n/g, '\n');
    const cut = this.rest.lastIndexOf('\n\n');
    if (cut < 0) return [];
    const complete = this.rest.slice(0, cut + 2);
    this.rest = this.rest.slice(cut + 2);
    return parseSseBlocks(complete);
  }
}
