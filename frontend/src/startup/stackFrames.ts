// Turning an error's stack into content-free crash frames: file names of
// this page's own scripts, line numbers and function names, nothing else.
import type { CrashFrame } from '../api/records';

export const MAX_FRAMES = 40;
const MAX_FILE_LENGTH = 256;
const MAX_FUNCTION_LENGTH = 128;
const MAX_PLAIN_FILE_LENGTH = 64;

/** Where the page itself is loaded from; its scripts are named by path. */
export interface PageOrigin {
  protocol: string;
  host: string;
}

function withoutLeadingSlashes(path: string): string {
  const trimmed = path.replace(/^\/+/, '');
  return trimmed === '' ? '<unknown>' : trimmed;
}

/** The file of a frame as a report may carry it: a path on the page's origin, or a marker. */
export function sanitizeFrameFile(file: string, page: PageOrigin): string {
  let url: URL | null = null;
  try {
    url = new URL(file);
  } catch {
    url = null;
  }
  if (url) {
    return url.protocol === page.protocol && url.host === page.host ? withoutLeadingSlashes(url.pathname) : '<external>';
  }
  if (file.startsWith('/')) return withoutLeadingSlashes(file);
  if (file.includes('://')) return '<external>';
  return file.length <= MAX_PLAIN_FILE_LENGTH ? file : '<external>';
}

const AT_WITH_FUNCTION = /^at\s+(.*?)\s*\((.+)\)$/;
const AT_BARE = /^at\s+(.+)$/;
const AT_SIGN = /^(.*?)@(.+)$/;
const LOCATION = /^(.*):([^:]*):([^:]*)$/;

function frameFrom(functionName: string, location: string, page: PageOrigin): CrashFrame | null {
  const parts = LOCATION.exec(location.trim());
  if (!parts) return null;
  const line = Number.parseInt(parts[2], 10);
  const name = functionName.trim();
  return {
    file: sanitizeFrameFile(parts[1], page).slice(0, MAX_FILE_LENGTH),
    line: Number.isNaN(line) ? 0 : line,
    function: (name === '' ? '<anonymous>' : name).slice(0, MAX_FUNCTION_LENGTH),
  };
}

function parseLine(text: string, page: PageOrigin): CrashFrame | null {
  const line = text.trim();
  if (line.startsWith('at ')) {
    const withFunction = AT_WITH_FUNCTION.exec(line);
    if (withFunction) return frameFrom(withFunction[1], withFunction[2], page);
    const bare = AT_BARE.exec(line);
    return bare ? frameFrom('', bare[1], page) : null;
  }
  const atSign = AT_SIGN.exec(line);
  return atSign ? frameFrom(atSign[1], atSign[2], page) : null;
}

/** The first frames of a stack in either common stack format; lines of neither form are skipped. */
export function parseStackFrames(stack: string | undefined, page: PageOrigin): CrashFrame[] {
  if (!stack) return [];
  const frames: CrashFrame[] = [];
  for (const text of stack.split('\n')) {
    if (frames.length >= MAX_FRAMES) break;
    const frame = parseLine(text, page);
    if (frame) frames.push(frame);
  }
  return frames;
}
