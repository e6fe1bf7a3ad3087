// The committed illustrations are what scripts/tour_illustrations.sh makes
// from the current sample letter: source.json holds the SHA-256 of each text
// the script drew, and each PNG has the size and pixel format of its kind.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { demoForLanguage } from '../tour/demoWorld';
import { illustrationTexts } from '../tour/illustrationTexts';

const folder = join(dirname(fileURLToPath(import.meta.url)), 'illustrations');
const LANGUAGES = ['de', 'en'] as const;
const STATES = ['original', 'anonymized', 'restored'] as const;
const SIZES = [
  ['', 1489, 2105],
  ['-card', 596, 842],
] as const;

/** Width, height, bit depth and colour type from a PNG's header chunk. */
function pngHeader(bytes: Buffer) {
  expect(bytes.subarray(0, 8).toString('hex')).toBe('89504e470d0a1a0a');
  expect(bytes.subarray(12, 16).toString('latin1')).toBe('IHDR');
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), bitDepth: bytes[24], colourType: bytes[25] };
}

describe('the tour illustrations', () => {
  const recorded = JSON.parse(readFileSync(join(folder, 'source.json'), 'utf8')) as Record<string, Record<string, string>>;

  it.each(LANGUAGES.flatMap((language) => STATES.map((state) => [language, state] as const)))(
    '%s %s was drawn from the current sample letter',
    (language, state) => {
      const text = illustrationTexts(demoForLanguage(language))[state];
      expect(recorded[language][state]).toBe(createHash('sha256').update(text, 'utf8').digest('hex'));
    },
  );

  it.each(LANGUAGES.flatMap((language) => STATES.flatMap((state) => SIZES.map(([suffix, width, height]) => [`${language}-${state}${suffix}.png`, width, height] as const))))(
    '%s is a %i x %i 24-bit RGB picture',
    (file, width, height) => {
      expect(pngHeader(readFileSync(join(folder, file)))).toEqual({ width, height, bitDepth: 8, colourType: 2 });
    },
  );
});
