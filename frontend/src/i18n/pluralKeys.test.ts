// Texts with a count come in a singular and a plural form in every language,
// so no one reads "1 detections".
import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { i18n } from './i18n';
import de from './locales/de.json';
import en from './locales/en.json';

const languages = { en, de } as Record<string, Record<string, unknown>>;
const PLURAL_SUFFIX = /_(zero|one|two|few|many|other)$/;
const sourceRoot = resolve(import.meta.dirname, '..');

function texts(tree: Record<string, unknown>, prefix = ''): Map<string, string> {
  const found = new Map<string, string>();
  for (const [name, value] of Object.entries(tree)) {
    const key = prefix ? `${prefix}.${name}` : name;
    if (typeof value === 'string') found.set(key, value);
    else for (const [child, text] of texts(value as Record<string, unknown>, key)) found.set(child, text);
  }
  return found;
}

function sourceFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return entry.name === 'test-support' ? [] : sourceFiles(path);
    return /\.(ts|tsx)$/.test(entry.name) && !/\.test\.(ts|tsx)$/.test(entry.name) ? [path] : [];
  });
}

// `t('some.key', { ..., count ... })` with a literal key.
const COUNTED_CALL = /\bt\(\s*(['"])([^'"$`]+)\1\s*,\s*\{([^{}]*)\}/g;

function keysCalledWithCount(code: string): string[] {
  return [...code.matchAll(COUNTED_CALL)].filter((match) => /\bcount\b/.test(match[3])).map((match) => match[2]);
}

const hasPluralForms = (resources: Map<string, string>, key: string) => resources.has(`${key}_one`) && resources.has(`${key}_other`);

afterAll(async () => {
  await i18n.changeLanguage('en');
});

describe('plural forms', () => {
  const resources = Object.entries(languages).map(([language, tree]) => [language, texts(tree)] as const);

  it.each(resources)('%s: every text with a count is a plural form with its partners', (_language, found) => {
    const counted = [...found].filter(([, text]) => /\{\{\s*count\b/.test(text)).map(([key]) => key);
    expect(counted.length).toBeGreaterThan(5);
    expect(counted.filter((key) => !PLURAL_SUFFIX.test(key))).toEqual([]);
    const bases = new Set(counted.map((key) => key.replace(PLURAL_SUFFIX, '')));
    expect([...bases].filter((base) => !hasPluralForms(found, base))).toEqual([]);
  });

  it.each(resources)('%s: every key the code calls with a count has both forms', (_language, found) => {
    const called = sourceFiles(sourceRoot).flatMap((file) => keysCalledWithCount(readFileSync(file, 'utf8')));
    expect(called.length).toBeGreaterThan(5);
    expect([...new Set(called)].filter((key) => !hasPluralForms(found, key))).toEqual([]);
  });

  it.each([
    ['en', 1, '1 detection reset to pending'],
    ['en', 3, '3 detections reset to pending'],
    ['de', 1, '1 Erkennung auf offen zurückgesetzt'],
    ['de', 3, '3 Erkennungen auf offen zurückgesetzt'],
  ])('%s: a count of %i reads "%s"', async (language, count, text) => {
    await i18n.changeLanguage(language);
    expect(i18n.t('toast.bulkReset', { count })).toBe(text);
  });

  it.each([
    ["t('toast.bulkReset', { count: 2 })", ['toast.bulkReset']],
    ["t('a.b', { names, count })", ['a.b']],
    ["t('a.b', { total })", []],
  ])('the scan reads %s as %j', (code, keys) => {
    expect(keysCalledWithCount(code)).toEqual(keys);
  });
});
