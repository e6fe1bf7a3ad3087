// The keyboard focus as a person sees it: a control reached with Tab, and the
// ring drawn around it measured against the control's fill and the ground
// around it (WCAG 2.2 non-text contrast, 3:1).
import assert from 'node:assert/strict';

import { waitFor } from './host.js';
import { ELEMENT_KEY, find } from './main_road_page.js';

export const KEY = { tab: '\uE004', shift: '\uE008' };

// One key pressed and released on whatever has the focus, with modifiers held around it.
export async function pressKey(client, key, modifiers = []) {
  const down = [...modifiers, key].map((value) => ({ type: 'keyDown', value }));
  const up = [key, ...modifiers.slice().reverse()].map((value) => ({ type: 'keyUp', value }));
  await client.performActions([{ type: 'key', id: 'keyboard', actions: [...down, ...up] }]);
  await client.releaseActions();
}

// The focused control's name, ring and grounds, every colour as the engine
// paints it in sRGB ([r, g, b, alpha], 0-255 and 0-1; the styles may give
// oklab and other spaces). A ground is the list of background colours from
// the element outwards to the first opaque one.
const FOCUS_SCRIPT = `
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  const paint = canvas.getContext('2d', { willReadFrequently: true });
  const srgb = (css) => {
    paint.clearRect(0, 0, 1, 1);
    paint.fillStyle = '#000';
    paint.fillStyle = css;
    paint.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = paint.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const el = document.activeElement;
  const ground = (start) => {
    const layers = [];
    for (let node = start; node; node = node.parentElement) {
      const colour = srgb(getComputedStyle(node).backgroundColor);
      layers.push(colour);
      if (colour[3] === 1) break;
    }
    return layers;
  };
  const style = getComputedStyle(el);
  return {
    name: (el.getAttribute('aria-label') || el.textContent || el.tagName).replace(/\\s+/g, ' ').trim().slice(0, 40),
    ring: { colour: srgb(style.outlineColor), width: parseFloat(style.outlineWidth), style: style.outlineStyle, offset: parseFloat(style.outlineOffset) },
    fill: ground(el),
    around: ground(el.parentElement),
  };`;

const parseColour = ([r, g, b, a]) => ({ r: r / 255, g: g / 255, b: b / 255, a });

// The colour the layers show, the last one painted first (white under all).
function composite(layers) {
  let colour = { r: 1, g: 1, b: 1 };
  for (const layer of layers.map(parseColour).reverse()) {
    colour = { r: layer.r * layer.a + colour.r * (1 - layer.a), g: layer.g * layer.a + colour.g * (1 - layer.a), b: layer.b * layer.a + colour.b * (1 - layer.a) };
  }
  return colour;
}

const luminance = ({ r, g, b }) => {
  const linear = (c) => (c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
  return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
};

export function contrast(a, b) {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// Brings the keyboard focus to the control as Tab does: the control is
// focused, then left backwards and reached again with Tab.
export async function tabTo(client, query) {
  const element = await find(client, query);
  await client.executeScript('arguments[0].focus();', [element]);
  await pressKey(client, KEY.tab, [KEY.shift]);
  await pressKey(client, KEY.tab);
  const same = await client.executeScript('return document.activeElement === arguments[0];', [element]);
  assert.ok(same, `Tab reaches ${JSON.stringify(query)}`);
  return element[ELEMENT_KEY];
}

// Asserts that the focused control shows a solid ring of at least 2 px whose
// colour keeps 3:1 against the control's fill and the ground around it.
export async function assertFocusRing(client, where) {
  // The ring fades in with the control's colour transition: it is measured once it stands still.
  let last = '';
  const focus = await waitFor(async () => {
    const now = await client.executeScript(FOCUS_SCRIPT, []);
    const same = JSON.stringify(now) === last;
    last = JSON.stringify(now);
    return same ? now : null;
  }, { interval: 150, message: `the focus ring standing still (${where})` });
  const ring = parseColour(focus.ring.colour);
  const fill = contrast(ring, composite(focus.fill));
  const around = contrast(ring, composite(focus.around));
  const detail = `${where}, ${focus.name}: ${JSON.stringify({ ...focus, contrast: { fill: fill.toFixed(2), around: around.toFixed(2) } })}`;
  assert.equal(focus.ring.style, 'solid', `a ring is drawn: ${detail}`);
  assert.ok(focus.ring.width >= 2 && ring.a === 1, `the ring is 2 px and opaque: ${detail}`);
  assert.ok(fill >= 3 && around >= 3, `the ring keeps 3:1 against the fill and the ground: ${detail}`);
  return focus;
}
