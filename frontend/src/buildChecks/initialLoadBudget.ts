// A build step that weighs what the page must fetch before it can render
// anything (the entry chunk, every chunk it imports statically, and their
// stylesheets) and fails the build when that exceeds the budget. Lazily
// loaded views are reached only through dynamic imports and stay out of it.
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import type { Plugin, ResolvedConfig } from 'vite';

/** The budget for the compressed initial load (Brotli, as the host stores its assets). */
export const INITIAL_LOAD_BUDGET_BYTES = 200 * 1024;

/** The parts of an output chunk or asset this step reads. */
export interface BundleFile {
  type: 'chunk' | 'asset';
  fileName: string;
  isEntry?: boolean;
  imports?: string[];
  code?: string;
  source?: string | Uint8Array;
  viteMetadata?: { importedCss?: Set<string> };
}

export interface InitialLoadReport {
  files: string[];
  rawBytes: number;
  brotliBytes: number;
  gzipBytes: number;
}

/** The entry chunks, the chunks they import statically (transitively), and the stylesheets of all of them. */
export function initialLoadFiles(bundle: Record<string, BundleFile>): string[] {
  const chunks = new Set<string>();
  const stylesheets = new Set<string>();
  const visit = (fileName: string) => {
    const file = bundle[fileName];
    if (!file || file.type !== 'chunk' || chunks.has(fileName)) return;
    chunks.add(fileName);
    for (const css of file.viteMetadata?.importedCss ?? []) stylesheets.add(css);
    for (const imported of file.imports ?? []) visit(imported);
  };
  for (const file of Object.values(bundle)) if (file.type === 'chunk' && file.isEntry) visit(file.fileName);
  return [...chunks, ...stylesheets].sort();
}

function contentOf(file: BundleFile): Uint8Array {
  const text = file.type === 'chunk' ? file.code ?? '' : file.source ?? '';
  return typeof text === 'string' ? new TextEncoder().encode(text) : text;
}

export function measureInitialLoad(bundle: Record<string, BundleFile>): InitialLoadReport {
  const files = initialLoadFiles(bundle);
  const report: InitialLoadReport = { files, rawBytes: 0, brotliBytes: 0, gzipBytes: 0 };
  for (const fileName of files) {
    const file = bundle[fileName];
    if (!file) continue;
    const content = contentOf(file);
    report.rawBytes += content.byteLength;
    report.brotliBytes += brotliCompressSync(content, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).byteLength;
    report.gzipBytes += gzipSync(content, { level: 9 }).byteLength;
  }
  return report;
}

const kib = (bytes: number) => `${(bytes / 1024).toFixed(1)} KiB`;

export function describeInitialLoad(report: InitialLoadReport, budgetBytes: number): string {
  return (
    `initial load: ${report.files.length} files, ${kib(report.rawBytes)} raw, ` +
    `${kib(report.brotliBytes)} brotli, ${kib(report.gzipBytes)} gzip (budget ${kib(budgetBytes)} brotli)`
  );
}

export function initialLoadBudget(budgetBytes: number = INITIAL_LOAD_BUDGET_BYTES): Plugin {
  let config: ResolvedConfig | null = null;
  return {
    name: 'veskor-initial-load-budget',
    apply: 'build',
    // After the stylesheet step has put the CSS into the bundle.
    enforce: 'post',
    configResolved(resolved) {
      config = resolved;
    },
    generateBundle(_options, bundle) {
      const report = measureInitialLoad(bundle as unknown as Record<string, BundleFile>);
      const summary = describeInitialLoad(report, budgetBytes);
      if (report.brotliBytes > budgetBytes) {
        this.error(`${summary}: over budget by ${kib(report.brotliBytes - budgetBytes)}\n  ${report.files.join('\n  ')}`);
      }
      config?.logger.info(summary);
    },
  };
}
