// The file name the backend gives text that was pasted rather than opened.
export const PASTED_TEXT_FILENAME = 'pasted-text.txt';

/** The file name, or null for pasted text (which the page names in its own language). */
export function ownFileName(filename: string | null | undefined): string | null {
  return filename && filename !== PASTED_TEXT_FILENAME ? filename : null;
}
