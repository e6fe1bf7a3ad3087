// Reads the colours the page really paints with — the theme variables of
// index.css, the utility palette of the installed tailwindcss and the mark
// rules of highlights.css — and works out the contrast of text against what
// is behind it, compositing translucent layers and element opacity the way a
// browser does (in gamma-encoded sRGB).
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import Color from 'colorjs.io';
import postcss, { type Root } from 'postcss';

export type Theme = 'light' | 'dark';

/** An sRGB colour with its alpha, channels 0 to 1. */
export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

const srcDir = path.resolve(__dirname, '..');
const parseCss = (file: string): Root => postcss.parse(readFileSync(file, 'utf8'), { from: file });

function toRgba(css: string): Rgba {
  const colour = new Color(css).to('srgb');
  const [r, g, b] = colour.coords.map((c) => Math.min(1, Math.max(0, c ?? 0)));
  return { r, g, b, a: colour.alpha ?? 1 };
}

/** `top` painted over `bottom`; an opaque bottom gives an opaque result. */
export function over(top: Rgba, bottom: Rgba): Rgba {
  const a = top.a + bottom.a * (1 - top.a);
  if (a === 0) return { r: 0, g: 0, b: 0, a: 0 };
  const mix = (t: number, b: number) => (t * top.a + b * bottom.a * (1 - top.a)) / a;
  return { r: mix(top.r, bottom.r), g: mix(top.g, bottom.g), b: mix(top.b, bottom.b), a };
}

const withAlpha = (c: Rgba, factor: number): Rgba => ({ ...c, a: c.a * factor });
const TRANSPARENT: Rgba = { r: 0, g: 0, b: 0, a: 0 };

/** WCAG 2.1 contrast ratio of two opaque colours. */
export function contrast(a: Rgba, b: Rgba): number {
  const asCss = (c: Rgba) => new Color('srgb', [c.r, c.g, c.b]);
  return asCss(a).contrast(asCss(b), 'WCAG21');
}

/** The theme variables (`--background` and so on) of `:root` and `.dark` in index.css. */
function readThemeTokens(): Record<Theme, Record<string, string>> {
  const tokens: Record<Theme, Record<string, string>> = { light: {}, dark: {} };
  parseCss(path.join(srcDir, 'index.css')).walkRules((rule) => {
    const theme = rule.selectors.includes(':root') ? 'light' : rule.selectors.includes('.dark') ? 'dark' : null;
    if (!theme) return;
    rule.walkDecls(/^--/, (decl) => {
      tokens[theme][decl.prop] = decl.value;
    });
  });
  for (const [name, value] of Object.entries(tokens.light)) tokens.dark[name] ??= value;
  return tokens;
}

/** The palette of the installed tailwindcss, `--color-blue-100` to its CSS colour. */
function readPalette(): Record<string, string> {
  const require = createRequire(import.meta.url);
  const themeCss = path.join(path.dirname(require.resolve('tailwindcss/package.json')), 'theme.css');
  const palette: Record<string, string> = {};
  parseCss(themeCss).walkDecls(/^--color-/, (decl) => {
    palette[decl.prop] = decl.value;
  });
  return palette;
}

const tokens = readThemeTokens();
const palette = readPalette();

/** A CSS colour value with the theme's variables put in (`hsl(var(--background) / 0.6)`). */
export function resolveValue(value: string, theme: Theme): Rgba {
  const substituted = value.replace(/var\((--[\w-]+)\)/g, (_, name: string) => {
    const found = tokens[theme][name] ?? palette[name];
    if (found === undefined) throw new Error(`no value for ${name}`);
    return found;
  });
  return toRgba(substituted);
}

/** A theme token (`primary`, `muted-foreground`) as an opaque colour. */
export const token = (name: string, theme: Theme): Rgba => resolveValue(`hsl(var(--${name}))`, theme);

/** Text utilities that set a size, not a colour. */
const FONT_SIZES = /^text-(xs|sm|base|lg|\d?xl|\[[^\]]+\])$/;

/**
 * The colour a utility class gives in a theme, from a class list such as
 * "bg-blue-100 dark:bg-blue-900/40": `property` is the prefix (bg, text).
 * Null when the list sets none for that theme.
 */
export function utilityColour(classes: string, property: 'bg' | 'text', theme: Theme): Rgba | null {
  let chosen: string | null = null;
  for (const cls of classes.split(/\s+/)) {
    const dark = cls.startsWith('dark:');
    const bare = dark ? cls.slice(5) : cls;
    if (!bare.startsWith(`${property}-`) || cls.includes('hover:') || FONT_SIZES.test(bare)) continue;
    if (dark && theme === 'dark') chosen = bare;
    else if (!dark && (chosen === null || theme === 'light')) chosen = bare;
  }
  if (chosen === null) return null;
  const [name, alpha] = chosen.slice(property.length + 1).split('/');
  const colour = palette[`--color-${name}`] !== undefined ? resolveValue(palette[`--color-${name}`], theme) : token(name, theme);
  return alpha === undefined ? colour : withAlpha(colour, Number(alpha) / 100);
}

