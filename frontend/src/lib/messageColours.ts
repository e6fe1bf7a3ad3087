// Text colours of short messages shown on the page's own background (an error
// under a form, a warning line, a success line). The theme's destructive
// colour is a fill for buttons and badges: as text on the dark page it is far
// too dark to read, so messages take these pairs, which keep 4.5:1 against
// the page in both themes (checked by src/theme/contrast.test.ts).
export const MESSAGE_TEXT = {
  error: 'text-red-700 dark:text-red-400',
  warning: 'text-amber-700 dark:text-amber-400',
  success: 'text-green-700 dark:text-green-400',
} as const;
