import { readdirSync, readFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { render, screen } from '@testing-library/react';
import { afterAll, describe, expect, it } from 'vitest';
import { i18n } from '../i18n/i18n';
import de from '../i18n/locales/de.json';
import en from '../i18n/locales/en.json';
import type { DocumentWarning } from '../api/records';
import { documentWarningText } from '../lib/warningText';
import { DocumentWarningsBanner } from './ReviewBanners';

const backendSources = resolve(import.meta.dirname, '../../../backend/src');

function cppFiles(folder: string): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) return cppFiles(path);
    return /\.(cpp|hpp)$/.test(entry.name) ? [path] : [];
  });
}

// A warning built with its code written out: `warnings.push_back({"CODE", ...` or `ExtractionWarning{"CODE", ...`.
const WARNING_CODE = /(?:warnings\.push_back\(\s*\{|ExtractionWarning\s*\{)\s*"([A-Z][A-Z0-9_]+)"/g;

function emittedCodes(): string[] {
  const codes = cppFiles(backendSources).flatMap((file) => [...readFileSync(file, 'utf8').matchAll(WARNING_CODE)].map((m) => m[1]));
  return [...new Set(codes)].sort();
}

function hasText(resources: { warnings: Record<string, string> }, code: string): boolean {
  const texts = resources.warnings;
  return code in texts || (`${code}_one` in texts && `${code}_other` in texts);
}

afterAll(async () => {
  await i18n.changeLanguage('en');
});

describe('warning codes the backend emits', () => {
  const codes = emittedCodes();

  it('are found in the backend sources', () => {
    expect(codes).toEqual(expect.arrayContaining(['SCANNED_PAGES', 'EMAIL_PARTS_LIMIT']));
  });

  it.each([
    ['en', en],
    ['de', de],
  ])('each have a text in %s', (_language, resources) => {
    expect(codes.filter((code) => !hasText(resources, code))).toEqual([]);
  });
});

describe('documentWarningText', () => {
  const cases: { language: string; warning: DocumentWarning; text: string }[] = [
    {
      language: 'en',
      warning: { code: 'SCANNED_PAGES', message: 'backend', params: { count: '1', total: '1200' } },
      text: '1 of 1,200 pages has no text layer and was not read.',
    },
    {
      language: 'de',
      warning: { code: 'SCANNED_PAGES', message: 'backend', params: { count: '3', total: '1200' } },
      text: '3 von 1.200 Seiten haben keine Textebene und wurden nicht gelesen.',
    },
    {
      language: 'de',
      warning: { code: 'SPREADSHEET_TRUNCATED', message: 'backend', params: { max_cells: '500000' } },
      text: 'Die Tabelle hat mehr Zellen, als verarbeitet werden können (höchstens 500.000); der Rest wurde ausgelassen.',
    },
    {
      language: 'de',
      warning: { code: 'EMAIL_ATTACHMENT_UNSUPPORTED', message: 'backend', params: { names: 'a.zip, 2024.bin' } },
      text: 'Nicht unterstützte Anhänge wurden nicht gelesen: a.zip, 2024.bin. Sie werden in der anonymisierten E-Mail durch eine Platzhalterdatei ersetzt.',
    },
    {
      language: 'de',
      warning: { code: 'SOMETHING_NEW', message: 'A sentence from the backend.', params: {} },
      text: 'A sentence from the backend.',
    },
  ];

  it.each(cases)('$language: $warning.code', async ({ language, warning, text }) => {
    await i18n.changeLanguage(language);
    expect(documentWarningText(i18n.t, warning)).toBe(text);
  });

  it('is what the banner shows', async () => {
    await i18n.changeLanguage('de');
    render(<DocumentWarningsBanner warnings={[{ code: 'PDF_TEXT_QUALITY_LOW', message: 'The text of this PDF may be incomplete.' }]} extractionMethod={null} />);
    expect(screen.getByText(/^Der Text dieses PDFs/)).toBeTruthy();
  });
});
