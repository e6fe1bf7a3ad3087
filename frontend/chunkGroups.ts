// The chunks the entry imports statically, in the order the page preloads
// them. Lazily loaded views match none of these and keep chunks of their own.

const dependency = (...names: string[]) => new RegExp(`[\\\\/]node_modules[\\\\/](?:${names.join('|')})[\\\\/]`);
const source = (pattern: string) => new RegExp(`[\\\\/]src[\\\\/](?:${pattern})`);

export const entryChunkGroups = [
  { name: 'react', test: dependency('react', 'scheduler') },
  { name: 'react-dom', test: dependency('react-dom') },
  { name: 'react-i18next', test: dependency('react-i18next', 'html-parse-stringify', 'void-elements', 'use-sync-external-store') },
  { name: 'i18n', test: new RegExp(`${dependency('i18next', 'i18next-browser-languagedetector').source}|${source('i18n[\\\\/]').source}`) },
  {
    name: 'primitives',
    // The drop-down list is used only by lazily loaded views (settings, the
    // review's manual marking) and stays in their chunks.
    test: new RegExp(
      `^(?!.*(?:${dependency('@radix-ui[\\\\/]react-select').source}|${source('components[\\\\/]ui[\\\\/]select\\.tsx').source})).*(?:${dependency(
        '@radix-ui',
        '@floating-ui',
        'react-remove-scroll',
        'react-remove-scroll-bar',
        'react-style-singleton',
        'use-callback-ref',
        'use-sidecar',
        'aria-hidden',
        'get-nonce',
        'tslib',
        'detect-node-es',
        'lucide-react',
      ).source}|${source('(?:components[\\\\/]ui[\\\\/]|lib[\\\\/]cn)').source})`,
    ),
  },
  { name: 'api', test: source('(?:api[\\\\/](?!latest-operation|startup-retry)|platform[\\\\/]|product\\.ts)') },
  { name: 'sonner', test: dependency('sonner') },
  { name: 'zustand', test: dependency('zustand') },
  { name: 'latest-operation', test: source('api[\\\\/]latest-operation') },
  { name: 'startup-retry', test: source('api[\\\\/]startup-retry') },
  { name: 'detection', test: source('(?:detection[\\\\/]|stores[\\\\/](?:settings|detection|streamedDetections|outcome))') },
  { name: 'ui', test: source('(?:stores[\\\\/](?:uiStore|themeStore)|theme[\\\\/])') },
].map((group, index, groups) => ({ ...group, priority: groups.length - index }));
