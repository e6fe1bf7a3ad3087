// Lint of the web interface: the import zones that keep the layers apart,
// no import cycles, and no index.ts files.
//
// Layers, from the bottom:
//   shared   api, platform, components (the UI kit), stores, lib, hooks, i18n,
//            theme, detection (the finding types and their rules), profiles and
//            detectionRun (the page's one detection run), tour (the guided tour's
//            steps and demo world) - they import no feature;
//   features anonymization, batch, dataProtection, deanonymize, export, integrations, mapping, modelDownload, projects,
//            review, settings, tourOverlay, viewer - each imports shared code only, never another
//            feature;
//   pages    workspace, views - compose the features into the tabs;
//   app      shell, startup, main.tsx - start the page and frame the tabs.
// Nothing imports a layer above its own.
//
// index.ts: there are none. Code imports the file that defines what it uses,
// so a lazily loaded part never drags a whole folder into the entry chunk.
import importPlugin from 'eslint-plugin-import';
import tseslint from 'typescript-eslint';

const SHARED = ['api', 'platform', 'components', 'stores', 'lib', 'hooks', 'i18n', 'theme', 'detection', 'profiles', 'detectionRun', 'tour', 'test-support'];
const FEATURES = ['anonymization', 'batch', 'dataProtection', 'deanonymize', 'export', 'integrations', 'mapping', 'modelDownload', 'projects', 'review', 'settings', 'tourOverlay', 'viewer'];
const PAGES = ['workspace', 'views'];
const APP = ['shell', 'startup', 'main.tsx'];

const src = (name) => `./src/${name}`;
const above = [...FEATURES, ...PAGES, ...APP];

const zones = [
  ...SHARED.map((layer) => ({
    target: src(layer),
    from: above.map(src),
    message: 'Shared code imports no feature, page or app code; move the shared piece down instead.',
  })),
  ...FEATURES.map((feature) => ({
    target: src(feature),
    from: [...FEATURES.filter((other) => other !== feature), ...PAGES, ...APP].map(src),
    message: 'A feature imports no other feature, page, shell or start-up code; move what they share to a shared folder.',
  })),
  ...PAGES.map((page) => ({
    target: src(page),
    from: APP.map(src),
    message: 'Pages do not import the shell or start-up.',
  })),
];

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**'] },
  {
    files: ['src/**/*.{ts,tsx}'],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: { ecmaVersion: 'latest', sourceType: 'module', ecmaFeatures: { jsx: true } },
    },
    plugins: { import: importPlugin },
    settings: {
      'import/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import/resolver': { typescript: { project: './tsconfig.json' }, node: true },
    },
    rules: {
      'import/no-restricted-paths': ['error', { basePath: import.meta.dirname, zones }],
      'import/no-cycle': ['error', { ignoreExternal: true }],
      'import/no-self-import': 'error',
    },
  },
  {
    files: ['src/**/index.ts', 'src/**/index.tsx'],
    rules: {
      'no-restricted-syntax': [
        'error',
        { selector: 'Program', message: 'No index files: import the file that defines what you use.' },
      ],
    },
  },
);
