// Every translation key the code names must exist, so no text ever shows up
// as a bare key path. Keys built at run time from data are not covered here.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative, resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import en from './locales/en.json';

const sourceRoot = resolve(import.meta.dirname, '..');

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'test-support' ? [] : sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) && !/\.test\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

function texts(tree: Record<string, unknown>, prefix = ''): Set<string> {
  const keys = new Set<string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') keys.add(key);
    else for (const child of texts(value as Record<string, unknown>, key)) keys.add(child);
  }
  return keys;
}

const known = texts(en);
const groups = Object.keys(en);
// A call of the translate function with a literal key, or a literal that names a key of a known group.
const TRANSLATE_CALL = /\bt\(\s*(['"])([^'"$`]+)\1/g;
const KEY_LITERAL = new RegExp(`(['"])((?:${groups.join('|')})\\.[A-Za-z0-9_.]+)\\1`, 'g');

const exists = (key: string) => known.has(key) || (known.has(`${key}_one`) && known.has(`${key}_other`));

function keysNamedIn(code: string): string[] {
  return [...code.matchAll(TRANSLATE_CALL), ...code.matchAll(KEY_LITERAL)].map((match) => match[2]);
}

describe('translation keys named in the code', () => {
  const uses = sourceFiles(sourceRoot).flatMap((file) =>
    keysNamedIn(readFileSync(file, 'utf8')).map((key) => ({ key, file: relative(sourceRoot, file) })),
  );

  it('are found in the code at all', () => {
    expect(uses.length).toBeGreaterThan(20);
  });

  it('all exist in the resources', () => {
    expect(uses.filter(({ key }) => !exists(key)).map(({ key, file }) => `${file}: ${key}`)).toEqual([]);
  });

  it.each([
    ["t('startup.retry')", ['startup.retry']],
    ['i18n.t("update.downloading", { percent })', ['update.downloading']],
    ["const hints = { a: 'startup.failedHint' }", ['startup.failedHint']],
    ['t(`detection.stages.${key}`)', []],
    ["import x from './startup.ts'", []],
  ])('the scan reads %s as %j', (code, keys) => {
    expect([...new Set(keysNamedIn(code))]).toEqual(keys);
  });
});