interface MarkRule {
  selector: string;
  specificity: number;
  order: number;
  decls: { prop: string; value: string; important: boolean }[];
}

// Classes, attribute selectors and the arguments of :not() each count one
// class-level step; the mark rules use nothing else.
const specificityOf = (selector: string) => (selector.match(/\.[\w-]+|\[[^\]]+\]/g) ?? []).length;

function readMarkRules(): MarkRule[] {
  const rules: MarkRule[] = [];
  parseCss(path.join(srcDir, 'viewer', 'highlights.css')).walkRules((rule) => {
    for (const selector of rule.selectors) {
      if (!selector.includes('.veskor-highlight') || selector.includes('::')) continue;
      const decls: MarkRule['decls'] = [];
      rule.walkDecls((decl) => {
        decls.push({ prop: decl.prop, value: decl.value, important: decl.important === true });
      });
      rules.push({ selector, specificity: specificityOf(selector), order: rules.length, decls });
    }
  });
  return rules;
}

const markRules = readMarkRules();

/** What a mark carries: its status and the two visibility classes. */
export interface MarkState {
  status: 'pending' | 'confirmed' | 'rejected';
  belowThreshold?: boolean;
  typeHidden?: boolean;
}

/** The declared value of each property on a mark in that state, after the cascade. */
function cascadeFor(state: MarkState): Map<string, string> {
  const mark = document.createElement('mark');
  mark.className = ['veskor-highlight', state.belowThreshold && 'hidden-by-threshold', state.typeHidden && 'hidden-by-type']
    .filter(Boolean)
    .join(' ');
  mark.dataset.piiStatus = state.status;
  const winners = new Map<string, { value: string; rank: [number, number, number] }>();
  for (const rule of markRules) {
    if (!mark.matches(rule.selector)) continue;
    for (const decl of rule.decls) {
      const rank: [number, number, number] = [decl.important ? 1 : 0, rule.specificity, rule.order];
      const held = winners.get(decl.prop);
      const beats = !held || rank[0] > held.rank[0] || (rank[0] === held.rank[0] && (rank[1] > held.rank[1] || (rank[1] === held.rank[1] && rank[2] >= held.rank[2])));
      if (beats) winners.set(decl.prop, { value: decl.value, rank });
    }
  }
  return new Map([...winners].map(([prop, { value }]) => [prop, value]));
}

/** The colour of a `linear-gradient(c, c)`; other images are not expected on marks. */
function singleColourGradient(image: string): string {
  const inner = image.match(/^linear-gradient\((.*)\)$/)?.[1];
  const stops: string[] = [];
  let depth = 0;
  let current = '';
  for (const ch of inner ?? '') {
    if (ch === ',' && depth === 0) {
      stops.push(current.trim());
      current = '';
      continue;
    }
    if (ch === '(') depth += 1;
    if (ch === ')') depth -= 1;
    current += ch;
  }
  stops.push(current.trim());
  if (!inner || stops.length !== 2 || stops[0] !== stops[1]) throw new Error(`unexpected background-image on marks: ${image}`);
  return stops[0];
}

/** The painted text and background of a mark of these colour classes, over the page background. */
export function paintedMark(colours: { bg: string; text: string }, state: MarkState, theme: Theme): { text: Rgba; background: Rgba } {
  const style = cascadeFor(state);
  const page = token('background', theme);
  const fill = style.get('background-color') === 'transparent' ? TRANSPARENT : (utilityColour(colours.bg, 'bg', theme) ?? TRANSPARENT);
  // A gradient of one colour laid over the fill, such as a veil of the page colour.
  const image = style.get('background-image');
  const veil = image && image !== 'none' ? singleColourGradient(image) : null;
  const ownBackground = veil ? over(resolveValue(veil, theme), fill) : fill;
  const declaredColour = style.get('color');
  const textColour = declaredColour ? resolveValue(declaredColour, theme) : utilityColour(colours.text, 'text', theme);
  if (!textColour) throw new Error(`no text colour in "${colours.text}"`);
  // The element's opacity fades its background and its text together.
  const opacity = Number(style.get('opacity') ?? '1');
  const ownText = over(textColour, ownBackground);
  return { text: over(withAlpha(ownText, opacity), page), background: over(withAlpha(ownBackground, opacity), page) };
}
