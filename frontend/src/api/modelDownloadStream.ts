// Reading the model download's event stream: blocks separated by blank lines,
// each with an optional "event:" line and "data:" lines holding JSON.
import { backendAuthHeaders } from '../platform/backendIdentity';
import { getApiBase } from './request';

export interface DownloadBlock {
  event: string;
  data: unknown;
}

/**
 * Parses complete blocks. The event name is "message" unless an "event:" line
 * names one; the last "data:" line wins; blocks without data or whose data is
 * not JSON are skipped.
 */
export function parseDownloadBlocks(text: string): DownloadBlock[] {
  const blocks: DownloadBlock[] = [];
  for (const raw of text.split('\n\n')) {
    const block = raw.trim();
    if (!block) continue;
    let event = 'message';
    let data = '';
    for (const line of block.split('\n')) {
      if (line.startsWith('event:')) event = line.slice('event:'.length).trim();
      else if (line.startsWith('data:')) data = line.slice('data:'.length).trim();
    }
    if (!data) continue;
    try {
      blocks.push({ event, data: JSON.parse(data) as unknown });
    } catch {
      // A block that is not JSON is skipped.
    }
  }
  return blocks;
}

/**
 * Feeds decoded pieces of the stream and answers the blocks they complete.
 * CR LF becomes LF; text after the last blank line waits for the next piece,
 * so a last block never closed by a blank line is never handled.
 */
export class DownloadStreamBuffer {
  private buffer = '';

  push(piece: string): DownloadBlock[] {
    this.buffer = (this.buffer + piece).replace(/\r\n/g, '\n');
    const cut = this.buffer.lastIndexOf('\n\n');
    if (cut < 0) return [];
    const front = this.buffer.slice(0, cut + 2);
    this.buffer = this.buffer.slice(cut + 2);
    return parseDownloadBlocks(front);
  }
}

/** Starts the download of the missing models; the answer's body is the event stream. */
export function requestModelDownload(signal: AbortSignal): Promise<Response> {
  return fetch(`${getApiBase()}/api/models/download`, {
    method: 'POST',
    signal,
    headers: { ...backendAuthHeaders(), Accept: 'text/event-stream' },
  });
}
