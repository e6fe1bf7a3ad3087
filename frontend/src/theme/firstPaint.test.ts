// Until the page has rendered, the stylesheet paints the desktop's theme with
// its own copy of each page background: the copies must stay the theme
// backgrounds, or the page flashes a colour of neither theme between the two.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
import { resolveValue, token, type Theme } from '../test-support/themeContrast';

const indexCss = readFileSync(path.resolve(__dirname, '../index.css'), 'utf8');

/** The body background index.css declares for a desktop theme, before the page renders. */
function firstPaintBackground(theme: Theme): string | null {
  let found: string | null = null;
  postcss.parse(indexCss).walkRules((rule) => {
    if (!rule.selector.includes(`[data-desktop-theme="${theme}"]`) || !rule.selector.includes('#root:empty')) return;
    rule.walkDecls('background-color', (decl) => {
      found = decl.value;
    });
  });
  return found;
}

describe('the page before its first render', () => {
  it.each<Theme>(['light', 'dark'])('paints the %s desktop theme with the page background of that theme', (theme) => {
    const declared = firstPaintBackground(theme);
    expect(declared, `index.css declares no background for the ${theme} desktop`).not.toBeNull();
    expect(resolveValue(declared!, theme)).toEqual(token('background', theme));
  });
});
