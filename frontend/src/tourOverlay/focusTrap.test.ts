import { afterEach, describe, expect, it } from 'vitest';
import { focusableIn, nextFocusTarget } from './focusTrap';

function container(html: string): HTMLElement {
  const element = document.createElement('div');
  element.tabIndex = -1;
  element.innerHTML = html;
  document.body.append(element);
  return element;
}

afterEach(() => {
  document.body.innerHTML = '';
});

const CARD = `
  <button id="skip">Skip</button>
  <button id="hidden" style="display: none">Hidden</button>
  <button id="off" disabled>Off</button>
  <span id="mute" tabindex="0" aria-hidden="true">x</span>
  <div id="slider" tabindex="0">slider</div>
  <a id="link" href="#x">link</a>
  <span id="skipped" tabindex="-1">no</span>
  <button id="invisible" style="visibility: hidden">Invisible</button>
  <button id="next">Next</button>`;

describe('the focus trap', () => {
  it('counts only shown, enabled, not hidden elements', () => {
    expect(focusableIn(container(CARD)).map((element) => element.id)).toEqual(['skip', 'slider', 'link', 'next']);
  });

  it.each([
    // from, shift, to
    [null, false, 'skip'],
    [null, true, 'next'],
    ['skip', false, 'slider'],
    ['slider', false, 'link'],
    ['next', false, 'skip'],
    ['skip', true, 'next'],
    ['link', true, 'slider'],
    ['outside', false, 'skip'],
    ['outside', true, 'next'],
  ])('from %s with shift %s goes to %s', (from, shift, to) => {
    const card = container(CARD);
    const outside = document.createElement('button');
    outside.id = 'outside';
    document.body.append(outside);
    const active = from === null ? null : document.getElementById(from);
    expect(nextFocusTarget(card, active, shift).id).toBe(to);
  });

  it('gives the container itself the focus when nothing in it can take it', () => {
    const empty = container('<p>text</p><button disabled>x</button>');
    expect(nextFocusTarget(empty, null, false)).toBe(empty);
  });
});
