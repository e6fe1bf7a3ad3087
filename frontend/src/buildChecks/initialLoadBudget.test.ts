import { describe, expect, it } from 'vitest';
import { initialLoadFiles, measureInitialLoad, type BundleFile } from './initialLoadBudget';

const chunk = (fileName: string, fields: Partial<BundleFile> = {}): BundleFile => ({
  type: 'chunk',
  fileName,
  code: `export const name = ${JSON.stringify(fileName)};`,
  imports: [],
  ...fields,
});
const asset = (fileName: string, source: string): BundleFile => ({ type: 'asset', fileName, source });

const bundle = (...files: BundleFile[]) => Object.fromEntries(files.map((file) => [file.fileName, file]));

describe('initialLoadFiles', () => {
  it('follows static imports from the entry, with their stylesheets, and leaves lazy views out', () => {
    const files = bundle(
      chunk('index.js', { isEntry: true, imports: ['react.js', 'api.js'], viteMetadata: { importedCss: new Set(['index.css']) } }),
      chunk('react.js'),
      chunk('api.js', { imports: ['react.js', 'index.js'] }),
      chunk('SettingsTab.js', { imports: ['react.js', 'settings-only.js'], viteMetadata: { importedCss: new Set(['SettingsTab.css']) } }),
      chunk('settings-only.js'),
      asset('index.css', 'body{}'),
      asset('SettingsTab.css', '.x{}'),
      asset('tour.png', 'png'),
    );
    expect(initialLoadFiles(files)).toEqual(['api.js', 'index.css', 'index.js', 'react.js']);
  });

  it('weighs the files raw and compressed', () => {
    const report = measureInitialLoad(bundle(chunk('index.js', { isEntry: true, code: 'a'.repeat(10_000) })));
    expect(report.rawBytes).toBe(10_000);
    expect(report.brotliBytes).toBeGreaterThan(0);
    expect(report.brotliBytes).toBeLessThan(100);
    expect(report.gzipBytes).toBeLessThan(100);
  });
});
