/// <reference types="vitest/config" />
import { readdirSync, readFileSync } from 'node:fs';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { entryChunkGroups } from './chunkGroups.ts';
import { initialLoadBudget } from './src/buildChecks/initialLoadBudget.ts';

// A test file that replaces or reloads modules must not share them with other
// files, nor may one that sees a lazily loaded view load for the first time.
const replacesModules = /\bvi\.(mock|doMock|resetModules)\(/;
const loadsLazyViewsFirst = ['src/shell/App.test.tsx'];
const testFiles = { shared: [] as string[], isolated: [] as string[] };
for (const file of readdirSync('src', { recursive: true, encoding: 'utf8' })) {
  if (!/\.test\.tsx?$/.test(file)) continue;
  const path = `src/${file}`;
  const ownModules = loadsLazyViewsFirst.includes(path) || replacesModules.test(readFileSync(path, 'utf8'));
  (ownModules ? testFiles.isolated : testFiles.shared).push(path);
}

// The host embeds dist/ as-is and serves it under a content security policy
// that admits no inline script: every script must be a module file under
// /assets/, so the preload polyfill (which would otherwise be emitted into the
// entry) stays off and the preload hints remain plain <link> elements.
export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), initialLoadBudget()],
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: { codeSplitting: { includeDependenciesRecursively: false, groups: entryChunkGroups } },
    },
  },
  test: {
    environment: 'jsdom',
    setupFiles: ['src/test-support/setup.ts'],
    // Tests that load the whole shell afresh take a while on a busy or small machine.
    testTimeout: 30_000,
    clearMocks: true,
    restoreMocks: true,
    unstubGlobals: true,
    css: false,
    projects: [
      // Files that share their worker's modules and page with the files run
      // before them: no module set-up and page per file.
      {
        extends: true,
        test: {
          name: 'shared',
          include: testFiles.shared,
          isolate: false,
          setupFiles: ['src/test-support/sharedPage.ts'],
        },
      },
      // Files that replace modules or load them afresh get modules of their own.
      { extends: true, test: { name: 'isolated', include: testFiles.isolated } },
    ],
  },
});
